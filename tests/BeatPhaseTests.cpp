#include "DrumMachine.h"
#include "engine/TempoDetector.h"

#include <gtest/gtest.h>
#include <cmath>

// Where LISTEN puts the beat when the loudest or densest onsets are not on it:
// chords comped on the off-beats over a walking bass, a swung ride, a shuffle.

namespace
{
    struct Reading
    {
        double seconds = 0.0;
        float bpm = 0.0f;
        double offset = 0.0;    // of the detector's latest beat from the music's grid, in beats (-0.5 to 0.5); NaN unpublished
    };

    /** The detector's reading every 50 ms of the input, fed in blocks of blockSize. */
    std::vector<Reading> readings (const std::vector<float>& input, double rate, double bpm, double firstBeat, int blockSize = 512)
    {
        TempoDetector detector (rate);
        std::vector<Reading> out;
        const auto perReport = (size_t) (0.05 * rate);
        const auto beat = 60.0 / bpm;
        size_t reported = 0;

        for (size_t position = 0; position < input.size(); position += (size_t) blockSize)
        {
            detector.process (input.data() + position, (int) std::min<size_t> ((size_t) blockSize, input.size() - position));

            for (; (reported + 1) * perReport <= position + (size_t) blockSize && (reported + 1) * perReport <= input.size(); ++reported)
            {
                Reading r { (double) (reported + 1) * 0.05, detector.getEstimate(), std::nan ("") };

                if (detector.getBeatPeriod() > 0.0)
                {
                    const auto beatsIn = (detector.getLastBeat() / rate - firstBeat) / beat;
                    r.offset = beatsIn - std::round (beatsIn);
                }

                out.push_back (r);
            }
        }

        return out;
    }

    /** The share of readings from `from` seconds on whose beat is published and within `tolerance` seconds of the music's. */
    double shareOnTheBeat (const std::vector<Reading>& heard, double bpm, double from, double tolerance = 0.025)
    {
        int on = 0, all = 0;

        for (const auto& r : heard)
        {
            if (r.seconds < from)
                continue;

            ++all;
            on += ! std::isnan (r.offset) && std::abs (r.offset) * 60.0 / bpm <= tolerance ? 1 : 0;
        }

        return all > 0 ? (double) on / all : 0.0;
    }

    using DrumMachine::Pattern;

    // Chords comped loud on every off-beat over a soft walking bass, and the hi-hat's
    // foot on two and four: the strongest onsets are half a beat off.
    const Pattern offBeatComping { "........", "........", "..x...x.", 2, "x.x.x.x.", ".X.X.X.X" };

    // A swung ride, its late eighth (two thirds of the way through beats two and four)
    // struck hardest, over a walking bass and the hi-hat's foot on two and four.
    const Pattern swungRide { "............", "...x.....x..", "x..x.Xx..x.X", 3, "x..x..x..x.." };

    // A shuffle: every beat's first and last triplet, the bass walking in them too.
    const Pattern shuffle { "X.....X.....", "...X.....X..", "x.xx.xx.xx.x", 3, "x.xx.xx.xx.x" };
}

TEST (BeatPhase, TheBeatIsOnTheBassNotOnTheCompedOffBeats)
{
    for (const double bpm : { 100.0, 124.0, 150.0 })
    {
        const auto heard = readings (DrumMachine::play (offBeatComping, 44100, bpm, 20, -6.0f, 0.237), 44100, bpm, 0.237);
        EXPECT_NEAR (heard.back().bpm, bpm, bpm * 0.01) << bpm;
        EXPECT_GE (shareOnTheBeat (heard, bpm, 6.0), 0.9) << bpm;
    }
}

TEST (BeatPhase, ASwungRidesLateEighthIsNotTheBeat)
{
    for (const double bpm : { 96.0, 132.0, 168.0 })
    {
        const auto heard = readings (DrumMachine::play (swungRide, 48000, bpm, 20, -6.0f, 0.31), 48000, bpm, 0.31);
        EXPECT_NEAR (heard.back().bpm, bpm, bpm * 0.01) << bpm;
        EXPECT_GE (shareOnTheBeat (heard, bpm, 6.0), 0.9) << bpm;
    }
}

