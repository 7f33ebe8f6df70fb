#include "ClickMatching.h"
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

// Swing and the dotted beat, checked against the plain arithmetic of where their
// ticks fall, at several rates and block sizes; START from beat 1.

using namespace EngineTestHelpers;

namespace
{
    /** Engine settings with a practice of nothing but the given swing. */
    EngineSettings swung (double rate, float bpm, int beatValueIndex, int subdivisionIndex, float swing)
    {
        EngineSettings s { rate, bpm, 4, beatValueIndex, subdivisionIndex, 0, true, {} };
        s.practice.pattern = PracticeSettings::makeDefaultPattern (true);
        s.practice.swingPercent = swing;
        return s;
    }

    std::vector<int64_t> clickPositions (const std::vector<float>& output, double rate)
    {
        std::vector<int64_t> positions;
        for (const auto& click : ClickMatching::findScaled (output, ClickMatching::Samples (0, rate)))
            positions.push_back (click.position);
        return positions;
    }

    /** Where the ticks of a run fall: pairs of ticks, each pair two plain ticks long, the
        second of a pair at the swing's share of it; each on the last sample at or before. */
    std::vector<int64_t> swungReference (double rate, double bpm, double ticksPerBeat, double swing, int64_t length)
    {
        const auto plain = rate * 60.0 / (bpm * ticksPerBeat);
        std::vector<int64_t> ticks;

        for (int64_t k = 0;; ++k)
        {
            const auto exact = (long double) (k / 2) * 2.0L * plain + (k % 2 == 1 ? 2.0L * plain * swing / 100.0L : 0.0L);
            const auto sample = (int64_t) std::floor (exact + 1.0e-6L);

            if (sample >= length)
                return ticks;

            ticks.push_back (sample);
        }
    }
}

TEST (Swing, PairsOfEighthsAndSixteenthsFallAtTheSwingsShareAtEveryRateAndBlockSize)
{
    struct Case { int beatValueIndex, subdivisionIndex; double ticksPerBeat; };
    const Case cases[] = { { 1, 2, 2.0 }, { 1, 4, 4.0 }, { 2, 4, 2.0 }, { 0, 2, 4.0 }, { 0, 4, 8.0 } };

    juce::Random random (17);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
            for (const float swing : { 54.0f, 60.0f, 66.7f, 75.0f })
            {
                const auto bpm = 40.0f + random.nextFloat() * 160.0f;
                const auto settings = swung (rate, bpm, c.beatValueIndex, c.subdivisionIndex, swing);
                const auto length = (int) (rate * 4.0);
                const auto where = "rate " + std::to_string ((int) rate) + ", beat " + std::to_string (c.beatValueIndex)
                                 + ", subdivision " + std::to_string (c.subdivisionIndex) + ", swing " + std::to_string (swing);

                const auto expected = swungReference (rate, bpm, c.ticksPerBeat, swing, length - 32);
                std::vector<float> first;

                for (const int blockSize : { 1, 64, 4096, 0 })
                {
                    auto engine = makeEngine (settings, blockSize > 0 ? blockSize : 512);
                    const auto output = render (*engine, length, [&] { return blockSize > 0 ? blockSize : 1 + random.nextInt (3000); });

                    if (first.empty())
                    {
                        first = output;
                        auto heard = clickPositions (output, rate);
                        heard.resize (juce::jmin (heard.size(), expected.size()));
                        EXPECT_EQ (heard, expected) << where;
                    }
                    else
                    {
                        EXPECT_TRUE (output == first) << where << ", block " << blockSize;
                    }
                }
            }
}

TEST (Swing, LeavesOtherSubdivisionsAndTheCountInStraight)
{
    // Quarters, halves and triplets have no pairs to swing; neither has the count-in.
    for (const int subdivision : { 0, 1, 3 })
    {
        auto straight = makeEngine (swung (48000.0, 100.0f, 1, subdivision, 50.0f), 512);
        auto swinging = makeEngine (swung (48000.0, 100.0f, 1, subdivision, 66.7f), 512);
        EXPECT_TRUE (render (*straight, 96000, 512) == render (*swinging, 96000, 512)) << subdivision;
    }

    auto settings = swung (48000.0, 120.0f, 1, 2, 75.0f);
    settings.practice.countInBars = 1;
    auto engine = makeEngine (settings, 256);
    const auto clicks = clickPositions (render (*engine, 48000 * 3, 256), 48000.0);

    // The count-in's four beats evenly, then eighths at 75 %: 18000 and 6000 apart.
    ASSERT_GE (clicks.size(), 8u);
    EXPECT_EQ (std::vector<int64_t> (clicks.begin(), clicks.begin() + 8),
               (std::vector<int64_t> { 0, 24000, 48000, 72000, 96000, 114000, 120000, 138000 }));
}

