#pragma once

#include "engine/MetronomeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The bottom row of the first tab: the large number of the beat playing, and START. */
class TransportSection : public juce::Component
{
public:
    explicit TransportSection (MetronomeProcessor& engine);
    ~TransportSection() override;

    void resized() override;

    /** Shows the beat the clicks have reached and whether they run. */
    void showEngine();

    juce::Button& getStartButton() noexcept     { return *startButton; }

private:
    MetronomeProcessor& engine;

    std::unique_ptr<juce::Label> beatLabel;
    std::unique_ptr<juce::ToggleButton> startButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportSection)
};
