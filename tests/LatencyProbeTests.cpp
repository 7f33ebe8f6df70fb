#include "engine/LatencyProbe.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
    /** Runs the probe in blocks through a loop of the given delay (samples that change
        after the given block, to mimic a device that drops some), at the given level, with noise. */
    LatencyProbe::Result measureLoop (int delay, float level, int blockSize, int changeAfterBlock = -1, int changedDelay = 0)
    {
        LatencyProbe probe (48000.0, 0.1);
        std::vector<float> line (1 << 18, 0.0f);
        std::vector<float> input ((size_t) blockSize), output ((size_t) blockSize);
        juce::Random random (2);
        juce::int64 position = 0;

        for (int block = 0; ! probe.isFinished(); ++block)
        {
            const auto now = block > changeAfterBlock && changeAfterBlock >= 0 ? changedDelay : delay;

            for (int i = 0; i < blockSize; ++i)
                input[(size_t) i] = level * line[(size_t) ((position + i - now) & (juce::int64) (line.size() - 1))]
                                    + 0.001f * (random.nextFloat() * 2.0f - 1.0f);

            probe.process (input.data(), output.data(), blockSize);

            for (int i = 0; i < blockSize; ++i)
                line[(size_t) ((position + i) & (juce::int64) (line.size() - 1))] = output[(size_t) i];

            position += blockSize;
        }

        return probe.measure();
    }
}

TEST (LatencyProbe, FindsTheRoundTripToTheSample)
{
    // A loop is at least a block long: a block in, a block out.
    for (const auto delay : { 1000, 1001, 2048 + 37, 23999 })
        for (const auto blockSize : { 64, 1000 })
        {
            const auto result = measureLoop (delay, 0.3f, blockSize);
            ASSERT_TRUE (result.found) << result.problem;
            EXPECT_EQ (result.roundTripSamples, delay) << "blocks of " << blockSize;
            EXPECT_NEAR (result.roundTripMs, delay / 48.0, 1.0e-9);
            EXPECT_EQ ((int) result.measurements.size(), LatencyProbe::numBursts);
        }
}

TEST (LatencyProbe, SaysInWordsWhenNothingComesBackOrTheMeasurementsDisagree)
{
    const auto silent = measureLoop (100, 0.0f, 512);
    EXPECT_FALSE (silent.found);
    EXPECT_TRUE (silent.problem.startsWith ("Nothing came back")) << silent.problem;

    // Half way through, the device loses 96 samples (2 ms).
    const auto unsteady = measureLoop (1000, 0.3f, 512, 150, 904);
    EXPECT_FALSE (unsteady.found);
    EXPECT_TRUE (unsteady.problem.contains ("disagree by 2.0 ms")) << unsteady.problem;

    // Within a millisecond, the median stands.
    const auto steady = measureLoop (1000, 0.3f, 512, 150, 1030);
    ASSERT_TRUE (steady.found) << steady.problem;
    EXPECT_TRUE (steady.roundTripSamples == 1000 || steady.roundTripSamples == 1030);

    // A quiet loop (-30 dB) still comes back.
    EXPECT_TRUE (measureLoop (500, 0.03f, 512).found);
}
