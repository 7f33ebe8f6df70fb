/*
 * Tests the parameter and program interface of MetronomeProcessor, each test on a fresh engine
 * built from a default juce::File. Values go in through setParameter by index and come back
 * through getParameter, which returns the value sent, and through getters and the ticksPerBeat
 * atomic, which hold the clamped, derived state. Tempo, beat value and subdivision combine into
 * samples per beat and per tick once prepareToPlay has set the rate. Programs are the children of
 * the presets ValueTree, and its "active" property holds the current program index.
 */
#include "engine/MetronomeProcessor.h"

#include <gtest/gtest.h>
#include <limits>

namespace
{
    // NaN and the infinities are the values a host could send that the clamping must absorb.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
}

TEST (EngineParameters, NamesAndDefaults)
{
    MetronomeProcessor engine { juce::File() };

    // The order fixes the indices the later tests use as bare numbers: 0 tempo, 1 beats per bar, 2
    // beat value, 4 subdivision, 7 gain, 10 sound; index 3 has an empty name.
    const char* names[] = { "bpm", "beatsPerBarIndex", "beatsValueIndex", "", "subDivIndex",
                            "accent", "listen", "gain", "mute", "start", "sound" };
    EXPECT_EQ (engine.getNumParameters(), 11);

    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (engine.getParameterName (i), juce::String (names[i])) << i;

    // Indices on either side of the range give an empty name rather than failing.
    EXPECT_EQ (engine.getParameterName (-1), "");
    EXPECT_EQ (engine.getParameterName (11), "");

    // Beat value index 1 is a quarter note and subdivision index 1 one tick a beat, so the
    // defaults play quarters at 120.
    const float defaults[] = { 120, 4, 1, 0, 1, 0, 0, 1, 0, 0, 0 };
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (engine.getParameter (i), defaults[i]) << i;

    EXPECT_EQ (engine.getParameter (11), 0.0f);
    EXPECT_EQ (engine.getName(), "Tocksley");
    EXPECT_EQ (engine.getInputChannelName (0), "1");
    EXPECT_EQ (engine.getOutputChannelName (1), "2");
}

TEST (EngineParameters, UnknownIndicesChangeNothing)
{
    MetronomeProcessor engine { juce::File() };
    engine.setParameter (11, 300.0f);
    engine.setParameter (-1, 300.0f);

    EXPECT_EQ (engine.getBpm(), 120.0f);
    EXPECT_EQ (engine.getParameter (11), 0.0f);
}

TEST (EngineParameters, StoredValueIsTheOneSentNotTheDerivedField)
{
    MetronomeProcessor engine { juce::File() };
    // 4.9 truncates to 4 beats in the derived field, while getParameter still returns the 4.9 that
    // was sent.
    engine.setParameter (MetronomeProcessor::beatsPerBarParameter, 4.9f);

    EXPECT_EQ (engine.getBeatsPerBar(), 4);
    EXPECT_FLOAT_EQ (engine.getParameter (MetronomeProcessor::beatsPerBarParameter), 4.9f);

    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    engine.setParameter (MetronomeProcessor::listenParameter, 1.0f);
    EXPECT_TRUE (engine.isRunning());
    EXPECT_TRUE (engine.isListenOn());
    EXPECT_EQ (engine.getParameter (MetronomeProcessor::startParameter), 1.0f);
}

TEST (EngineParameters, BeatValueKeepsTheSubdivisionNoteValue)
{
    MetronomeProcessor engine { juce::File() };

    // Index 2 is an eighth-note beat, so one tick per quarter note is half a tick per beat;
    // subdivision index 3 (three a quarter) then gives 3 × 0.5 = 1.5.
    engine.setParameter (MetronomeProcessor::beatValueParameter, 2.0f);
    EXPECT_EQ (engine.getBeatValue(), 8);
    EXPECT_EQ (engine.ticksPerBeat.load(), 0.5f);

    engine.setParameter (MetronomeProcessor::subdivisionParameter, 3.0f);
    EXPECT_EQ (engine.ticksPerBeat.load(), 1.5f);

    // Eighths on a quarter-note beat become one tick per eighth-note beat.
    MetronomeProcessor other { juce::File() };
    // The conversion works in either order: two ticks a quarter, then an eighth-note beat, gives 2
    // × 0.5 = 1.
    other.setParameter (MetronomeProcessor::subdivisionParameter, 2.0f);
    EXPECT_EQ (other.ticksPerBeat.load(), 2.0f);
    other.setParameter (MetronomeProcessor::beatValueParameter, 2.0f);
    EXPECT_EQ (other.ticksPerBeat.load(), 1.0f);
}

