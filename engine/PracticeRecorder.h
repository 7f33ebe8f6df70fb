#pragma once

#include "PracticeLog.h"

#include <juce_events/juce_events.h>
#include <functional>

class MetronomeProcessor;
class TimingRun;

/**
    Keeps the practice log: watches the clicks start and stop (twenty times a
    second), notes the tempo range of each run and what played it, and at STOP
    appends a line for a run of 30 s or more, with TIMING's figures when TIMING
    was on. A run still going when the program ends is logged then.

    Message thread.
*/
class PracticeRecorder : private juce::Timer
{
public:
    using Clock = std::function<juce::Time()>;

    PracticeRecorder (MetronomeProcessor&, TimingRun&, PracticeLog&, Clock = [] { return juce::Time::getCurrentTime(); });
    ~PracticeRecorder() override;

    /** Looks at the engine now (the timer does it too). */
    void update();

    /** Called after each line appended. */
    std::function<void()> onLogged;

private:
    void timerCallback() override   { update(); }
    void finishRun();
    juce::String whatPlays() const;

    MetronomeProcessor& engine;
    TimingRun& timing;
    PracticeLog& log;
    Clock clock;

    bool running = false, timingSeen = false;
    PracticeLog::Entry run;
};
