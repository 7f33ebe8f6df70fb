#pragma once

#include "DeviceProbe.h"
#include "TimingEvents.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <vector>

/**
    Calibration by tapping, for a musician without a loopback cable: plays 16
    clicks and records the first input while the musician taps along on the
    instrument or the microphone. Each tap's offset from its click (the taps
    found as TIMING finds notes) is the round trip plus the musician's own
    habit; their median becomes the round trip, accepted only when the taps
    were steady (a median absolute deviation of at most 15 ms) and most clicks
    had one, else refused in words.

    The constructor allocates; process() is for the audio thread and allocates
    nothing; measure() is for any other thread once isFinished().
*/
class TapCalibration : public DeviceProbe
{
public:
    struct Result
    {
        bool accepted = false;
        int roundTripSamples = 0;
        double roundTripMs = 0.0;
        int taps = 0;               // clicks that had a tap
        double deviationMs = 0.0;   // the taps' median absolute deviation
        juce::String words;         // what came of it, for the musician
    };

    explicit TapCalibration (double sampleRate, double silenceBeforeSeconds = 1.0);

    void process (const float* input, float* output, int numSamples) noexcept override;
    bool isFinished() const noexcept override   { return recorded.load() >= (int) heard.size(); }

    /** Finds the taps in what was recorded and judges them. */
    Result measure() const;

    /** Judges taps (their onsets) against the clicks, both at the given rate: the rule itself. */
    static Result judge (const std::vector<juce::int64>& clicks, const std::vector<HeardOnset>& taps, double sampleRate);

    /** Where each click starts in what is played. */
    const std::vector<juce::int64>& getClicks() const noexcept  { return clicks; }

    static constexpr int numClicks = 16;
    static constexpr int leastTaps = 12;
    static constexpr double bpm = 80.0;
    static constexpr double steadyWithinMs = 15.0;

private:
    double sampleRate;
    std::vector<juce::int64> clicks;
    std::vector<float> signal, heard;
    std::atomic<int> recorded { 0 };
};
