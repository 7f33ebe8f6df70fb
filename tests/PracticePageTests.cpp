/*
 * Builds the program's real window content with no preset file, then drives its engine one block
 * at a time to check the Practice page, the keyboard commands and the About panel against the
 * engine's state. `Window` owns the main component and holds a reference to that component's
 * processor. The tests either change the engine and call `refresh` so the page reads it again, or
 * click controls and read the engine's settings back. `dispatchMessages` runs the message loop
 * briefly, so that posted clicks and asynchronous updates have arrived before anything is checked.
 */
#include "ToneFile.h"
#include "app/AboutPanel.h"
#include "app/KeyboardCommands.h"
#include "app/MainComponent.h"
#include "engine/MetronomeProcessor.h"
#include "panel/MetronomeComponent.h"
#include "panel/PracticePage.h"

#include <gtest/gtest.h>

// The Practice page and the keyboard's commands in the real window content,
// built headlessly: the engine is driven directly, block by block.

namespace
{
    using SoundRole = MetronomeProcessor::SoundRole;

    void dispatchMessages()
    {
        // Runs queued messages for up to 20 ms.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    void click (juce::Button& button)
    {
        // JUCE's `triggerClick` posts the click as a message, so the loop must run before the
        // click has any effect.
        button.triggerClick();
        dispatchMessages();
    }

    struct Window
    {
        Window()
        {
            // The engine is prepared before any block is played. At 48 kHz and 120 BPM, one beat
            // is 24000 samples.
            engine.prepareToPlay (48000.0, 512);
            dispatchMessages();
        }

        PracticePage& page()
        {
            // Gives the Practice tab's content component, which the window owns, as a
            // `PracticePage`.
            return *dynamic_cast<PracticePage*> (main.getTabs().getTabContentComponent (MainComponent::practiceTab));
        }

        // Plays whole blocks of 512, so the count rounds up. `play (12000)` runs 24 blocks, which
        // is 12288 samples, and `play (24000)` runs 47 blocks, which is 24064 samples.
        void play (int samples)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int done = 0; done < samples; done += 512)
                engine.processBlock (buffer, midi);
        }

        bool pressKey (const juce::KeyPress& key)
        {
            // Returns true when a command is mapped to the key and invoked. False means the key is
            // left for the rest of the window.
            return main.getKeyboardCommands().getCommandManager().getKeyMappings()->keyPressed (key, &main);
        }

        // Members are initialized in declaration order, so `main` must come before `engine`, which
        // refers to `main`'s processor.
        MainComponent main { juce::File() };
        MetronomeProcessor& engine = main.getProcessor();
    };

    std::vector<BeatLevel> levelsShown (PracticePage& page)
    {
        std::vector<BeatLevel> levels;
        for (int i = 0; i < page.getNumBeatsInView(); ++i)
            levels.push_back (page.getBeatButton (i).getLevel());
        return levels;
    }
}

TEST (PracticePage, BeatButtonsCycleTheLevelsTheEnginePlays)
{
    Window w;
    auto& page = w.page();
    ASSERT_EQ (page.getNumBeatsInView(), 4);

    // Starting from normal, four clicks go soft, silent, accent and back to normal, and the
    // engine's pattern follows each step.
    const BeatLevel cycle[] = { BeatLevel::soft, BeatLevel::silent, BeatLevel::accent, BeatLevel::normal };
    for (const auto expected : cycle)
    {
        click (page.getBeatButton (1));
        EXPECT_EQ (w.engine.getPracticeSettings().pattern[1], expected);
        EXPECT_EQ (page.getBeatButton (1).getLevel(), expected);
    }

    // Beat 1 and ACCENT are one setting, whichever side changes it.
    click (page.getBeatButton (0));
    click (page.getBeatButton (0));
    click (page.getBeatButton (0));
    // Three clicks take beat 1 from normal to accent, and that also turns the engine's accent on.
    EXPECT_EQ (page.getBeatButton (0).getLevel(), BeatLevel::accent);
    EXPECT_TRUE (w.engine.isAccentOn());

    w.main.getPanel().pressAccent();
    // The page reads the engine only on `refresh`, so it shows the panel's change only after this
    // call.
    page.refresh();
    EXPECT_FALSE (w.engine.isAccentOn());
    EXPECT_EQ (page.getBeatButton (0).getLevel(), BeatLevel::normal);
}