TEST (EngineParameters, TimingExamples)
{
    struct Example { double rate; float bpm; int beatValueIndex; int subdivisionIndex; int perBeat; int perTick; };
    // Worked rows: 48000 × 60 / 120 = 24000, split in three is 8000; 44100 × 60 / 400 = 6615, in
    // four is 1653.75, stored as 1653, so ticks truncate; index 0 is half a tick a beat, hence
    // 96000.
    const Example examples[] = {
        { 48000, 120, 1, 1, 24000, 24000 },
        { 48000, 120, 1, 3, 24000, 8000 },
        { 44100, 97, 1, 1, 27278, 27278 },
        { 44100, 400, 1, 4, 6615, 1653 },
        { 48000, 60, 1, 0, 48000, 96000 },
    };

    for (const auto& e : examples)
    {
        MetronomeProcessor engine { juce::File() };
        engine.prepareToPlay (e.rate, 512);
        engine.setParameter (MetronomeProcessor::bpmParameter, e.bpm);
        engine.setParameter (MetronomeProcessor::beatValueParameter, (float) e.beatValueIndex);
        engine.setParameter (MetronomeProcessor::subdivisionParameter, (float) e.subdivisionIndex);

        EXPECT_EQ (engine.getSamplesPerBeat(), e.perBeat) << e.bpm;
        EXPECT_EQ (engine.getSamplesPerTick(), e.perTick) << e.bpm;
        // The exact value keeps the fraction the integer drops, such as the .75 above.
        EXPECT_NEAR (engine.getExactSamplesPerTick(),
                     e.rate * 60.0 / (e.bpm * engine.ticksPerBeat.load()), 1e-6);
    }
}

TEST (EngineParameters, ValuesThePanelNeverSendsAreClamped)
{
    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (44100, 512);

    // Tempo is clamped to 20–400, with NaN, zero and negatives all landing on 20.
    const auto bpmAfter = [&] (float value) { engine.setParameter (0, value); return engine.getBpm(); };
    EXPECT_EQ (bpmAfter (notANumber), 20.0f);
    EXPECT_EQ (bpmAfter (infinity), 400.0f);
    EXPECT_EQ (bpmAfter (-infinity), 20.0f);
    EXPECT_EQ (bpmAfter (0.0f), 20.0f);
    EXPECT_EQ (bpmAfter (-120.0f), 20.0f);
    EXPECT_EQ (bpmAfter (1.0e9f), 400.0f);
    EXPECT_EQ (bpmAfter (97.6f), 97.6f);

    // A number-less value is stored as 0, never as NaN that would poison a saved preset.
    engine.setParameter (0, notANumber);
    EXPECT_EQ (engine.getParameter (0), 0.0f);

    // Beats per bar is kept in 1–16; a value near the float maximum clamps to 16 instead of
    // overflowing an int conversion.
    const auto beatsAfter = [&] (float value) { engine.setParameter (1, value); return engine.getBeatsPerBar(); };
    EXPECT_EQ (beatsAfter (0.0f), 1);
    EXPECT_EQ (beatsAfter (-5.0f), 1);
    EXPECT_EQ (beatsAfter (notANumber), 1);
    EXPECT_EQ (beatsAfter (3.0e38f), 16);   // the most a bar holds, in the engine as in the CLI and in songs

    // Beat value indices 0, 1, 2 mean 2, 4 and 8; values outside clamp to the nearest end, and NaN
    // counts as the bottom.
    const auto beatValueAfter = [&] (float value) { engine.setParameter (2, value); return engine.getBeatValue(); };
    EXPECT_EQ (beatValueAfter (7.0f), 8);
    EXPECT_EQ (beatValueAfter (-3.0f), 2);
    EXPECT_EQ (beatValueAfter (notANumber), 2);
    EXPECT_EQ (beatValueAfter (1.0f), 4);

    // The beat value was last set to a quarter, so ticksPerBeat equals the subdivision itself: at
    // most 4, at least the half tick of index 0.
    engine.setParameter (4, 99.0f);
    EXPECT_EQ (engine.ticksPerBeat.load(), 4.0f);
    engine.setParameter (4, -infinity);
    EXPECT_EQ (engine.ticksPerBeat.load(), 0.5f);

    // Gain is kept in 0–1 and NaN becomes silence.
    const auto gainAfter = [&] (float value) { engine.setParameter (7, value); return engine.getGain(); };
    EXPECT_EQ (gainAfter (2.0f), 1.0f);
    EXPECT_EQ (gainAfter (-1.0f), 0.0f);
    EXPECT_EQ (gainAfter (notANumber), 0.0f);
    EXPECT_EQ (gainAfter (0.7f), 0.7f);

    // Sound truncates within range, but 3, negatives, NaN and huge values fall back to pack 0
    // instead of clamping to the nearest end.
    const auto soundAfter = [&] (float value) { engine.setParameter (10, value); return engine.getSoundIndex(); };
    EXPECT_EQ (soundAfter (2.7f), 2);
    EXPECT_EQ (soundAfter (3.0f), 0);
    EXPECT_EQ (soundAfter (1.0f), 1);
    EXPECT_EQ (soundAfter (-1.0f), 0);
    EXPECT_EQ (soundAfter (notANumber), 0);
    EXPECT_EQ (soundAfter (1.0e30f), 0);

    // After every clamped value above, the tick length is still positive.
    EXPECT_GT (engine.getSamplesPerTick(), 0);
}

