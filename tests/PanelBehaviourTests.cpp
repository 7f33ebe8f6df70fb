/*
 * Drives a MetronomeComponent built on a live MetronomeProcessor through its child controls, which
 * are found by component ID, then checks the engine's state and what the other controls show. The
 * Panel fixture owns the engine and the panel built on it. Each test changes a control with a
 * synchronous notification, or calls the panel's timer callback or update method by hand, so every
 * effect is in place before the next expectation runs. The tap clock, the audio blocks and the
 * engine's counters are all set by the tests themselves.
 */
#include "engine/MetronomeProcessor.h"
#include "panel/MetronomeComponent.h"
#include "PanelControls.h"

#include <gtest/gtest.h>

// The panel on a real engine, its controls driven as a user would drive them.

namespace
{
    using Child = const char*;
    // IDs the panel's children are looked up by. A misspelt ID makes PanelControls::find throw
    // instead of returning some other control.
    constexpr Child bpmSlider = "bpmSlider", bpmStepper = "bpmStepper", tapButton = "tapButton", accentButton = "accentButton",
                    bpmLabel = "bpmLabel", beatLabel = "beatLabel", startButton = "startButton", beatsPerBarCombo = "beatsPerBarCombo",
                    beatValueCombo = "beatValueCombo", volumeSlider = "volumeSlider", soundCombo = "soundCombo",
                    subdivisionCombo = "subdivisionCombo", listenButton = "listenButton", tempoMarkingCombo = "tempoMarkingCombo",
                    muteButton = "muteButton", aboutButton = "aboutButton", aboutPanel = "aboutPanel";

    struct Panel
    {
        // Declared before panel, so the engine is built first and destroyed last; the panel is
        // built on it and refers to it throughout.
        MetronomeProcessor engine { juce::File() };
        MetronomeComponent panel { engine };

        // Looks the child up afresh on each call, at any depth below the panel. The test ends with
        // an exception when no control matches.
        template <typename Type>
        Type& get (Child id)        { return PanelControls::find<Type> (panel, id); }

        juce::Slider& slider (Child c)         { return get<juce::Slider> (c); }
        juce::ComboBox& combo (Child c)        { return get<juce::ComboBox> (c); }
        juce::Button& button (Child c)         { return get<juce::Button> (c); }
        juce::Label& label (Child c)           { return get<juce::Label> (c); }

        // Setting the text with a synchronous notification makes the panel read and apply it
        // before the call returns, as typed input would be.
        void type (const juce::String& text)   { label (bpmLabel).setText (text, juce::sendNotificationSync); }
        // Flips a toggle button's state with a synchronous notification. Two calls bring the
        // button back to where it began.
        void click (Child c)                   { button (c).setToggleState (! button (c).getToggleState(), juce::sendNotificationSync); }

        juce::String marking()                 { return combo (tempoMarkingCombo).getText(); }

        // What the engine plays and what every tempo control shows.
        void expectTempo (float bpm, const juce::String& shown, double stepper, double bar, const juce::String& mark)
        {
            // The engine keeps the exact value and the label shows it without a trailing .0. The
            // stepper shows a whole number, and the bar is also capped at 240. Typing 1000
            // therefore gives 400, "400", 400 and 240.
            EXPECT_EQ (engine.getBpm(), bpm);
            EXPECT_EQ (label (bpmLabel).getText(), shown);
            EXPECT_EQ (slider (bpmStepper).getValue(), stepper);
            EXPECT_EQ (slider (bpmSlider).getValue(), bar);
            EXPECT_EQ (marking(), mark);
        }
    };
}