TEST (PracticePage, TheBarFollowsTheBeatsPerBarSetOnTheFirstTab)
{
    Window w;
    auto& page = w.page();

    w.engine.setParameter (MetronomeProcessor::beatsPerBarParameter, 7.0f);
    page.refresh();
    EXPECT_EQ (page.getNumBeatsInView(), 7);
    EXPECT_TRUE (page.getBeatButton (6).isVisible());
    // The page keeps more buttons than it shows: button 7 exists but is hidden when the bar has
    // seven beats.
    EXPECT_FALSE (page.getBeatButton (7).isVisible());
    EXPECT_LT (page.getBeatButton (6).getRight(), page.getWidth());

    // A bar longer than the page can show: sixteen beats in view, in two rows.
    w.engine.setParameter (MetronomeProcessor::beatsPerBarParameter, 40.0f);
    page.refresh();
    EXPECT_EQ (page.getNumBeatsInView(), PracticePage::maxBeatsInView);
    // When the bar is capped at sixteen beats, button 15 sits on a lower row than button 7, and
    // the two buttons do not overlap.
    EXPECT_GT (page.getBeatButton (15).getY(), page.getBeatButton (7).getY());
    EXPECT_FALSE (page.getBeatButton (15).getBounds().intersects (page.getBeatButton (7).getBounds()));
}

TEST (PracticePage, EveryControlSetsItsOwnSettingAndNoOther)
{
    Window w;
    auto& page = w.page();
    const auto settings = [&w] { return w.engine.getPracticeSettings(); };
    // Synchronous notification runs the listeners at once, so the engine is updated before the
    // next line without running the message loop.
    const auto sync = juce::sendNotificationSync;

    // The count-in ids are bars + 1 (id 1 means none), so id 3 gives 2 bars.
    page.getCountInSelector().setSelectedId (3, sync);
    EXPECT_EQ (settings().countInBars, 2);

    click (page.getSoftSubdivisionsButton());
    EXPECT_TRUE (settings().softSubdivisions);

    click (page.getTrainerButton());
    page.getTrainerTarget().setValue (150.0, sync);
    page.getTrainerStep().setValue (7.0, sync);
    page.getTrainerEvery().setValue (2.0, sync);
    EXPECT_TRUE (settings().trainerOn);
    EXPECT_EQ (settings().trainerTargetBpm, 150.0f);
    EXPECT_EQ (settings().trainerStepBpm, 7.0f);
    EXPECT_EQ (settings().trainerEveryBars, 2);

    // The play-bars control is disabled until gap id 2 (fixed bars) is chosen. Id 3 (random bars)
    // shows the percentage and hides play bars.
    EXPECT_FALSE (page.getPlayBars().isEnabled());
    page.getGapSelector().setSelectedId (2, sync);
    page.getPlayBars().setValue (3.0, sync);
    page.getMuteBars().setValue (2.0, sync);
    EXPECT_EQ (settings().gap, PracticeSettings::Gap::fixedBars);
    EXPECT_EQ (settings().playBars, 3);
    EXPECT_EQ (settings().muteBars, 2);
    EXPECT_TRUE (page.getPlayBars().isEnabled());
    EXPECT_FALSE (page.getRandomMutePercent().isVisible());

    page.getGapSelector().setSelectedId (3, sync);
    page.getRandomMutePercent().setValue (40.0, sync);
    EXPECT_EQ (settings().gap, PracticeSettings::Gap::randomBars);
    EXPECT_EQ (settings().randomMutePercent, 40.0f);
    EXPECT_TRUE (page.getRandomMutePercent().isVisible());
    EXPECT_FALSE (page.getPlayBars().isVisible());

    // Everything set above is still as it was set.
    EXPECT_EQ (settings().countInBars, 2);
    EXPECT_EQ (settings().playBars, 3);
    EXPECT_EQ (settings().trainerTargetBpm, 150.0f);
    EXPECT_TRUE (settings().softSubdivisions);
}

