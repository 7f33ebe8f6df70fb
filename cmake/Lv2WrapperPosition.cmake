# The framework's LV2 wrapper (7.0.5) takes the host's place on its timeline from
# time:beat alone, and hands the plug-in the host's beats and tempo as they come, in the
# meter's note value. jalv, and every host that passes JACK transport on, says where it
# stands as time:bar and time:barBeat and sends no time:beat, so a plug-in built on the
# wrapper as it is never learns where the host's beat is. The plug-in compiles the
# wrapper from a copy that also reads the bar and the beat within it, and gives its
# playhead quarter notes, as the framework's playhead counts them in every other format.
#
# tocksley_read_lv2_bar_beats() swaps the LV2 wrapper library's source for that copy, made
# in the build tree; a framework whose wrapper reads differently stops the configuration
# rather than build a plug-in that loses the beat.

function (tocksley_read_lv2_bar_beats)
    get_target_property (modulePath juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set (original "${modulePath}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    file (READ "${original}" wrapper)

    set (reads [=[
        info->setBpm (parser.parseNumericAtom<float> (atomBeatsPerMinute));
        info->setPpqPosition (parser.parseNumericAtom<double> (atomBeat));]=])
    set (readsBarsToo [=[
        // The host's beats and tempo are in its meter's note value; the playhead's in quarters.
        const auto quartersPerBeat = denominator.hasValue() && *denominator > 0 ? 4.0 / *denominator : 1.0;
        const auto bpm = parser.parseNumericAtom<float> (atomBeatsPerMinute);
        const auto beat = parser.parseNumericAtom<double> (atomBeat);
        const auto bar = parser.parseNumericAtom<int64_t> (atomBar);
        const auto barBeat = parser.parseNumericAtom<float> (atomBarBeat);

        if (bpm.hasValue())
            info->setBpm (*bpm * quartersPerBeat);

        if (bar.hasValue() && barBeat.hasValue() && numerator.hasValue())
        {
            // The bars count from the timeline's start in the meter the host plays now.
            const auto barStart = (double) *bar * *numerator * quartersPerBeat;
            info->setPpqPositionOfLastBarStart (barStart);
            info->setPpqPosition (barStart + *barBeat * quartersPerBeat);
        }
        else if (beat.hasValue())
        {
            info->setPpqPosition (*beat * quartersPerBeat);
        }]=])
    set (queries [=[
                                        { mLV2_TIME__beat,              &atomBeat },]=])
    set (queriesBarBeat [=[
                                        { mLV2_TIME__beat,              &atomBeat },
                                        { mLV2_TIME__barBeat,           &atomBarBeat },]=])
    set (atoms [=[
        const LV2_Atom* atomBeat           = nullptr;]=])
    set (atomsBarBeat [=[
        const LV2_Atom* atomBeat           = nullptr;
        const LV2_Atom* atomBarBeat        = nullptr;]=])
    set (urids [=[
    X (LV2_TIME__beat)]=])
    set (uridsBarBeat [=[
    X (LV2_TIME__beat)
    X (LV2_TIME__barBeat)]=])

    foreach (change reads queries atoms urids)
        string (FIND "${wrapper}" "${${change}}" at)
        if (at EQUAL -1)
            message (FATAL_ERROR "The framework's LV2 wrapper (${original}) no longer reads the host's "
                                 "position as this build expects: see cmake/Lv2WrapperPosition.cmake")
        endif()
    endforeach()

    string (REPLACE "${reads}" "${readsBarsToo}" wrapper "${wrapper}")
    string (REPLACE "${queries}" "${queriesBarBeat}" wrapper "${wrapper}")
    string (REPLACE "${atoms}" "${atomsBarBeat}" wrapper "${wrapper}")
    string (REPLACE "${urids}" "${uridsBarBeat}" wrapper "${wrapper}")

    # The copy includes its neighbours by their module paths, so it compiles from anywhere.
    # Written only when it changes, so a new configuration rebuilds nothing.
    set (copy "${CMAKE_CURRENT_BINARY_DIR}/lv2-wrapper/juce_LV2_Client.cpp")
    set (written "")
    if (EXISTS "${copy}")
        file (READ "${copy}" written)
    endif()
    if (NOT written STREQUAL wrapper)
        file (WRITE "${copy}" "${wrapper}")
    endif()
    set_property (TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${copy}")
    set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
endfunction()