TEST (PanelBehaviour, TypedTempiAreClampedAndShownEverywhere)
{
    Panel p;

    // 1000 lies above the range and is clamped to 400. The stepper reaches 400, but the bar stops
    // at its own maximum of 240.
    p.type ("1000");
    p.expectTempo (400.0f, "400", 400.0, 240.0, "Prestissimo");

    // 97.6 plays as typed, but both sliders hold whole numbers and show 98.
    p.type ("97.6");
    p.expectTempo (97.6f, "97.6", 98.0, 98.0, "Andantino");   // the fraction that plays is shown

    // A typo is not a tempo: what plays stays, and is shown again.
    for (const auto* text : { "letters", "", "   ", "12O", "nan", "inf", "1e999", "  +132abc", "1..2" })
    {
        // Each string is refused: letters, empty or blank text, a letter O in place of a zero,
        // nan, inf, an exponent that overflows a float, letters glued to a signed number, and two
        // decimal points.
        p.type (text);
        p.expectTempo (97.6f, "97.6", 98.0, 98.0, "Andantino");
    }

    // -50 is read as a number and raised to the minimum of 20 rather than refused.
    p.type ("-50");
    p.expectTempo (20.0f, "20", 20.0, 20.0, "Larghissimo");

    // A number followed by whitespace and a word is read as its number, unlike "+132abc" above,
    // where the letters touch the digits.
    p.type (" 132 bpm ");
    EXPECT_EQ (p.engine.getBpm(), 132.0f);
    p.type ("90 am");
    EXPECT_EQ (p.engine.getBpm(), 90.0f);

    // A fraction above one half rounds up on both sliders: 120.5 shows 121.
    p.type ("120.5");
    p.expectTempo (120.5f, "120.5", 121.0, 121.0, "Allegro");
}

TEST (PanelBehaviour, SlidersStepperAndMarkingsDriveTheTempo)
{
    Panel p;

    // Moving the bar with a notification updates the engine, copies the value to the stepper and
    // label, and picks the marking again (Allegro for 150).
    p.slider (bpmSlider).setValue (150.0, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getBpm(), 150.0f);
    EXPECT_EQ (p.slider (bpmStepper).getValue(), 150.0);
    EXPECT_EQ (p.label (bpmLabel).getText(), "150");
    EXPECT_EQ (p.marking(), "Allegro");

    // The stepper goes past the bar's maximum. The engine plays 300 while the bar stays pinned at
    // 240.
    p.slider (bpmStepper).setValue (300.0, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getBpm(), 300.0f);
    EXPECT_EQ (p.slider (bpmSlider).getValue(), 240.0);

    // Marking IDs are one-based positions in the 13-item list, and choosing one sets that
    // marking's own tempo.
    p.combo (tempoMarkingCombo).setSelectedId (10, juce::sendNotificationSync);   // Allegretto
    EXPECT_EQ (p.engine.getBpm(), 112.0f);
    EXPECT_EQ (p.marking(), "Allegretto");

    p.combo (tempoMarkingCombo).setSelectedId (3, juce::sendNotificationSync);    // Largo
    EXPECT_EQ (p.engine.getBpm(), 40.0f);
    EXPECT_EQ (p.marking(), "Largo");
}

TEST (PanelBehaviour, SelectorsSendThePanelsValues)
{
    Panel p;

    // Combo IDs start at 1. Beats-per-bar ID 2 is the item "3" and sends 3. Beat value,
    // subdivision and sound send the ID minus one: 3 gives 2, 4 gives 3, 3 gives 2.
    p.combo (beatsPerBarCombo).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getParameter (MetronomeProcessor::beatsPerBarParameter), 3.0f);
    p.combo (beatValueCombo).setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getParameter (MetronomeProcessor::beatValueParameter), 2.0f);
    p.combo (subdivisionCombo).setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getParameter (MetronomeProcessor::subdivisionParameter), 3.0f);
    p.combo (soundCombo).setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getSoundIndex(), 2);
    // The volume bar's value reaches the engine's gain unchanged.
    p.slider (volumeSlider).setValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getGain(), 0.7f);

    for (const auto& [child, parameter] : { std::pair (accentButton, MetronomeProcessor::accentParameter),
                                            std::pair (startButton, MetronomeProcessor::startParameter),
                                            std::pair (listenButton, MetronomeProcessor::listenParameter),
                                            std::pair (muteButton, MetronomeProcessor::muteParameter) })
    {
        // Each button is clicked on and then off, so the next pair starts from a button back at 0.
        // The streamed parameter identifies which pair failed.
        p.click (child);
        EXPECT_EQ (p.engine.getParameter (parameter), 1.0f) << parameter;
        p.click (child);
        EXPECT_EQ (p.engine.getParameter (parameter), 0.0f) << parameter;
    }
}