TEST (PracticePage, ShowsTheSettingsOfThePresetChosen)
{
    Window w;
    auto& page = w.page();

    PracticeSettings stored;
    stored.countInBars = 3;
    stored.trainerOn = true;
    stored.trainerTargetBpm = 180.0f;
    stored.gap = PracticeSettings::Gap::fixedBars;
    stored.muteBars = 5;
    stored.pattern[2] = BeatLevel::silent;
    w.engine.setPracticeSettings (stored);
    // The stored settings become preset 0, "Drill". The engine is then reset to defaults, so
    // choosing program 0 is what brings them back.
    w.engine.addPreset ("Drill");

    w.engine.setPracticeSettings (PracticeSettings());
    page.refresh();
    EXPECT_EQ (page.getCountInSelector().getSelectedId(), 1);

    w.engine.setCurrentProgram (0);
    page.refresh();
    // A count-in of 3 bars shows as id 4, and the fixed-bars gap shows as id 2.
    EXPECT_EQ (page.getCountInSelector().getSelectedId(), 4);
    EXPECT_TRUE (page.getTrainerButton().getToggleState());
    EXPECT_EQ (page.getTrainerTarget().getValue(), 180.0);
    EXPECT_EQ (page.getGapSelector().getSelectedId(), 2);
    EXPECT_EQ (page.getMuteBars().getValue(), 5.0);
    EXPECT_EQ (levelsShown (page), (std::vector<BeatLevel> { BeatLevel::normal, BeatLevel::normal, BeatLevel::silent, BeatLevel::normal }));
}

TEST (PracticePage, TheDisplayCountsInThenShowsBarAndBeatWithThePlayingBeatLit)
{
    Window w;
    auto& page = w.page();

    PracticeSettings settings;
    settings.countInBars = 2;
    w.engine.setPracticeSettings (settings);
    w.engine.setParameter (MetronomeProcessor::bpmParameter, 120.0f);
    w.engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

    // Every beat (24000 samples at 120 BPM) seen once, in the middle of it.
    juce::StringArray seen;
    // Each check happens half a beat in. Each later `play` moves on 24064 samples, 64 more than a
    // beat, so the ninth check at 228864 still falls inside beat nine (216000 to 240000).
    w.play (12000);
    for (int beat = 0; beat < 10; ++beat)
    {
        page.refresh();
        seen.add (page.getDisplay().getBarText() + "/" + page.getDisplay().getBeatText());

        int lit = 0;
        for (int i = 0; i < page.getNumBeatsInView(); ++i)
            if (page.getBeatButton (i).isLit())
                lit = i + 1;
        seen.getReference (seen.size() - 1) << " lit " << lit;
        w.play (24000);
    }

    // Two count-in bars of four beats show as bars -2 and -1, with no button lit, before bar 1
    // lights beat 1.
    EXPECT_EQ (seen, juce::StringArray ({ "-2/1 lit 0", "-2/2 lit 0", "-2/3 lit 0", "-2/4 lit 0",
                                          "-1/1 lit 0", "-1/2 lit 0", "-1/3 lit 0", "-1/4 lit 0",
                                          "1/1 lit 1", "1/2 lit 2" }));

    w.engine.setParameter (MetronomeProcessor::startParameter, 0.0f);
    page.refresh();
    // Stopping clears the lit beat.
    EXPECT_FALSE (page.getBeatButton (1).isLit());
}

