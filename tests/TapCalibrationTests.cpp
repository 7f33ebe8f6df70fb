#include "engine/TapCalibration.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    constexpr double rate = 48000.0;

    std::vector<juce::int64> clicks()
    {
        std::vector<juce::int64> out;
        for (int i = 0; i < TapCalibration::numClicks; ++i)
            out.push_back (24000 + i * 36000);
        return out;
    }

    /** Taps a fixed delay after each click, each off by the given jitter's pattern. */
    std::vector<HeardOnset> taps (double delayMs, double jitterMs, int count = TapCalibration::numClicks)
    {
        std::vector<HeardOnset> out;
        const auto c = clicks();

        for (int i = 0; i < count; ++i)
            out.push_back ({ c[(size_t) i] + (juce::int64) std::lround ((delayMs + jitterMs * std::sin (i * 2.1)) * rate / 1000.0), -12.0f });

        return out;
    }
}

TEST (TapCalibration, AcceptsSteadyTapsAndTakesTheirMedian)
{
    const auto result = TapCalibration::judge (clicks(), taps (42.0, 8.0), rate);
    EXPECT_TRUE (result.accepted) << result.words;
    EXPECT_EQ (result.taps, TapCalibration::numClicks);
    EXPECT_NEAR (result.roundTripMs, 42.0, 4.0);
    EXPECT_LE (result.deviationMs, 15.0);
    EXPECT_TRUE (result.words.contains ("Round trip")) << result.words;

    // A stray sound between the clicks, softer than the taps, changes nothing; a missed tap or two neither.
    auto withStray = taps (42.0, 0.0, TapCalibration::numClicks - 2);
    withStray.push_back ({ clicks()[3] + 12000, -30.0f });
    const auto again = TapCalibration::judge (clicks(), withStray, rate);
    EXPECT_TRUE (again.accepted) << again.words;
    EXPECT_EQ (again.roundTripSamples, (int) std::lround (42.0 * rate / 1000.0));
}

TEST (TapCalibration, RefusesInWordsWhatItCannotTrust)
{
    // Unsteady: the taps stray 40 ms about their middle.
    const auto unsteady = TapCalibration::judge (clicks(), taps (42.0, 40.0), rate);
    EXPECT_FALSE (unsteady.accepted);
    EXPECT_GT (unsteady.deviationMs, 15.0);
    EXPECT_TRUE (unsteady.words.contains ("not steady")) << unsteady.words;

    // Just steady enough, just not: the rule's edge is 15 ms.
    std::vector<HeardOnset> edge;
    for (int i = 0; i < TapCalibration::numClicks; ++i)
        edge.push_back ({ clicks()[(size_t) i] + (juce::int64) std::lround ((40.0 + (i % 2 == 0 ? 14.0 : -14.0)) * rate / 1000.0), -12.0f });
    EXPECT_TRUE (TapCalibration::judge (clicks(), edge, rate).accepted);
    for (auto& tap : edge)
        tap.sample += (tap.sample - clicks()[0]) % 36000 > (juce::int64) (40.0 * rate / 1000.0) ? 96 : -96;
    EXPECT_FALSE (TapCalibration::judge (clicks(), edge, rate).accepted);

    // Too few taps.
    const auto few = TapCalibration::judge (clicks(), taps (42.0, 2.0, 8), rate);
    EXPECT_FALSE (few.accepted);
    EXPECT_EQ (few.taps, 8);
    EXPECT_TRUE (few.words.contains ("Only 8")) << few.words;

    // Ahead of the clicks: no round trip is negative.
    const auto early = TapCalibration::judge (clicks(), taps (-30.0, 3.0), rate);
    EXPECT_FALSE (early.accepted);
    EXPECT_TRUE (early.words.contains ("before the clicks")) << early.words;

    EXPECT_FALSE (TapCalibration::judge ({}, {}, rate).accepted);
}

TEST (TapCalibration, FindsTapsInWhatTheInputHeard)
{
    // A player tapping a drum 35 ms (plus a little) after each click it plays, heard through a
    // loop of 1000 samples, with room noise; blocks as a device gives them.
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        TapCalibration calibration (sampleRate, 0.5);
        const auto loop = 1000;
        const auto playerMs = 35.0;
        juce::Random random (9);
        std::vector<float> input (512), output (512);
        juce::int64 position = 0;
        const auto& played = calibration.getClicks();

        while (! calibration.isFinished())
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto now = position + i;
                auto x = 0.001f * (random.nextFloat() * 2.0f - 1.0f);

                for (size_t k = 0; k < played.size(); ++k)
                {
                    const auto tap = played[k] + loop + (juce::int64) std::lround ((playerMs + 3.0 * std::sin ((double) k)) * sampleRate / 1000.0);
                    if (now >= tap && now < tap + 4000)
                        x += 0.4f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) (now - tap) / 500.0f);
                }

                input[(size_t) i] = x;
            }

            calibration.process (input.data(), output.data(), 512);
            position += 512;
        }

        const auto result = calibration.measure();
        ASSERT_TRUE (result.accepted) << result.words;
        EXPECT_EQ (result.taps, TapCalibration::numClicks);
        EXPECT_NEAR (result.roundTripSamples, loop + playerMs * sampleRate / 1000.0, 0.003 * sampleRate);
    }
}
