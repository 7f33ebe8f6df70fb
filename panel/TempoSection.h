#pragma once

#include "engine/MetronomeController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Beats Per Minute" frame of the first tab: the tempo as a number typed
    in, a stepper, a bar, a marking and TAP; LISTEN, which takes it from the
    input; SYNC and LINK with its peer count on the frame's top edge. Every tempo
    goes to the controller, and the section shows the tempo the engine then plays.
*/
class TempoSection : public juce::Component
{
public:
    explicit TempoSection (MetronomeController& controller);
    ~TempoSection() override;

    void resized() override;

    /** Shows a tempo on the bar, the stepper, the number and the marking. */
    void showBpm (float bpm);

    /** Shows the session's peers while LINK is on. */
    void showLinkPeers();

    /** Typed text as a tempo: its leading decimal number, 0 when it has none. */
    static float tempoFromText (const juce::String& text);

    /** Called when LISTEN or LINK is switched, which decide whether the panel
        goes on following the engine off the window. */
    std::function<void()> onFollowingChanged;

    juce::Button& getTapButton() noexcept       { return *tapButton; }
    juce::Button& getListenButton() noexcept    { return *listenButton; }
    juce::Button& getLinkButton() noexcept      { return *linkButton; }
    juce::Label& getBpmLabel() noexcept         { return *bpmLabel; }

private:
    void tempoChosen (float bpm);

    MetronomeController& controller;
    MetronomeProcessor& engine;

    std::unique_ptr<juce::GroupComponent> bpmGroup;
    std::unique_ptr<juce::Slider> bpmSlider;
    std::unique_ptr<juce::Slider> bpmStepper;
    std::unique_ptr<juce::TextButton> tapButton;
    std::unique_ptr<juce::Label> bpmLabel;
    std::unique_ptr<juce::ToggleButton> listenButton;
    std::unique_ptr<juce::ComboBox> tempoMarkingCombo;
    std::unique_ptr<juce::ToggleButton> syncButton;
    std::unique_ptr<juce::ToggleButton> linkButton;
    std::unique_ptr<juce::Label> linkPeersLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoSection)
};