TEST (PracticePage, ShowsTheTrainersTempoWhileItRuns)
{
    Window w;
    auto& page = w.page();

    PracticeSettings settings;
    settings.trainerOn = true;
    settings.trainerStepBpm = 10.0f;
    settings.trainerEveryBars = 1;
    w.engine.setPracticeSettings (settings);
    w.engine.setParameter (MetronomeProcessor::bpmParameter, 120.0f);
    page.refresh();
    // The trainer's tempo stays blank while nothing plays.
    EXPECT_EQ (page.getTrainerNow().getText(), "");

    w.engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    // 96000 samples is four beats at 120, which is one bar. A step of 10 every bar makes the
    // second bar 130.
    w.play (96000 + 12000);     // one bar at 120, into the second at 130
    page.refresh();
    EXPECT_EQ (page.getTrainerNow().getText(), "now 130");
    EXPECT_EQ (page.getPlayingTempo().getText(), "130");
}

TEST (PracticePage, OwnSoundsAreChosenClearedOrRefusedInWords)
{
    Window w;
    auto& page = w.page();
    const auto dir = juce::File::createTempFile ("own-sounds");
    dir.createDirectory();

    juce::File offered;
    // The requester hands over whatever `offered` holds, without any dialog. An empty `File`, as a
    // cancelled chooser gives, leaves the sound as it was.
    page.setFileRequester ([&offered] (SoundRole, std::function<void (const juce::File&)> done) { done (offered); });

    offered = dir.getChildFile ("notes.txt");
    offered.replaceWithText ("not a sound");
    click (page.getChooseButton (SoundRole::accent));
    EXPECT_EQ (w.engine.getOwnSoundFile (SoundRole::accent), juce::File());
    // A file that is not a sound is refused: the engine keeps no file, and the message names the
    // file and says which sound plays instead.
    EXPECT_TRUE (page.getOwnSoundProblem().getText().contains ("notes.txt"));
    EXPECT_TRUE (page.getOwnSoundProblem().getText().endsWith ("The sound pack's accent plays."));
    EXPECT_FALSE (page.getClearButton (SoundRole::accent).isEnabled());

    offered = dir.getChildFile ("wood.wav");
    ASSERT_TRUE (writeToneFile (offered, 48000.0, 1500.0, 0.05));
    click (page.getChooseButton (SoundRole::accent));
    EXPECT_EQ (w.engine.getOwnSoundFile (SoundRole::accent), offered);
    EXPECT_EQ (page.getOwnSoundName (SoundRole::accent).getText(), "wood.wav");
    EXPECT_EQ (page.getOwnSoundProblem().getText(), "");
    // Choosing the accent's sound changes only that role, so the click still shows the sound pack.
    EXPECT_EQ (page.getOwnSoundName (SoundRole::click).getText(), "(sound pack)");

    // Cancelling the chooser changes nothing.
    offered = juce::File();
    click (page.getChooseButton (SoundRole::accent));
    EXPECT_EQ (w.engine.getOwnSoundFile (SoundRole::accent), dir.getChildFile ("wood.wav"));

    click (page.getClearButton (SoundRole::accent));
    EXPECT_EQ (w.engine.getOwnSoundFile (SoundRole::accent), juce::File());
    EXPECT_EQ (page.getOwnSoundName (SoundRole::accent).getText(), "(sound pack)");

    dir.deleteRecursively();
}

TEST (PracticePage, ItsStartIsThePanelsStart)
{
    Window w;
    auto& page = w.page();

    click (page.getStartButton());
    EXPECT_TRUE (w.engine.isRunning());
    // The page's start button and the panel's start share one running state.
    EXPECT_TRUE (page.getStartButton().getToggleState());

    w.main.getPanel().pressStart();
    EXPECT_FALSE (w.engine.isRunning());
    page.refresh();
    // The page shows the panel's stop only after `refresh`.
    EXPECT_FALSE (page.getStartButton().getToggleState());

    click (page.getStartButton());
    click (page.getStartButton());
    // Two clicks start the engine and stop it again.
    EXPECT_FALSE (w.engine.isRunning());
}