TEST (EngineParameters, AnyParameterValuesKeepTheAudioFinite)
{
    // Whatever values arrive, the output holds only finite samples within full scale.
    const float values[] = { notANumber, infinity, -infinity, 0.0f, -1.0f, 0.49f, 0.51f, 1.0f, 2.0f, 3.0f, 7.0f,
                             400.0f, 1.0e9f, -1.0e9f, std::numeric_limits<float>::denorm_min() };
    // A fixed seed makes the random sequence of indices and values repeat on every run.
    juce::Random random (42);
    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (44100, 256);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int round = 0; round < 3000; ++round)
    {
        const auto index = random.nextInt (11);
        // The start parameter is never changed, so the engine keeps running and every block is
        // rendered with clicks.
        if (index != MetronomeProcessor::startParameter)
            engine.setParameter (index, values[random.nextInt ((int) std::size (values))]);

        engine.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)) && std::abs (buffer.getSample (ch, i)) <= 1.0f)
                    << "round " << round;
    }
}

TEST (EnginePrograms, EmptyListAndProgramOperations)
{
    MetronomeProcessor engine { juce::File() };
    // With no presets there are no programs, yet the current program reads 0 and its name is
    // empty.
    EXPECT_EQ (engine.getNumPrograms(), 0);
    EXPECT_EQ (engine.getCurrentProgram(), 0);
    EXPECT_EQ (engine.getProgramName (0), "");

    // Selecting a missing program only stores "active" and leaves the tempo alone.
    engine.setCurrentProgram (0);
    EXPECT_EQ ((int) engine.presets.getProperty ("active"), 0);
    EXPECT_EQ (engine.getBpm(), 120.0f);

    // A negative stored index reads back as 0.
    engine.presets.setProperty ("active", "-3", nullptr);
    EXPECT_EQ (engine.getCurrentProgram(), 0);
}

