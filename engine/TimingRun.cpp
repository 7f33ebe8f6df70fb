#include "TimingRun.h"
#include "MetronomeProcessor.h"

TimingRun::TimingRun (MetronomeProcessor& processor)
    : engine (processor)
{
    startTimer (50);
}

TimingRun::~TimingRun()
{
    stopTimer();
}

void TimingRun::update()
{
    auto& listener = engine.getTimingListener();
    const auto running = engine.isRunning() && engine.isTimingOn();

    // A run is START to STOP: its notes are decided at STOP, and the next START begins afresh.
    if (running && ! wasRunning)
        analysis.start (listener.getSampleRate(), (double) engine.getRoundTripLatency());

    listener.read ([this] (const GridTick& tick) { analysis.addTick (tick); changed = true; },
                   [this] (const HeardOnset& onset) { analysis.addOnset (onset); changed = true; });

    if (wasRunning && ! running)
    {
        analysis.finish();
        changed = true;
    }

    wasRunning = running;
}