TEST (BeatPhase, AShuffleIsReadAtItsBeatNeverAtFourThirdsOrTwice)
{
    // A shuffle is periodic at 4:3 of its beat (every other triplet eighth) and at
    // twice it: from the first lock on, neither may be reported.
    for (const double bpm : { 88.0, 104.0, 120.0, 144.0 })
    {
        const auto heard = readings (DrumMachine::play (shuffle, 44100, bpm, 25, -6.0f, 0.12), 44100, bpm, 0.12);
        EXPECT_NEAR (heard.back().bpm, bpm, bpm * 0.01) << bpm;

        for (const auto& r : heard)
        {
            if (r.seconds >= 5.0)
            {
                ASSERT_NEAR (r.bpm, bpm, bpm * 0.04) << bpm << " BPM at " << r.seconds << " s";
            }
        }

        EXPECT_GE (shareOnTheBeat (heard, bpm, 6.0), 0.9) << bpm;
    }
}

TEST (BeatPhase, APublishedBeatNeverSlidesAcrossTheBeat)
{
    // Eighth notes as loud on the off-beat as on the beat, with the bass on the beat:
    // wherever the beat is put, it stays there or moves in one step, never through
    // the points between, and it is not moved back and forth. The eighths are a
    // metrical level of the beat as well; read there, their own grid is the beat's.
    const Pattern evenEighths { "x.......", "....x...", "XXXXXXXX", 2, "x.x.x.x.", ".x.x.x.x" };

    for (const auto blockSize : { 256, 512, 1024 })
    {
        const auto music = DrumMachine::play (evenEighths, 48000, 110, 30, -6.0f, 0.05);
        const auto level = readings (music, 48000, 110, 0.05, blockSize).back().bpm > 165.0f ? 2.0 : 1.0;
        const auto bpm = 110.0 * level;
        const auto heard = readings (music, 48000, bpm, 0.05, blockSize);
        int moves = 0;
        double last = std::nan ("");

        for (const auto& r : heard)
        {
            if (std::isnan (r.offset))
                continue;

            // On the beat or on the off-beat, within 25 ms; never in between.
            const auto fromNearest = std::abs (r.offset) <= 0.25 ? std::abs (r.offset) : 0.5 - std::abs (r.offset);
            ASSERT_LE (fromNearest * 60.0 / bpm, 0.025) << "block " << blockSize << " at " << r.seconds << " s";

            const auto onBeat = std::abs (r.offset) <= 0.25 ? 0.0 : 0.5;

            if (! std::isnan (last) && onBeat != last)
                ++moves;

            last = onBeat;
        }

        EXPECT_FALSE (std::isnan (last)) << "block " << blockSize;
        EXPECT_LE (moves, 1) << "block " << blockSize;
        EXPECT_GE (shareOnTheBeat (heard, bpm, 8.0), 0.9) << "block " << blockSize;
    }
}

TEST (BeatPhase, ANewTempoIsFollowedWithinFourSecondsAtEveryBlockSize)
{
    using namespace DrumMachine;
    const Pattern pop { "X.......X.x.....", "....X.......X...", "x.x.x.x.x.x.x.x.", 4, "x..x..x.x..x..x.", "x...x...x...x..." };

    for (const auto& [from, to] : { std::pair { 97.0, 130.0 }, std::pair { 130.0, 97.0 }, std::pair { 87.0, 116.0 } })
    {
        const auto input = concatenate (play (pop, 48000, from, 13), play (pop, 48000, to, 13));

        for (const auto blockSize : { 256, 512, 1024 })
        {
            const auto heard = readings (input, 48000, to, 13.0, blockSize);
            auto followedAt = heard.back().seconds;

            for (auto r = heard.rbegin(); r != heard.rend() && std::abs (r->bpm - to) <= to * 0.04; ++r)
                followedAt = r->seconds;

            EXPECT_LE (followedAt - 13.0, 4.0) << from << " to " << to << ", block " << blockSize;
            EXPECT_NEAR (heard.back().bpm, to, to * 0.01) << from << " to " << to << ", block " << blockSize;
        }
    }
}
