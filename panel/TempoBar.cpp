/*
 * Turns the slider's wheel and arrow keys into onNudge calls of plus or minus 1 or 10 BPM, while
 * clicks and drags stay the slider's own. With no onNudge set, keys fall back to the slider and
 * the wheel does nothing.
 */
#include "TempoBar.h"

namespace
{
    /** How far a mouse wheel's notch reports that it moved. */
    constexpr float notch = 50.0f / 256.0f;
}

TempoBar::TempoBar()
    : juce::Slider ("new slider")
{
}

void TempoBar::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isEnabled() || onNudge == nullptr)
        return;

    // A smooth wheel reports a notch in many small moves: they add up to one.
    wheelTravel += std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;

    // A notched wheel nudges on every event. A smooth wheel nudges only once 50/256 has built up,
    // in either direction: four moves of 0.05 reach 0.2 and give one nudge, and the remainder is
    // dropped.
    if (! wheel.isSmooth || std::abs (wheelTravel) >= notch)
    {
        const auto step = e.mods.isShiftDown() ? 10.0f : 1.0f;
        // The sign follows the travel and is flipped for a reversed wheel. Only Shift decides the
        // size.
        onNudge ((wheel.isReversed ? -1.0f : 1.0f) * (wheelTravel > 0.0f ? step : -step));
        wheelTravel = 0.0f;
    }
}

bool TempoBar::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto step = key.getModifiers().isShiftDown() ? 10.0f : 1.0f;

    if (onNudge == nullptr)
        return juce::Slider::keyPressed (key);

    // Page Up and Down always move by 10, with or without Shift.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)      onNudge (step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey) onNudge (-step);
    else if (code == juce::KeyPress::pageUpKey)                                 onNudge (10.0f);
    else if (code == juce::KeyPress::pageDownKey)                               onNudge (-10.0f);
    else                                                                        return juce::Slider::keyPressed (key);

    return true;
}