TEST (PanelBehaviour, ControlsFollowTheEngine)
{
    Panel p;
    // The controls show the engine's start-up values: 4/4, quarter-note ticks, the first sound
    // pack, full volume and the marking for 120 BPM.
    EXPECT_EQ (p.combo (beatsPerBarCombo).getText(), "4");
    EXPECT_EQ (p.combo (beatValueCombo).getText(), "4");
    EXPECT_EQ (p.combo (subdivisionCombo).getText(), "1/4 Notes");
    EXPECT_EQ (p.combo (soundCombo).getText(), "Classic");
    EXPECT_EQ (p.slider (volumeSlider).getValue(), 1.0);
    EXPECT_EQ (p.marking(), "Allegro");

    // The engine is changed directly. The explicit updateControlsFromProcessor call refreshes the
    // panel before the checks.
    p.engine.setParameter (MetronomeProcessor::accentParameter, 1.0f);
    p.engine.setParameter (MetronomeProcessor::muteParameter, 1.0f);
    // Beat-value parameter 2 shows "8", the same mapping the selector test sends the other way (ID
    // 3 gives 2).
    p.engine.setParameter (MetronomeProcessor::beatValueParameter, 2.0f);
    p.panel.updateControlsFromProcessor();
    EXPECT_TRUE (p.button (accentButton).getToggleState());
    EXPECT_TRUE (p.button (muteButton).getToggleState());   // the button shows the engine's mute
    EXPECT_EQ (p.combo (beatValueCombo).getText(), "8");

    // Only exactly 1 shows the accent on.
    p.engine.setParameter (MetronomeProcessor::accentParameter, 0.9f);
    p.panel.updateControlsFromProcessor();
    EXPECT_FALSE (p.button (accentButton).getToggleState());

    // One click on MUTE now unmutes.
    p.click (muteButton);
    EXPECT_FALSE (p.engine.isMuteOn());
}

TEST (PanelBehaviour, BeatDisplay)
{
    Panel p;
    struct Case { float ticksPerBeat; int tick; const char* shown; };
    // Every case fits beat = floor((tick - 1) / ticksPerBeat) + 1. With two ticks a beat, tick 3
    // gives floor(2 / 2) + 1 = 2. With half a tick a beat, tick 2 gives floor(1 / 0.5) + 1 = 3,
    // because each tick spans two beats.
    const Case cases[] = { { 1, 3, "3" }, { 2, 1, "1" }, { 2, 2, "1" }, { 2, 3, "2" }, { 2, 8, "4" },
                           { 3, 4, "2" }, { 3, 12, "4" }, { 0.5f, 1, "1" }, { 0.5f, 2, "3" } };

    for (const auto& c : cases)
    {
        // The counters are written straight into the engine and the timer runs by hand, so no
        // audio has to play.
        p.engine.ticksPerBeat = c.ticksPerBeat;
        p.engine.tickCounter = c.tick;
        p.panel.timerCallback();
        EXPECT_EQ (p.label (beatLabel).getText(), c.shown) << c.ticksPerBeat << " ticks a beat, tick " << c.tick;
    }
}

TEST (PanelBehaviour, ListenEstimatesAreTakenOnlyWithinTheirBounds)
{
    // The accepted range is exclusive at both ends: 50 and 240 are refused, while 51 and 239 are
    // taken.
    EXPECT_FALSE (TempoDetector::isAdoptableEstimate (0));
    EXPECT_FALSE (TempoDetector::isAdoptableEstimate (50));
    EXPECT_TRUE (TempoDetector::isAdoptableEstimate (51));
    EXPECT_TRUE (TempoDetector::isAdoptableEstimate (239));
    EXPECT_FALSE (TempoDetector::isAdoptableEstimate (240));

    // With LISTEN on, the timer takes the engine's estimate as the tempo.
    Panel p;
    // At 48 kHz, a 480-sample block lasts 10 ms, so 50 blocks make half a second.
    p.engine.prepareToPlay (48000, 480);
    p.type ("90");
    // LISTEN is switched on through its button. The timer runs before any audio has been
    // processed, so the typed 90 must remain.
    p.click (listenButton);
    p.panel.timerCallback();
    EXPECT_EQ (p.engine.getBpm(), 90.0f);   // no estimate yet: the tempo stays

    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    // A fixed seed gives the same noise, and so the same estimate, on every run.
    juce::Random random (8);

    // 300 blocks make three seconds and six bursts. Each burst fills the first two blocks of a
    // 50-block period and decays with a time constant of 720 samples (15 ms).
    for (int block = 0; block < 300; ++block)
    {
        buffer.clear();
        if (block % 50 < 2)   // a decaying noise burst every half second: 120 BPM
            for (int i = 0; i < 480; ++i)
                buffer.setSample (0, i, 0.5f * std::exp (-(float) (block % 50 * 480 + i) / 720.0f) * (random.nextFloat() - 0.5f));
        p.engine.processBlock (buffer, midi);
    }

    p.panel.timerCallback();
    // The estimate may fall within one BPM of 120. The label shows the engine's tempo cut to a
    // whole number.
    EXPECT_NEAR (p.engine.getBpm(), 120.0f, 1.0f);
    EXPECT_EQ (p.label (bpmLabel).getText(), juce::String ((int) p.engine.getBpm()));
}

