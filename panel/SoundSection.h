#pragma once

#include "engine/MetronomeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Sound" frame of the first tab: the sound pack, MUTE and the volume. */
class SoundSection : public juce::Component
{
public:
    explicit SoundSection (MetronomeProcessor& engine);
    ~SoundSection() override;

    void resized() override;

    /** Shows the engine's pack, volume and mute. */
    void showEngine();

    juce::Button& getMuteButton() noexcept      { return *muteButton; }

private:
    MetronomeProcessor& engine;

    std::unique_ptr<juce::GroupComponent> soundGroup;
    std::unique_ptr<juce::Label> soundPackLabel;
    std::unique_ptr<juce::ComboBox> soundCombo;
    std::unique_ptr<juce::ToggleButton> muteButton;
    std::unique_ptr<juce::Slider> volumeSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSection)
};
