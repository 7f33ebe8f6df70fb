/*
 * Builds the practice tab's controls over the engine's PracticeSettings and keeps them in step
 * with the engine. Every control's callback goes through change(), which copies the engine's
 * settings, edits one field, writes the whole copy back and calls refresh(). refresh() runs from
 * the constructor, after each change, after START, and from a DisplayRefresh while the page is
 * showing. It redraws the settings controls only when the settings or beats per bar differ from
 * the copy last shown, but redraws the position, tempo and own-sound rows on every call. Own
 * sounds come through the replaceable requestFile callback, which by default opens an asynchronous
 * file chooser.
 */
#include "PracticePage.h"
#include "PanelWidgets.h"
#include "SongPositionText.h"

using namespace PanelWidgets;
using SoundRole = MetronomeProcessor::SoundRole;

namespace
{
    // Frame colours by section: showPosition's tempo outline reuses the first, and the count-in
    // and gap frames share the third.
    const juce::Colour sectionColours[] = { juce::Colour (0xfff7931d), juce::Colour (0xff00ffff), juce::Colour (0xff7fff00),
                                            juce::Colour (0xfffff8dc), juce::Colour (0xff6495ed) };

    juce::Font captionFont()    { return { 15.0f, juce::Font::plain }; }

    std::unique_ptr<juce::Label> makeCaption (juce::Component& parent, const juce::String& text)
    {
        auto label = makeLabel (parent, text, captionFont(), juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, juce::Colours::azure);
        return label;
    }

    /** A setting's number with - and + beside it, typed into or stepped. */
    std::unique_ptr<juce::Slider> makeStepper (juce::Component& parent, const Setting& setting, const juce::String& tooltip)
    {
        // Dragging is switched off, so the value moves only by the - and + buttons or by typing
        // into the box; the range and step come from the Setting.
        auto slider = addVisible<juce::Slider> (parent, "new slider");
        slider->setSliderStyle (juce::Slider::IncDecButtons);
        slider->setRange (setting.minimum, setting.maximum, setting.step);
        slider->setIncDecButtonsMode (juce::Slider::incDecButtonsNotDraggable);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 34, 20);
        slider->setTooltip (tooltip);
        return slider;
    }

    juce::String soundRoleName (SoundRole role)
    {
        // Every role other than accent is named click, both in tooltips and in problem messages.
        return role == SoundRole::accent ? TRANS ("accent") : TRANS ("click");
    }
}