TEST (PanelBehaviour, AboutButtonShowsTheOverlay)
{
    Panel p;
    EXPECT_FALSE (p.get<juce::Component> (aboutPanel).isVisible());
    PanelControls::click (p.button (aboutButton));
    EXPECT_TRUE (p.get<juce::Component> (aboutPanel).isVisible());
    // A second press leaves the overlay shown: the button only opens it.
    PanelControls::click (p.button (aboutButton));
    EXPECT_TRUE (p.get<juce::Component> (aboutPanel).isVisible());
}

TEST (PanelBehaviour, TapsWithADrivenClock)
{
    Panel p;
    juce::uint32 now = 100000;
    // The engine's millisecond clock is replaced by the local counter, so the gaps between taps
    // are exact.
    p.engine.setMillisecondCounter ([&now] { return now; });

    // A single tap has no interval to measure, so the label keeps the starting 120.
    PanelControls::click (p.button (tapButton));
    EXPECT_EQ (p.label (bpmLabel).getText(), "120");
    // A 400 ms gap is 60000 / 400 = 150 BPM, which reaches the engine, the label and the stepper.
    now += 400;
    PanelControls::click (p.button (tapButton));
    EXPECT_EQ (p.engine.getBpm(), 150.0f);
    EXPECT_EQ (p.label (bpmLabel).getText(), "150");
    EXPECT_EQ (p.slider (bpmStepper).getValue(), 150.0);
}

TEST (PanelBehaviour, SyncAndLinkSitOnTheTempoGroupOffAtStart)
{
    Panel p;
    auto& group = p.get<juce::GroupComponent> ("bpmGroup");
    // The frame holds exactly three children: SYNC, LINK and the peers label.
    ASSERT_EQ (group.getNumChildComponents(), 3);
    auto& sync = PanelControls::find<juce::ToggleButton> (group, "syncButton");
    auto& link = PanelControls::find<juce::ToggleButton> (group, "linkButton");
    auto& peers = PanelControls::find<juce::Label> (group, "linkPeersLabel");

    EXPECT_EQ (sync.getButtonText(), "SYNC");
    EXPECT_FALSE (sync.getToggleState());
    EXPECT_FALSE (p.engine.isSyncOn());
    EXPECT_EQ (link.getButtonText(), "LINK");
    EXPECT_FALSE (link.getToggleState());
    EXPECT_FALSE (p.engine.isLinkOn());
    EXPECT_FALSE (peers.isVisible());

    // Inside the group's frame, clear of each other, of the caption, LISTEN, TAP and the stepper below.
    const auto inPanel = [&p] (juce::Component& c) { return PanelControls::boundsIn (p.panel, c); };
    // The caption strip is taken as 140 by 20 pixels from the group's top-left corner.
    const auto caption = juce::Rectangle<int> (inPanel (group).getX(), inPanel (group).getY(), 140, 20);

    for (auto* c : std::initializer_list<juce::Component*> { &sync, &link, &peers })
    {
        EXPECT_TRUE (inPanel (group).contains (inPanel (*c)));
        EXPECT_FALSE (inPanel (*c).intersects (caption));

        for (const auto child : { listenButton, tapButton, bpmStepper, aboutButton })
            EXPECT_FALSE (inPanel (*c).intersects (inPanel (p.get<juce::Component> (child)))) << child;
    }

    // All three share a parent, so their bounds are compared in the group's coordinates without
    // mapping to the panel.
    EXPECT_FALSE (sync.getBounds().intersects (link.getBounds()));
    EXPECT_FALSE (sync.getBounds().intersects (peers.getBounds()));
    EXPECT_FALSE (link.getBounds().intersects (peers.getBounds()));

    sync.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.engine.isSyncOn());
    // LISTEN was off from the start, and switching SYNC on must not turn it on.
    EXPECT_FALSE (p.engine.getParameter (MetronomeProcessor::listenParameter) > 0.0f);
    sync.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (p.engine.isSyncOn());
}