//==============================================================================
TEST (KeyboardCommands, EachKeyDoesWhatItsButtonDoes)
{
    Window w;
    using Key = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;

    // Up and Down change the tempo by 1; Shift with them, and Page Up or Page Down, change it by
    // 10. So 100 goes to 101, 111 and 121, then back through 111 and 101 to 100.
    w.engine.setParameter (MetronomeProcessor::bpmParameter, 100.0f);

    EXPECT_TRUE (w.pressKey (Key (Key::spaceKey)));
    EXPECT_TRUE (w.engine.isRunning());
    w.pressKey (Key (Key::spaceKey));
    EXPECT_FALSE (w.engine.isRunning());

    w.pressKey (Key (Key::upKey));
    EXPECT_EQ (w.engine.getBpm(), 101.0f);
    w.pressKey (Key (Key::upKey, shift, 0));
    EXPECT_EQ (w.engine.getBpm(), 111.0f);
    w.pressKey (Key (Key::pageUpKey));
    EXPECT_EQ (w.engine.getBpm(), 121.0f);
    w.pressKey (Key (Key::pageDownKey));
    w.pressKey (Key (Key::downKey, shift, 0));
    w.pressKey (Key (Key::downKey));
    EXPECT_EQ (w.engine.getBpm(), 100.0f);

    // Never beyond the range, however often a key is pressed.
    for (int i = 0; i < 50; ++i)
        w.pressKey (Key (Key::pageUpKey));
    // Fifty presses of +10 from 100 would reach 600, but the tempo is held at the top of its
    // range, 400.
    EXPECT_EQ (w.engine.getBpm(), 400.0f);

    w.pressKey (Key ('m'));
    EXPECT_TRUE (w.engine.isMuteOn());
    w.pressKey (Key ('a'));
    EXPECT_TRUE (w.engine.isAccentOn());
    w.pressKey (Key ('l'));
    EXPECT_TRUE (w.engine.isListenOn());
    // The capital letters toggle the same settings again, turning mute, accent and listen back
    // off.
    w.pressKey (Key ('M'));
    w.pressKey (Key ('A'));
    w.pressKey (Key ('L'));
    EXPECT_FALSE (w.engine.isMuteOn());
    EXPECT_FALSE (w.engine.isAccentOn());
    EXPECT_FALSE (w.engine.isListenOn());

    // Taps half a second apart set 120 BPM, as the TAP button's do.
    juce::uint32 now = 10000;
    // The engine reads this counter instead of the clock. Four taps 500 ms apart give 60000 / 500
    // = 120 BPM.
    w.engine.setMillisecondCounter ([&now] { return now; });
    for (int i = 0; i < 4; ++i, now += 500)
        w.pressKey (Key ('t'));
    EXPECT_NEAR (w.engine.getBpm(), 120.0f, 0.01f);

    // Keys without a command are left to the rest of the window.
    EXPECT_FALSE (w.pressKey (Key ('q')));
    // Ctrl with the spacebar has no command, so the key is not taken.
    EXPECT_FALSE (w.pressKey (Key (Key::spaceKey, juce::ModifierKeys::ctrlModifier, 0)));
}

TEST (KeyboardCommands, TheKeysAreListedInTheAboutPanel)
{
    Window w;
    auto& about = w.main.getPanel().getAboutPanel();
    // Finds the keys shown for an action in the About panel's table, or "(none)" when no row has
    // that action.
    const auto keyOf = [&about] (const char* action)
    {
        for (const auto& row : about.getKeyTable().getRows())
            if (row.action == action)
                return row.keys;
        return juce::String ("(none)");
    };

    EXPECT_EQ (keyOf ("Start / stop"), "spacebar");
    EXPECT_TRUE (keyOf ("Tempo +10").contains ("page up"));
    // `getTextDescriptionWithIcons` gives the platform's own way of writing the modifier, so the
    // expected text is built the same way.
    EXPECT_EQ (keyOf ("Next song"), juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier, 0).getTextDescriptionWithIcons());
    EXPECT_EQ (keyOf ("Undo delete"), juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0).getTextDescriptionWithIcons());

    for (const auto* action : { "Tap", "Tempo +1", "Tempo -1", "Tempo -10", "Mute", "Accent", "Listen", "Next section",
                                "Previous section", "Song start", "Previous song", "Save preset", "Rename preset" })
        EXPECT_NE (keyOf (action), "(none)") << action;

    EXPECT_EQ (keyOf ("Presses the control in focus, ends typing"), "Return");
    EXPECT_EQ (keyOf ("Next / previous control"), "Tab, Shift+Tab");
    EXPECT_EQ (keyOf ("Closes this panel"), "Escape");

    // The licences are credited.
    for (const auto* credit : { "GPL-3.0-or-later", "JUCE", "aubio", "Ableton Link", "GPL-2.0-or-later" })
        EXPECT_TRUE (about.getCreditsLabel().getText().contains (credit)) << credit;

    // Escape closes the panel; other keys are the window's.
    about.setVisible (true);
    // The panel takes only Escape; it returns false for other keys so they pass on.
    EXPECT_FALSE (about.keyPressed (juce::KeyPress ('m')));
    EXPECT_TRUE (about.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (about.isVisible());
}