// requestFile defaults to the real file chooser; setFileRequester can replace it, for example so
// tests can answer without a dialog.
PracticePage::PracticePage (MetronomeProcessor& p, std::function<void()> startSwitch)
    : processor (p),
      pressStart (std::move (startSwitch)),
      requestFile ([this] (SoundRole role, std::function<void (const juce::File&)> done) { launchFileChooser (role, std::move (done)); })
{
    barGroup = makeGroup (*this, TRANS ("Bar"), sectionColours[0]);
    trainerGroup = makeGroup (*this, TRANS ("Trainer"), sectionColours[1]);
    countInGroup = makeGroup (*this, TRANS ("Count-in"), sectionColours[2]);
    gapGroup = makeGroup (*this, TRANS ("Gap"), sectionColours[2]);
    soundsGroup = makeGroup (*this, TRANS ("Own Sounds"), sectionColours[3]);

    // All maxBeatsInView buttons are made up front; showSettings hides those beyond the bar's
    // beats. Capturing i by value ties each button to its own slot in the pattern.
    for (size_t i = 0; i < beatButtons.size(); ++i)
    {
        beatButtons[i] = addVisible<BeatLevelButton> (*this, (int) i + 1);
        beatButtons[i]->onClick = [this, i]
        {
            const auto level = beatButtons[i]->getLevel();
            change ([i, level] (PracticeSettings& s) { s.pattern[i] = level; });
        };
    }

    softSubdivisionsButton = makeButton<juce::ToggleButton> (*this, "soft subdivisions", TRANS ("SOFT SUBDIVISIONS"),
                                                             TRANS ("Play the ticks between the beats softly."));
    softSubdivisionsButton->onClick = [this]
    {
        const auto on = softSubdivisionsButton->getToggleState();
        change ([on] (PracticeSettings& s) { s.softSubdivisions = on; });
    };

    countInCombo = makeCombo (*this, juce::Justification::centredLeft, choicesOf (MetronomeSettings::countIn));
    countInCombo->setTooltip (TRANS ("Bars counted in before the first bar at every START."));
    countInCombo->onChange = [this]
    {
        // ComboBox item IDs are one above the value because JUCE keeps ID 0 for no selection: ID 1
        // means no count-in bars and ID 3 means two. showSettings maps the other way with +1.
        const auto bars = countInCombo->getSelectedId() - 1;
        change ([bars] (PracticeSettings& s) { s.countInBars = bars; });
    };

    trainerButton = makeButton<juce::ToggleButton> (*this, "trainer", TRANS ("TRAINER"),
                                                    TRANS ("Raise (or lower) the tempo step by step towards the target."));
    trainerButton->onClick = [this]
    {
        const auto on = trainerButton->getToggleState();
        change ([on] (PracticeSettings& s) { s.trainerOn = on; });
    };

    trainerTargetCaption = makeCaption (*this, TRANS ("Target BPM"));
    trainerTargetSlider = makeStepper (*this, MetronomeSettings::trainerTarget, TRANS ("The tempo the trainer ends at."));
    trainerTargetSlider->onValueChange = [this]
    {
        const auto bpm = (float) trainerTargetSlider->getValue();
        change ([bpm] (PracticeSettings& s) { s.trainerTargetBpm = bpm; });
    };

    trainerStepCaption = makeCaption (*this, TRANS ("Step BPM"));
    trainerStepSlider = makeStepper (*this, MetronomeSettings::trainerStep, TRANS ("How far the tempo moves at each step."));
    trainerStepSlider->onValueChange = [this]
    {
        const auto bpm = (float) trainerStepSlider->getValue();
        change ([bpm] (PracticeSettings& s) { s.trainerStepBpm = bpm; });
    };

    trainerEveryCaption = makeCaption (*this, TRANS ("Bars a step"));
    trainerEverySlider = makeStepper (*this, MetronomeSettings::trainerBars, TRANS ("How many bars each tempo plays."));
    trainerEverySlider->onValueChange = [this]
    {
        const auto bars = (int) trainerEverySlider->getValue();
        change ([bars] (PracticeSettings& s) { s.trainerEveryBars = bars; });
    };

    // Left empty here; showPosition writes the trainer's current tempo into it while the trainer
    // is on and playing.
    trainerNowLabel = makeCaption (*this, {});
    trainerNowLabel->setTooltip (TRANS ("The tempo the trainer plays now."));

    gapCombo = makeCombo (*this, juce::Justification::centredLeft, choicesOf (MetronomeSettings::gap));
    gapCombo->setTooltip (TRANS ("Bars without clicks, to check your own time."));
    gapCombo->onChange = [this]
    {
        // The same ID - 1 mapping, cast to the Gap enum, so the order of the choices list must
        // match the enum's order.
        const auto gap = (PracticeSettings::Gap) (gapCombo->getSelectedId() - 1);
        change ([gap] (PracticeSettings& s) { s.gap = gap; });
    };

    playBarsCaption = makeCaption (*this, TRANS ("Play"));
    playBarsSlider = makeStepper (*this, MetronomeSettings::playBars, TRANS ("Bars played before each gap."));
    playBarsSlider->onValueChange = [this]
    {
        const auto bars = (int) playBarsSlider->getValue();
        change ([bars] (PracticeSettings& s) { s.playBars = bars; });
    };

    muteBarsCaption = makeCaption (*this, TRANS ("Mute"));
    muteBarsSlider = makeStepper (*this, MetronomeSettings::muteBars, TRANS ("Bars muted in each gap."));
    muteBarsSlider->onValueChange = [this]
    {
        const auto bars = (int) muteBarsSlider->getValue();
        change ([bars] (PracticeSettings& s) { s.muteBars = bars; });
    };

    randomMuteCaption = makeCaption (*this, TRANS ("Mute %"));
    randomMuteSlider = makeStepper (*this, MetronomeSettings::randomMute, TRANS ("The share of bars muted, drawn at random."));
    randomMuteSlider->onValueChange = [this]
    {
        const auto percent = (float) randomMuteSlider->getValue();
        change ([percent] (PracticeSettings& s) { s.randomMutePercent = percent; });
    };

    for (const auto role : { SoundRole::accent, SoundRole::click })
    {
        // The role is used as an index into the two-row array, so accent and click must convert to
        // 0 and 1.
        auto& row = ownSoundRows[(size_t) role];
        row.caption = makeCaption (*this, role == SoundRole::accent ? TRANS ("Accent") : TRANS ("Click"));
        row.choose = makeButton<juce::TextButton> (*this, "choose " + soundRoleName (role), TRANS ("Choose..."),
                                                   TRANS ("Play a sound file of your own for the") + " " + soundRoleName (role));
        row.choose->onClick = [this, role] { chooseOwnSound (role); };
        row.clear = makeButton<juce::TextButton> (*this, "clear " + soundRoleName (role), TRANS ("Clear"),
                                                  TRANS ("Back to the sound pack's own") + " " + soundRoleName (role));
        row.clear->onClick = [this, role] { clearOwnSound (role); };
        row.name = makeCaption (*this, {});
        // A long file name is first squeezed to 70% of its width before the label cuts it short.
        row.name->setMinimumHorizontalScale (0.7f);
    }

    ownSoundProblemLabel = makeLabel (*this, {}, captionFont(), juce::Justification::topLeft);
    ownSoundProblemLabel->setColour (juce::Label::textColourId, juce::Colours::orange);
    ownSoundProblemLabel->setMinimumHorizontalScale (0.8f);

    display = addVisible<BarBeatDisplay> (*this);

    playingTempoLabel = makeLabel (*this, {}, juce::Font ("Consolas", 40.0f, juce::Font::bold), juce::Justification::centred);
    playingTempoLabel->setColour (juce::Label::textColourId, juce::Colours::yellow);
    playingTempoLabel->setColour (juce::Label::outlineColourId, juce::Colour (0xfff7931d));
    playingTempoLabel->setTooltip (TRANS ("The tempo playing now, in BPM."));

    startButton = makeButton<juce::ToggleButton> (*this, "start", TRANS ("START"), TRANS ("Start / stop (Space)"));
    // The panel's START decides; this switch only shows what the engine does.
    startButton->setClickingTogglesState (false);
    // pressStart is checked for null. refresh() runs at once so the toggle shows the engine's
    // running state without waiting for the next timer tick.
    startButton->onClick = [this] { if (pressStart != nullptr) pressStart(); refresh(); };

    // A click on the background leaves the focus where it is.
    setMouseClickGrabsKeyboardFocus (false);
    // The size matches the layout in resized(), whose lowest controls end at y 672.
    setSize (432, 680);
    // shownBeatsPerBar starts at 0, so as soon as the engine reports a positive beats per bar,
    // this first refresh shows the settings and lays out the beat buttons.
    refresh();
    // A hidden page skips the work; its first refresh after it is shown again catches up with
    // everything the engine changed meanwhile.
    refresher = std::make_unique<DisplayRefresh> (*this, 20, [this] { if (isShowing()) refresh(); });
}