//==============================================================================
TEST (DottedBeat, CompoundMetersCountDottedQuartersAndDivideThemAsTheSelectorSays)
{
    // 6/8 as two dotted quarters at 80: a dotted quarter is 36000 samples at 48 kHz.
    struct Case { int subdivisionIndex; double ticksPerBeat; };
    const Case cases[] = { { 0, 0.5 }, { 1, 1.0 }, { 2, 3.0 }, { 3, 2.0 }, { 4, 6.0 } };

    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            EngineSettings s { rate, 80.0f, 2, MetronomeSettings::dottedBeatIndex, c.subdivisionIndex, 0, true, {} };
            s.practice.pattern = PracticeSettings::makeDefaultPattern (true);
            auto engine = makeEngine (s, 333);
            EXPECT_TRUE (engine->isDottedBeat());
            EXPECT_FLOAT_EQ (engine->ticksPerBeat.load(), (float) c.ticksPerBeat);

            const auto output = render (*engine, (int) (rate * 4.5), 333);
            const auto clicks = ClickMatching::findScaled (output, ClickMatching::Samples (0, rate));
            const auto spacing = rate * 60.0 / (80.0 * c.ticksPerBeat);
            const auto ticksPerBar = juce::jmax (1, (int) (2 * c.ticksPerBeat));

            ASSERT_GE (clicks.size(), 3u);
            for (size_t k = 0; k < clicks.size(); ++k)
            {
                EXPECT_EQ (clicks[k].position, (int64_t) std::floor ((double) k * spacing + 1.0e-6)) << rate << ", " << c.subdivisionIndex << ", tick " << k;
                EXPECT_EQ (clicks[k].accent, (int) k % ticksPerBar == 0) << rate << ", " << c.subdivisionIndex << ", tick " << k;
            }
        }
}

TEST (DottedBeat, SwitchingToAndFromItKeepsTheSubdivisionsPlaceAndPlainBeatsAsTheyWere)
{
    MetronomeProcessor engine { juce::File() };
    engine.setParameter (MetronomeProcessor::subdivisionParameter, 2.0f);       // eighths: 2 a quarter
    engine.setParameter (MetronomeProcessor::beatValueParameter, 3.0f);         // a dotted beat: its eighths, 3
    EXPECT_EQ (engine.ticksPerBeat.load(), 3.0f);
    engine.setParameter (MetronomeProcessor::subdivisionParameter, 3.0f);       // duplets
    EXPECT_EQ (engine.ticksPerBeat.load(), 2.0f);
    engine.setParameter (MetronomeProcessor::beatValueParameter, 2.0f);         // an eighth: triplets of it
    EXPECT_FALSE (engine.isDottedBeat());
    EXPECT_EQ (engine.getBeatValue(), 8);
    EXPECT_EQ (engine.ticksPerBeat.load(), 1.5f);
    engine.setParameter (MetronomeProcessor::beatValueParameter, 1.0f);         // and between plain beats as ever
    EXPECT_EQ (engine.ticksPerBeat.load(), 3.0f);

    // Stored as the fourth value; an older preset's three read as they always did.
    engine.setParameter (MetronomeProcessor::beatValueParameter, 3.0f);
    engine.addPreset ("compound");
    EXPECT_EQ ((int) engine.presetAt (0).getProperty ("beatsValueIndex"), 3);
    engine.setParameter (MetronomeProcessor::beatValueParameter, 1.0f);
    engine.setCurrentProgram (0);
    EXPECT_TRUE (engine.isDottedBeat());
}

//==============================================================================
TEST (StartFromBeatOne, EveryStartBeginsANewBarAtItsFirstSample)
{
    for (const bool fromBeatOne : { false, true })
    {
        EngineSettings s { 48000.0, 120.0f, 4, 1, 1, 0, true, {} };
        s.practice.pattern = PracticeSettings::makeDefaultPattern (true);
        s.practice.startsFromBeatOne = fromBeatOne;
        auto engine = makeEngine (s, 480);

        // Two beats and a half, stopped, started again.
        render (*engine, 60000, 480);
        engine->setParameter (MetronomeProcessor::startParameter, 0.0f);
        engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
        const auto clicks = ClickMatching::findScaled (render (*engine, 48000, 480), ClickMatching::Samples (0, 48000.0));

        ASSERT_FALSE (clicks.empty());

        if (fromBeatOne)
        {
            EXPECT_EQ (clicks[0].position, 0);
            EXPECT_TRUE (clicks[0].accent);
        }
        else
        {
            // As ever: it resumes where it stopped, the third beat 12000 samples on.
            EXPECT_EQ (clicks[0].position, 12000);
            EXPECT_FALSE (clicks[0].accent);
        }
    }
}