TEST (PracticePage, AfterARestartEveryPageShowsThePresetThatPlays)
{
    const auto dir = juce::File::createTempFile ("restart");
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile ("preset.dat");
    // `active="1"` makes the second preset, "Drill", the one that plays after loading.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<presets active=\"1\">\n"
                                       "  <preset name=\"Warm-up\" bpm=\"96\"/>\n"
                                       "  <preset name=\"Drill\" bpm=\"111\" beatsPerBarIndex=\"3\" countIn=\"2\" swing=\"60\" startFromBeatOne=\"1\"/>\n"
                                       "</presets>\n"));
    {
        MainComponent main { file };
        main.getProcessor().prepareToPlay (48000.0, 512);
        main.getTabs().setCurrentTabIndex (MainComponent::practiceTab);
        // The loop runs longer here, so that loading the preset file and switching tabs finish
        // before the page is read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        auto& page = *dynamic_cast<PracticePage*> (main.getTabs().getTabContentComponent (MainComponent::practiceTab));
        page.refresh();

        EXPECT_EQ (main.getProcessor().getBpm(), 111.0f);
        EXPECT_EQ (page.getPlayingTempo().getText(), "111");
        // A count-in of 2 shows as id 3, since the ids are bars + 1.
        EXPECT_EQ (page.getCountInSelector().getSelectedId(), 3);
        EXPECT_EQ (page.getNumBeatsInView(), 3);
        EXPECT_EQ (page.getSwing().getValue(), 60.0);
        EXPECT_TRUE (page.getStartFromBeatOneButton().getToggleState());
    }

    // The braces end `main`'s life before its folder and file are deleted.
    dir.deleteRecursively();
}

TEST (KeyboardCommands, PresetsAreSavedRenamedAndBroughtBackFromTheKeyboard)
{
    Window w;
    using Key = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    w.engine.setParameter (MetronomeProcessor::bpmParameter, 80.0f);
    w.engine.addPreset ("Slow");
    w.engine.setCurrentProgram (0);
    w.main.getPanel().refreshPresetList();
    dispatchMessages();

    w.engine.setParameter (MetronomeProcessor::bpmParameter, 84.0f);
    // Ctrl+S saves the current tempo, 84, into the chosen preset 0, replacing its 80.
    EXPECT_TRUE (w.pressKey (Key ('s', ctrl, 0)));
    EXPECT_EQ ((double) w.engine.presetAt (0).getProperty ("bpm"), 84.0);

    // The name requester is replaced so that renaming needs no dialog: it appends " 2" to the
    // current name.
    w.main.getPanel().setPresetNameRequester ([] (const juce::String&, const juce::String& initial) { return initial + " 2"; });
    EXPECT_TRUE (w.pressKey (Key (Key::F2Key)));
    EXPECT_EQ (w.engine.getProgramName (0), "Slow 2");

    w.engine.deletePreset (0);
    EXPECT_TRUE (w.pressKey (Key ('z', ctrl, 0)));
    dispatchMessages();
    // After deleting the preset, Ctrl+Z brings it back with the new name, "Slow 2", at index 0.
    EXPECT_EQ (w.engine.getProgramName (0), "Slow 2");
}
