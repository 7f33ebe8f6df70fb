#pragma once

#include "app/AboutPanel.h"
#include "DisplayRefresh.h"
#include "engine/MetronomeController.h"

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

class TempoSection;
class MeterSection;
class SoundSection;
class PresetSection;
class TransportSection;

/**
    The metronome's control panel, the content of the first tab: four framed
    sections (tempo, time signature, sound, presets), the beat number and START
    at the bottom, ABOUT at the top right, and the about overlay above them all,
    hidden until ABOUT shows it. A fixed-size form, 432 x 680; every control
    carries its name as its component ID.

    The panel decides nothing: the tempo goes through the controller, every
    other control sets the engine, and what the engine then plays is shown.
*/
class MetronomeComponent : public juce::Component
{
public:
    explicit MetronomeComponent (MetronomeProcessor& processor);
    ~MetronomeComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Lets the controller adopt LISTEN's tempo and follow LINK, then shows the
        beat playing and the engine's switches: every 50 ms, with the window's
        display refresh while the panel is on one. */
    void timerCallback();

    /** The one path of every tempo, from any control or source: the controller
        clamps it to 20..400 (anything that is not a finite number counts as 20),
        and the bar slider, the stepper, the BPM number and the marking selector
        show what the engine then plays. */
    void applyBpm (float bpm);

    /** Shows a tempo on the bar slider, the stepper, the BPM number and the marking selector. */
    void showBpm (float bpm);

    /** Reads the engine's settings back into the controls, without notification. */
    void updateControlsFromProcessor();

    /** Rebuilds the preset list from the engine and selects its current preset,
        whose values the list's change notification then applies. */
    void refreshPresetList();

    /** Replaces the "Preset Name" dialog (for tests). */
    void setPresetNameRequester (std::function<std::optional<juce::String>()> requester);

    /** Typed text as a tempo: its leading decimal number, 0 when it has none. */
    static float tempoFromText (const juce::String& text);

    //==============================================================================
    /** The panel's actions as its buttons do them, for the keyboard and the other pages:
        each presses its button, so that button, key and page can never disagree. */
    void pressStart();
    void pressMute();
    void pressAccent();
    void pressListen();
    void pressLink();
    void pressTap();

    /** Moves the tempo by the given number of BPM, within 20..400. */
    void nudgeTempo (float deltaBpm);

    AboutPanel& getAboutPanel() noexcept    { return *aboutPanel; }
    MetronomeController& getController() noexcept   { return controller; }

private:
    void press (juce::Button&);
    void showSwitchesOfEngine();
    void updateRefreshOffWindow();

    MetronomeProcessor* processor;
    MetronomeController controller;

    std::unique_ptr<TempoSection> tempo;
    std::unique_ptr<MeterSection> meter;
    std::unique_ptr<SoundSection> sound;
    std::unique_ptr<PresetSection> presets;
    std::unique_ptr<TransportSection> transport;
    std::unique_ptr<juce::TextButton> aboutButton;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<DisplayRefresh> refresher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeComponent)
};