TEST (PanelBehaviour, TheTempoBarNudgesTheTempoPlayingNeverJumps)
{
    Panel p;
    auto& bar = p.slider (bpmSlider);

    const auto wheel = [&bar] (float deltaY, juce::ModifierKeys mods = {})
    {
        // The event carries the given modifiers with every position at zero; deltaY sets the
        // direction of the notch.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &bar, &bar, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false);
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        bar.mouseWheelMove (event, details);
    };

    // Above the bar's range, where its thumb stands at the end: a notch is one BPM from what plays.
    p.slider (bpmStepper).setValue (300.0, juce::sendNotificationSync);
    // At 300 the thumb stands at 240, yet one notch up gives 301, not 241. The step starts from
    // the engine's tempo, not the thumb's position.
    wheel (0.2f);
    p.expectTempo (301.0f, "301", 301.0, 240.0, "Prestissimo");
    wheel (-0.2f);
    wheel (-0.2f);
    EXPECT_EQ (p.engine.getBpm(), 299.0f);
    // Shift makes a notch worth ten BPM: 299 - 10 = 289.
    wheel (-0.2f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (p.engine.getBpm(), 289.0f);

    // The arrow keys on the bar do the same, from a fraction too.
    p.type ("120.5");
    // The key counts as handled. Up adds one to 120.5 and keeps the fraction, giving 121.5, which
    // the sliders show as 122.
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    p.expectTempo (121.5f, "121.5", 122.0, 122.0, "Allegro");
    // Shift with down subtracts ten: 121.5 - 10 = 111.5.
    bar.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ (p.engine.getBpm(), 111.5f);

    // Never past the range.
    p.slider (bpmStepper).setValue (399.0, juce::sendNotificationSync);
    // A shifted notch from 399 would reach 409, but it stops at the top of the range, 400.
    wheel (0.2f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (p.engine.getBpm(), 400.0f);
}

TEST (PanelBehaviour, ADigitTypedOnTheFocusedTempoOpensItsEditor)
{
    Panel p;
    auto& number = p.label (bpmLabel);

    // A digit key on the label opens its editor already holding that digit, and the key counts as
    // handled.
    EXPECT_TRUE (number.keyPressed (juce::KeyPress ('9', {}, '9')));
    ASSERT_TRUE (number.isBeingEdited());
    ASSERT_NE (number.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (number.getCurrentTextEditor()->getText(), "9");

    number.getCurrentTextEditor()->insertTextAtCaret ("6");
    // Closing the editor without discarding it commits "96" as the tempo.
    number.hideEditor (false);
    EXPECT_EQ (p.engine.getBpm(), 96.0f);
    EXPECT_EQ (number.getText(), "96");

    // A key that starts no number is left to the window's own commands.
    EXPECT_FALSE (number.keyPressed (juce::KeyPress ('x', {}, 'x')));
    EXPECT_FALSE (number.isBeingEdited());
}

TEST (PanelBehaviour, TheVolumeBarSaysWhatItIsAndItsLevelInDecibels)
{
    Panel p;
    auto& volume = p.slider (volumeSlider);

    EXPECT_EQ (volume.getTooltip(), "Volume");
    EXPECT_EQ (volume.getTextFromValue (1.0), "0.0 dB");
    // 20 * log10(0.5) is about -6.02, shown to one decimal place. A gain of 0 shows -inf instead
    // of a number.
    EXPECT_EQ (volume.getTextFromValue (0.5), "-6.0 dB");
    EXPECT_EQ (volume.getTextFromValue (0.0), "-inf dB");
}
