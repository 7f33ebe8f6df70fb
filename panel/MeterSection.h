#pragma once

#include "engine/MetronomeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Time Signature" frame of the first tab: beats per bar over the beat's
    note value, read as a time signature such as 4 / 4, ACCENT beside them, and
    the subdivision below.
*/
class MeterSection : public juce::Component
{
public:
    explicit MeterSection (MetronomeProcessor& engine);
    ~MeterSection() override;

    void resized() override;

    /** Shows the engine's meter, subdivision and accent. */
    void showEngine();

    /** Shows whether the downbeat is accented, which the Practice page's beat 1 also sets. */
    void showAccent();

    juce::Button& getAccentButton() noexcept    { return *accentButton; }

private:
    MetronomeProcessor& engine;

    std::unique_ptr<juce::GroupComponent> timeSignatureGroup;
    std::unique_ptr<juce::ComboBox> beatsPerBarCombo;
    std::unique_ptr<juce::Label> slashLabel;
    std::unique_ptr<juce::ComboBox> beatValueCombo;
    std::unique_ptr<juce::ToggleButton> accentButton;
    std::unique_ptr<juce::Label> subdivisionLabel;
    std::unique_ptr<juce::ComboBox> subdivisionCombo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSection)
};
