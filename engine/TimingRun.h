#pragma once

#include "TimingAnalysis.h"

#include <juce_events/juce_events.h>
#include <utility>

class MetronomeProcessor;

/**
    TIMING on the message thread: takes what the audio thread heard and planned,
    twenty times a second while TIMING is on whether or not anything shows it,
    into a TimingAnalysis that begins afresh at every START, with the round trip
    of the device in use.
*/
class TimingRun : private juce::Timer
{
public:
    explicit TimingRun (MetronomeProcessor&);
    ~TimingRun() override;

    /** Takes in what the FIFOs hold now (the timer does it too). */
    void update();

    const TimingAnalysis& getAnalysis() const noexcept  { return analysis; }

    /** Whether anything new came in since the last call. */
    bool takeChanged() noexcept     { return std::exchange (changed, false); }

private:
    void timerCallback() override   { update(); }

    MetronomeProcessor& engine;
    TimingAnalysis analysis;
    bool wasRunning = false;
    bool changed = false;
};
