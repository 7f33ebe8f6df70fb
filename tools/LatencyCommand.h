#pragma once

#include <juce_core/juce_core.h>

/**
    "tocksley-cli latency": measures the round trip of the default audio device
    (JACK's, where a server runs) with its first output connected to its first
    input, and prints round_trip_samples,round_trip_ms; or, when nothing came
    back or the measurements disagree, one line saying so.
*/
class LatencyCommand
{
public:
    /** Runs the command on the arguments after "latency". Returns the exit code:
        0 with a round trip, 1 without one, 2 for bad arguments. */
    static int run (const juce::StringArray& arguments);

    static constexpr const char* usage = "tocksley-cli latency [--wait-seconds S]";
};
