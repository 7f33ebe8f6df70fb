/*
 * Builds a fixed test signal and a recording buffer of the same length, then measures the round
 * trip from them. The constructor places five copies of one faded noise burst after a lead-in
 * silence. process() plays that signal and records the input block by block on the audio thread,
 * publishing its progress through the atomic count. Once the recording is full, measure()
 * cross-correlates each burst against what was heard, and accepts only if every burst was found
 * and all agree, reporting the median lag.
 */
#include "LatencyProbe.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double burstSeconds = 0.05;
    constexpr float burstLevel = 0.25f;    // -12 dBFS

    // A burst came back where the correlation's peak stands this far over its spread.
    constexpr double peakOverSpread = 8.0;
}

// A rate of zero or below falls back to 48000 so that none of the sample counts derived from it
// are zero or negative.
LatencyProbe::LatencyProbe (double rate, double silenceBeforeSeconds)
    : sampleRate (rate > 0.0 ? rate : 48000.0)
{
    burstLength = (int) std::lround (burstSeconds * sampleRate);
    // At 48000 Hz a burst is 2400 samples and bursts are 28800 apart, so each burst's echo, up to
    // half a second late, ends before the next burst starts.
    burstSpacing = (int) std::lround ((longestRoundTripSeconds + 2.0 * burstSeconds) * sampleRate);
    firstBurst = (int) std::lround (juce::jmax (0.0, silenceBeforeSeconds) * sampleRate);

    // The same noise every time, faded in and out so that its edges are no clicks.
    juce::Random random (0x7ac51e);
    burstSamples.resize ((size_t) burstLength);

    for (int i = 0; i < burstLength; ++i)
    {
        // The fade ramps over 2 ms at each end: at 48000 Hz that is 96 samples, so sample 48 is at
        // half level and the middle samples are at full level.
        const auto fade = juce::jmin (1.0f, (float) juce::jmin (i, burstLength - 1 - i) / (0.002f * (float) sampleRate));
        burstSamples[(size_t) i] = burstLevel * fade * (random.nextFloat() * 2.0f - 1.0f);
    }

    // The last burst may come back as late as the longest round trip.
    const auto total = firstBurst + (numBursts - 1) * burstSpacing + burstLength + (int) std::lround (longestRoundTripSeconds * sampleRate) + 1;
    signal.assign ((size_t) total, 0.0f);
    heard.assign ((size_t) total, 0.0f);

    for (int b = 0; b < numBursts; ++b)
        std::copy (burstSamples.begin(), burstSamples.end(), signal.begin() + firstBurst + b * burstSpacing);
}

void LatencyProbe::process (const float* input, float* output, int numSamples) noexcept
{
    const auto start = recorded.load (std::memory_order_relaxed);
    // Clamps the block to the room left in the recording, so once it is full nothing more is
    // stored or played.
    const auto count = juce::jlimit (0, numSamples, (int) heard.size() - start);

    for (int i = 0; i < count; ++i)
    {
        heard[(size_t) (start + i)] = input != nullptr ? input[i] : 0.0f;

        if (output != nullptr)
            output[i] = signal[(size_t) (start + i)];
    }

    // Whatever the signal does not fill, including every block after the end, is written as
    // silence.
    if (output != nullptr)
        std::fill (output + count, output + numSamples, 0.0f);

    // The release store lets a reader that sees the new count also see the samples stored before
    // it.
    recorded.store (start + count, std::memory_order_release);
}

int LatencyProbe::findBurst (int burst) const
{
    const auto played = firstBurst + burst * burstSpacing;
    const auto longest = (int) std::lround (longestRoundTripSeconds * sampleRate);
    std::vector<double> correlation ((size_t) longest + 1, 0.0);

    for (int lag = 0; lag <= longest; ++lag)
    {
        const auto* in = heard.data() + played + lag;
        const auto available = juce::jmin (burstLength, (int) heard.size() - played - lag);
        double sum = 0.0;

        for (int i = 0; i < available; ++i)
            sum += (double) burstSamples[(size_t) i] * in[i];

        correlation[(size_t) lag] = sum;
    }

    const auto peak = std::max_element (correlation.begin(), correlation.end(),
                                        [] (double a, double b) { return std::abs (a) < std::abs (b); });
    double spread = 0.0;
    for (const auto c : correlation)
        spread += c * c;
    spread = std::sqrt (spread / (double) correlation.size());

    // Spread is the RMS of all lags, the peak included. The negated comparison also rejects a NaN,
    // and a negative peak means the burst came back inverted, which counts as missing.
    if (! (std::abs (*peak) > peakOverSpread * spread) || *peak <= 0.0)
        return -1;

    // The index of the peak is the lag, in samples, at which the burst came back.
    return (int) (peak - correlation.begin());
}

LatencyProbe::Result LatencyProbe::measure() const
{
    Result result;

    for (int b = 0; b < numBursts; ++b)
        result.measurements.push_back (findBurst (b));

    const auto missing = (int) std::count (result.measurements.begin(), result.measurements.end(), -1);

    if (missing == numBursts)
    {
        result.problem = TRANS ("Nothing came back: connect the output to the input (a cable, or on JACK Tocksley:out_1 to Tocksley:in_1) and measure again.");
        return result;
    }

    if (missing > 0)
    {
        result.problem = TRANS ("Only some of the test signals came back") + " (" + juce::String (numBursts - missing) + " / "
                         + juce::String (numBursts) + "): " + TRANS ("the connection is unsteady or the input too noisy.");
        return result;
    }

    const auto [least, most] = std::minmax_element (result.measurements.begin(), result.measurements.end());
    // For example, 480 and 540 samples at 48000 Hz disagree by 1.25 ms, which is over the 1 ms
    // allowed.
    const auto disagreementMs = (double) (*most - *least) * 1000.0 / sampleRate;

    if (disagreementMs > agreementMs)
    {
        result.problem = TRANS ("The measurements disagree by") + " " + juce::String (disagreementMs, 1) + " ms ("
                         + juce::String (*least) + " " + TRANS ("to") + " " + juce::String (*most) + " "
                         + TRANS ("samples") + "): " + TRANS ("the device drops or adds samples; measure again.");
        return result;
    }

    auto sorted = result.measurements;
    std::sort (sorted.begin(), sorted.end());
    result.found = true;
    // The median of the five; at 48000 Hz a median of 480 samples gives 10 ms.
    result.roundTripSamples = sorted[sorted.size() / 2];
    result.roundTripMs = result.roundTripSamples * 1000.0 / sampleRate;
    return result;
}