PracticePage::~PracticePage() = default;

//==============================================================================
void PracticePage::change (const std::function<void (PracticeSettings&)>& edit)
{
    // Editing a full copy keeps every other field as the engine holds it. The refresh() that
    // follows also updates dependent controls, such as which gap steppers are visible.
    auto settings = processor.getPracticeSettings();
    edit (settings);
    processor.setPracticeSettings (settings);
    refresh();
}

void PracticePage::refresh()
{
    const auto& settings = processor.getPracticeSettings();
    const auto beatsPerBar = processor.getBeatsPerBar();

    // The comparison keeps the timer from resetting every control on each tick; the position and
    // sounds below are redrawn regardless.
    if (settings != shownSettings || beatsPerBar != shownBeatsPerBar)
        showSettings (settings, beatsPerBar);

    showPosition();
    showOwnSounds();
}

void PracticePage::showSettings (const PracticeSettings& settings, int beatsPerBar)
{
    // No notifications are sent, so setting a control's value here never fires its callback and
    // loops back into change().
    const auto none = juce::dontSendNotification;

    if (beatsPerBar != shownBeatsPerBar)
    {
        // Clamped to 1..16: a 20-beat bar shows 16 buttons, and 0 beats still shows one. The
        // layout is redone because the button width depends on this count.
        beatsInView = juce::jlimit (1, maxBeatsInView, beatsPerBar);
        for (size_t i = 0; i < beatButtons.size(); ++i)
            beatButtons[i]->setVisible ((int) i < beatsInView);
        resized();
    }

    // Hidden buttons get their levels too, so they are already correct when a longer bar shows
    // them.
    for (size_t i = 0; i < beatButtons.size(); ++i)
        beatButtons[i]->setLevel (settings.pattern[i]);

    softSubdivisionsButton->setToggleState (settings.softSubdivisions, none);
    countInCombo->setSelectedId (settings.countInBars + 1, none);
    trainerButton->setToggleState (settings.trainerOn, none);
    trainerTargetSlider->setValue (settings.trainerTargetBpm, none);
    trainerStepSlider->setValue (settings.trainerStepBpm, none);
    trainerEverySlider->setValue (settings.trainerEveryBars, none);
    gapCombo->setSelectedId ((int) settings.gap + 1, none);
    playBarsSlider->setValue (settings.playBars, none);
    muteBarsSlider->setValue (settings.muteBars, none);
    randomMuteSlider->setValue (settings.randomMutePercent, none);

    const auto random = settings.gap == PracticeSettings::Gap::randomBars;
    // In random mode the Mute % stepper takes the place of the play and mute steppers, which
    // resized() puts in the same spot.
    for (auto* control : std::initializer_list<juce::Component*> { playBarsCaption.get(), playBarsSlider.get(),
                                                                   muteBarsCaption.get(), muteBarsSlider.get() })
        control->setVisible (! random);
    randomMuteCaption->setVisible (random);
    randomMuteSlider->setVisible (random);
    // With the gap off, the play and mute steppers stay in view but greyed.
    playBarsSlider->setEnabled (settings.gap != PracticeSettings::Gap::off);
    muteBarsSlider->setEnabled (settings.gap != PracticeSettings::Gap::off);

    // Stored last, so the next refresh compares against what the controls now show.
    shownSettings = settings;
    shownBeatsPerBar = beatsPerBar;
}

