/*
 * Plays a click track and records the input against it, then judges the taps heard. The
 * constructor places 16 clicks at 80 bpm after the given silence, synthesises each as a decaying
 * 1500 Hz burst in signal and sizes heard to match. process, on the audio thread, plays and
 * records block by block, publishing progress in recorded; measure finds onsets in what was
 * recorded and hands them with the click positions to judge.
 */
#include "TapCalibration.h"
#include "OnsetDetector.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double clickSeconds = 0.012;
    constexpr double clickHz = 1500.0;
    constexpr float clickLevel = 0.5f;

    // Takes its vector by value so sorting leaves the caller's untouched; an even count averages
    // the middle two, e.g. {1, 3, 5, 7} gives 4. judge calls it only with at least leastTaps
    // values, so it is never empty.
    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }
}

// A rate of zero or below falls back to 48000 Hz. At 48000 Hz with 1 s of silence, clicks are
// 36000 samples apart, at 48000, 84000 up to 588000, and the buffers hold 624000 samples.
TapCalibration::TapCalibration (double rate, double silenceBeforeSeconds)
    : sampleRate (rate > 0.0 ? rate : 48000.0)
{
    const auto spacing = sampleRate * 60.0 / bpm;
    const auto first = std::llround (juce::jmax (0.0, silenceBeforeSeconds) * sampleRate);

    for (int i = 0; i < numClicks; ++i)
        clicks.push_back (first + std::llround (i * spacing));

    // A tap may come back up to three quarters of a beat after its click.
    const auto total = (size_t) (clicks.back() + std::llround (spacing));
    signal.assign (total, 0.0f);
    heard.assign (total, 0.0f);

    const auto length = (int) std::lround (clickSeconds * sampleRate);

    for (const auto start : clicks)
        for (int i = 0; i < length; ++i)
            signal[(size_t) start + (size_t) i] = clickLevel * (float) (std::exp (-5.0 * i / length)
                                                                        * std::sin (2.0 * juce::MathConstants<double>::pi * clickHz * i / sampleRate));
}

void TapCalibration::process (const float* input, float* output, int numSamples) noexcept
{
    const auto done = recorded.load (std::memory_order_relaxed);
    // Clamps the block to what is left of the recording, so once heard is full nothing more is
    // played or recorded.
    const auto count = juce::jlimit (0, numSamples, (int) heard.size() - done);

    if (output != nullptr)
    {
        // Zeroes the whole block first, so samples past the end of the recording are silent.
        std::fill (output, output + numSamples, 0.0f);
        std::copy (signal.begin() + done, signal.begin() + done + count, output);
    }

    if (input != nullptr)
        std::copy (input, input + count, heard.begin() + done);

    // The release store pairs with measure's acquire load, so the samples copied above are visible
    // there.
    recorded.store (done + count, std::memory_order_release);
}

TapCalibration::Result TapCalibration::measure() const
{
    OnsetDetector detector;
    detector.prepare (sampleRate);
    std::vector<HeardOnset> taps;
    HeardOnset onset;
    const auto available = (size_t) recorded.load (std::memory_order_acquire);

    // Silence after the recording, so that the last tap is decided too.
    const auto tail = (size_t) std::lround (0.3 * sampleRate);

    for (size_t i = 0; i < available + tail; ++i)
        if (detector.process (i < available ? heard[i] : 0.0f, onset))
            taps.push_back (onset);

    return judge (clicks, taps, sampleRate);
}

TapCalibration::Result TapCalibration::judge (const std::vector<juce::int64>& clicks, const std::vector<HeardOnset>& taps, double rate)
{
    Result result;

    // The beat spacing is taken from the first two clicks, so fewer than two leave nothing to
    // judge.
    if (clicks.size() < 2 || rate <= 0.0)
    {
        result.words = TRANS ("No clicks were played.");
        return result;
    }

    // Each click's tap lies from a quarter of a beat before it to three quarters after;
    // of several there, the loudest is the tap.
    const auto spacing = (double) (clicks[1] - clicks[0]);
    std::vector<double> offsets;

    for (const auto click : clicks)
    {
        const HeardOnset* loudest = nullptr;

        for (const auto& tap : taps)
        {
            const auto offset = (double) (tap.sample - click);

            // Strict comparison keeps the earlier of equally loud taps.
            if (offset >= -0.25 * spacing && offset < 0.75 * spacing && (loudest == nullptr || tap.levelDb > loudest->levelDb))
                loudest = &tap;
        }

        if (loudest != nullptr)
            offsets.push_back ((double) (loudest->sample - click));
    }

    result.taps = (int) offsets.size();
    const auto toMs = [rate] (double samples) { return samples * 1000.0 / rate; };

    if (result.taps < leastTaps)
    {
        result.words = TRANS ("Only") + " " + juce::String (result.taps) + " " + TRANS ("of the") + " " + juce::String ((int) clicks.size())
                       + " " + TRANS ("clicks had a tap (at least") + " " + juce::String (leastTaps)
                       + TRANS ("): tap once with each click, loud enough for the input to hear.");
        return result;
    }

    const auto middle = median (offsets);
    std::vector<double> deviations;

    for (const auto offset : offsets)
        deviations.push_back (std::abs (offset - middle));

    // Offsets 960, 1008 and 1056 samples give a middle of 1008 and deviations 48, 0 and 48, whose
    // median of 48 is 1 ms at 48000 Hz.
    result.deviationMs = toMs (median (deviations));
    result.roundTripSamples = (int) std::lround (middle);
    result.roundTripMs = toMs (middle);

    if (result.deviationMs > steadyWithinMs)
    {
        result.words = TRANS ("The taps were not steady enough: they strayed") + " " + juce::String (result.deviationMs, 1) + " ms "
                       + TRANS ("from their middle (at most") + " " + juce::String (steadyWithinMs, 0)
                       + " ms). " + TRANS ("Try again, tapping with each click as you hear it.");
        return result;
    }

    // A negative middle means the taps came ahead of the clicks, which no round trip explains.
    if (middle < 0.0)
    {
        result.words = TRANS ("The taps came") + " " + juce::String (-result.roundTripMs, 1) + " ms "
                       + TRANS ("before the clicks: tap with each click as you hear it, not ahead of it.");
        return result;
    }

    result.accepted = true;
    result.words = TRANS ("Round trip") + " " + juce::String (result.roundTripSamples) + " " + TRANS ("samples") + " ("
                   + juce::String (result.roundTripMs, 1) + " ms), " + TRANS ("from") + " " + juce::String (result.taps) + " "
                   + TRANS ("taps") + ".";
    return result;
}
