#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <vector>

/**
    Measures the round trip from the output back to the input, to the sample:
    with the output connected to the input (a cable, or a JACK connection), it
    plays a burst of noise several times and finds each in the input by
    cross-correlation.

    The round trip is accepted when every burst came back and the measurements
    agree within 1 ms; otherwise it says in words what went wrong.

    The constructor allocates; process() is for the audio thread and allocates
    nothing; measure() is for any other thread once isFinished().
*/
class LatencyProbe
{
public:
    struct Result
    {
        bool found = false;
        int roundTripSamples = 0;
        double roundTripMs = 0.0;
        juce::String problem;             // why there is no round trip, in words
        std::vector<int> measurements;    // one a burst; -1 for a burst that did not come back
    };

    /** A probe for the rate that starts playing after the given silence. */
    explicit LatencyProbe (double sampleRate, double silenceBeforeSeconds = 0.5);

    /** The audio callback: takes the next block of the input and writes the test signal into the output. */
    void process (const float* input, float* output, int numSamples) noexcept;

    bool isFinished() const noexcept        { return recorded.load() >= (int) heard.size(); }

    /** The round trip from what was recorded. */
    Result measure() const;

    /** The bursts as played, the recording as heard: for measuring a loop made elsewhere. */
    const std::vector<float>& getSignal() const noexcept    { return signal; }

    static constexpr int numBursts = 5;
    static constexpr double longestRoundTripSeconds = 0.5;
    static constexpr double agreementMs = 1.0;

private:
    int findBurst (int burst) const;

    double sampleRate;
    int burstLength = 0, burstSpacing = 0, firstBurst = 0;
    std::vector<float> burstSamples;    // one burst of noise
    std::vector<float> signal;          // what the output plays, bursts and silence
    std::vector<float> heard;           // the input over the same time
    std::atomic<int> recorded { 0 };
};