void PracticePage::showPosition()
{
    const auto running = processor.isRunning();
    const auto beat = processor.getCurrentBeat();

    startButton->setToggleState (running, juce::dontSendNotification);

    // In a song the bar is the song's; the captions say where in it, and what comes next.
    const auto song = processor.getSongPosition();
    const auto& set = processor.getSetlist();
    // Inside a song, and once any count-in is over, the display shows the bar within the song,
    // one-based: barInSong 3 shows as bar 4. Otherwise it shows the engine's current bar.
    display->setPosition (song.song >= 0 && ! processor.isCountingIn() ? song.barInSong + 1 : processor.getCurrentBar(), beat);
    display->setSongText (SongPositionText::where (set, song), SongPositionText::next (set, song));

    // Beats are one-based: beat 3 lights button index 2. No button is lit while stopped or
    // counting in.
    for (int i = 0; i < beatsInView; ++i)
        beatButtons[(size_t) i]->setLit (running && ! processor.isCountingIn() && beat == i + 1);

    // Rounded to a whole BPM: 119.6 shows as 120.
    const auto playing = juce::roundToInt (processor.getPlayingBpm());
    playingTempoLabel->setText (juce::String (playing), juce::dontSendNotification);
    // shownSettings is current here because refresh() updates it before calling showPosition. The
    // label reads, say, "now 120" only while the trainer is on and playing.
    trainerNowLabel->setText (shownSettings.trainerOn && running ? TRANS ("now") + " " + juce::String (playing) : juce::String(),
                              juce::dontSendNotification);
}

void PracticePage::showOwnSounds()
{
    juce::StringArray problems;

    for (const auto role : { SoundRole::accent, SoundRole::click })
    {
        auto& row = ownSoundRows[(size_t) role];
        const auto file = processor.getOwnSoundFile (role);
        // A default File means no sound of the musician's own is set for this role, so the pack's
        // name shows and Clear is disabled.
        row.name->setText (file == juce::File() ? TRANS ("(sound pack)") : file.getFileName(), juce::dontSendNotification);
        row.name->setTooltip (file.getFullPathName());
        row.clear->setEnabled (file != juce::File());

        const auto presetProblem = processor.getOwnSoundError (role);
        // Each role gives at most one message, and the page's own error from the last file chosen
        // wins over the engine's error for the preset. The label therefore holds at most two
        // lines.
        if (row.problem.isNotEmpty())
            problems.add (row.problem);
        else if (presetProblem.isNotEmpty())
            problems.add (TRANS ("The preset's") + " " + soundRoleName (role) + " " + TRANS ("sound cannot be played") + ": "
                          + presetProblem + " " + TRANS ("The sound pack's plays."));
    }

    ownSoundProblemLabel->setText (problems.joinIntoString ("\n"), juce::dontSendNotification);
}