TEST (EnginePrograms, AddedPresetsCarryTheLiveStateAndGoToTheFront)
{
    MetronomeProcessor engine { juce::File() };
    engine.addPreset ("A");

    const auto a = engine.presets.getChild (0);
    // The values are compared as doubles, so "120" and "120.0" count as equal whatever format the
    // engine writes.
    const char* expected[][2] = { { "name", "A" }, { "bpm", "120" }, { "beatsPerBarIndex", "4" }, { "beatsValueIndex", "1" },
                                  { "sound", "0" }, { "gain", "1" }, { "accent", "0" }, { "subDivIndex", "1" }, { "mute", "0" } };
    // A fresh preset carries exactly these nine properties in this order, with no start or listen.
    ASSERT_EQ (a.getNumProperties(), 9);

    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (a.getPropertyName (i).toString(), expected[i][0]);
        EXPECT_EQ (a.getProperty (expected[i][0]).toString().getDoubleValue(), juce::String (expected[i][1]).getDoubleValue());
    }

    engine.setParameter (MetronomeProcessor::bpmParameter, 90.0f);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    engine.setParameter (MetronomeProcessor::listenParameter, 1.0f);
    // With start and listen on, the new preset also records them, and it goes in front of A.
    engine.addPreset ("B");

    EXPECT_EQ (engine.getNumPrograms(), 2);
    EXPECT_EQ (engine.getProgramName (0), "B");
    EXPECT_EQ (engine.getProgramName (1), "A");
    EXPECT_TRUE (engine.presets.getChild (0).hasProperty ("listen"));
    EXPECT_TRUE (engine.presets.getChild (0).hasProperty ("start"));

    // Loading a preset that carries start and listen changes neither.
    engine.setParameter (MetronomeProcessor::startParameter, 0.0f);
    engine.setParameter (MetronomeProcessor::listenParameter, 0.0f);
    // The preset's tempo applies, but its start and listen values are ignored.
    engine.setCurrentProgram (0);
    EXPECT_EQ (engine.getBpm(), 90.0f);
    EXPECT_FALSE (engine.isRunning());
    EXPECT_FALSE (engine.isListenOn());

    engine.setCurrentProgram (1);
    EXPECT_EQ (engine.getBpm(), 120.0f);
    EXPECT_EQ (engine.getCurrentProgram(), 1);
}

TEST (EnginePrograms, PresetValuesAreUntrusted)
{
    MetronomeProcessor engine { juce::File() };
    // The preset is built by hand from strings, as a file could hold it, and appended after any
    // others.
    juce::ValueTree preset ("preset");
    preset.setProperty ("name", "odd", nullptr);
    preset.setProperty ("bpm", "97.5", nullptr);
    preset.setProperty ("beatsValueIndex", "2", nullptr);
    preset.setProperty ("subDivIndex", "3", nullptr);
    preset.setProperty ("gain", "information", nullptr);   // the framework reads this as infinity
    preset.setProperty ("sound", "nan", nullptr);
    engine.presets.addChild (preset, -1, nullptr);

    engine.setCurrentProgram (0);
    EXPECT_EQ (engine.getBpm(), 97.5f);
    // Beat value index 2 and subdivision 3 give an eighth-note beat at 1.5 ticks, as set through
    // parameters.
    EXPECT_EQ (engine.getBeatValue(), 8);
    EXPECT_EQ (engine.ticksPerBeat.load(), 1.5f);
    // The infinite gain clamps to 1, and a "nan" sound falls back to pack 0.
    EXPECT_EQ (engine.getGain(), 1.0f);
    EXPECT_EQ (engine.getSoundIndex(), 0);

    // A tempo that is not a number reads as the lower bound, 20.
    preset.setProperty ("bpm", "fast", nullptr);
    engine.setCurrentProgram (0);
    EXPECT_EQ (engine.getBpm(), 20.0f);

    // Numbers far beyond any range, which some parsers overflow on while reading them.
    preset.setProperty ("bpm", "1E99999999999", nullptr);
    engine.setCurrentProgram (0);
    EXPECT_EQ (engine.getBpm(), 400.0f);
    // An index too large for an int reads back as 0.
    engine.presets.setProperty ("active", "99999999999999999999", nullptr);
    EXPECT_EQ (engine.getCurrentProgram(), 0);

    // An index without a preset stores "active" and changes nothing else.
    engine.setCurrentProgram (5);
    // The stored index reads back even though no preset exists at it.
    EXPECT_EQ (engine.getCurrentProgram(), 5);
    EXPECT_EQ (engine.getBpm(), 400.0f);
}
