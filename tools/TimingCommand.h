#pragma once

#include <juce_core/juce_core.h>

/**
    "tocksley-cli timing": analyses a take recorded while the click played, the
    click being the one render plays with the same flags, started with the
    take's first sample. The take's first channel is played into the engine's
    input with TIMING on, as a device would, and what the Timing page would
    show is printed: one line per note heard,

        time_s,bar,beat,tick,offset_ms

    then the figures, on lines that begin with "#".
*/
class TimingCommand
{
public:
    /** Runs the command on the arguments after "timing". Returns the exit code:
        0 on success, 2 for bad arguments or a take that cannot be read. */
    static int run (const juce::StringArray& arguments);

    static constexpr const char* usage = "tocksley-cli timing --in TAKE.wav [render's flags] [--latency-ms L]";
};