void PracticePage::chooseOwnSound (SoundRole role)
{
    // The chooser answers later, after the page may have been deleted; the SafePointer then reads
    // null and the callback does nothing.
    juce::Component::SafePointer<PracticePage> page (this);

    requestFile (role, [page, role] (const juce::File& file)
    {
        // An empty File means the chooser was cancelled. Nothing changes then, including any
        // earlier problem message.
        if (page == nullptr || file == juce::File())
            return;

        // Success clears the role's problem; a failure records the file name and the engine's
        // reason, which showOwnSounds then displays.
        const auto result = page->processor.setOwnSound (role, file);
        page->ownSoundRows[(size_t) role].problem
            = result.wasOk() ? juce::String()
                             : file.getFileName() + " " + TRANS ("cannot be played as the") + " " + soundRoleName (role) + ": "
                                   + result.getErrorMessage() + " " + TRANS ("The sound pack's plays.");
        page->refresh();
    });
}

void PracticePage::clearOwnSound (SoundRole role)
{
    processor.clearOwnSound (role);
    // The stale message goes too, so the label falls back to the engine's error for the role, if
    // there is one.
    ownSoundRows[(size_t) role].problem.clear();
    refresh();
}

void PracticePage::launchFileChooser (SoundRole role, std::function<void (const juce::File&)> done)
{
    // launchAsync needs the FileChooser to stay alive until its callback runs, so it is held in
    // fileChooser rather than a local. A new launch replaces the previous chooser.
    fileChooser = std::make_unique<juce::FileChooser> (TRANS ("Choose a sound file for the") + " " + soundRoleName (role),
                                                       juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                       "*.wav;*.wave;*.flac;*.ogg;*.oga");

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [done = std::move (done)] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
}

//==============================================================================
void PracticePage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff102030));
}

void PracticePage::resized()
{
    barGroup->setBounds (8, 8, 408, 148);

    // One row of up to eight beats, a second row for longer bars.
    const auto perRow = juce::jmin (8, juce::jmax (1, beatsInView));
    constexpr int gap = 6;
    const auto width = juce::jmin (44, (376 - gap * (perRow - 1)) / perRow);
    // All 16 buttons are placed, including hidden ones, so a later change of beats needs only new
    // visibility and this layout pass.
    for (int i = 0; i < maxBeatsInView; ++i)
        beatButtons[(size_t) i]->setBounds (24 + (i % 8) * (width + gap), 30 + (i / 8) * 40, width, 36);

    softSubdivisionsButton->setBounds (24, 114, 200, 32);

    trainerGroup->setBounds (8, 164, 408, 92);
    trainerButton->setBounds (24, 186, 92, 32);
    trainerNowLabel->setBounds (24, 222, 92, 24);
    trainerTargetCaption->setBounds (124, 182, 92, 20);
    trainerTargetSlider->setBounds (124, 204, 92, 32);
    trainerStepCaption->setBounds (222, 182, 92, 20);
    trainerStepSlider->setBounds (222, 204, 92, 32);
    trainerEveryCaption->setBounds (320, 182, 88, 20);
    trainerEverySlider->setBounds (320, 204, 88, 32);

    countInGroup->setBounds (8, 264, 120, 80);
    countInCombo->setBounds (20, 292, 96, 32);

    gapGroup->setBounds (136, 264, 280, 80);
    gapCombo->setBounds (148, 296, 112, 32);
    playBarsCaption->setBounds (266, 276, 70, 20);
    playBarsSlider->setBounds (266, 298, 70, 32);
    muteBarsCaption->setBounds (340, 276, 70, 20);
    muteBarsSlider->setBounds (340, 298, 70, 32);
    // Same spot as the play stepper; showSettings shows either this or the play and mute pair.
    randomMuteCaption->setBounds (266, 276, 100, 20);
    randomMuteSlider->setBounds (266, 298, 100, 32);

    soundsGroup->setBounds (8, 352, 408, 136);
    for (size_t i = 0; i < ownSoundRows.size(); ++i)
    {
        auto& row = ownSoundRows[i];
        // The rows follow the role order: accent at y 374, click at y 410.
        const auto y = 374 + (int) i * 36;
        row.caption->setBounds (20, y, 60, 28);
        row.choose->setBounds (82, y, 84, 28);
        row.clear->setBounds (170, y, 56, 28);
        row.name->setBounds (232, y, 176, 28);
    }
    ownSoundProblemLabel->setBounds (20, 446, 388, 38);

    display->setBounds (8, 496, 408, 96);
    playingTempoLabel->setBounds (16, 600, 112, 72);
    startButton->setBounds (144, 600, 264, 72);
}
