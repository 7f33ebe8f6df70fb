#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The tempo's long bar. Dragged or clicked, it sets a tempo within its range;
    a wheel notch or an arrow key moves the tempo playing by 1 BPM (with Shift,
    or Page Up and Down, by 10), whatever the tempo is, above the bar's range
    too: never by a jump to where the bar's thumb happens to stand.
*/
class TempoBar : public juce::Slider
{
public:
    TempoBar();

    /** Asked to move the tempo playing by so many BPM. */
    std::function<void (float deltaBpm)> onNudge;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    float wheelTravel = 0.0f;   // a smooth wheel's movement not yet a whole notch

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoBar)
};
