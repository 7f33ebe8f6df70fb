#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The tempo as a large number, typed into after a double click; with the
    keyboard's focus on it, a digit typed opens it for typing with that digit,
    so that a tempo can be typed straight in.
*/
class TempoNumber : public juce::Label
{
public:
    TempoNumber();

    bool keyPressed (const juce::KeyPress&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoNumber)
};
