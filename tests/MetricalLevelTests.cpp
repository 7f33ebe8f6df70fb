#include "DrumMachine.h"
#include "engine/TempoDetector.h"

#include <gtest/gtest.h>
#include <algorithm>

// Which metrical level LISTEN reports: music is periodic at its beat, at half
// and twice it, and at its bars, and only the beat is the tempo.

namespace
{
    /** The detector's estimate after every 50 ms of the input, fed in blocks of 512. */
    std::vector<float> estimates (const std::vector<float>& input, double rate)
    {
        TempoDetector detector (rate);
        std::vector<float> out;
        const auto perReport = (size_t) (0.05 * rate);

        for (size_t position = 0; position + perReport <= input.size(); position += perReport)
        {
            for (size_t done = 0; done < perReport; done += 512)
                detector.process (input.data() + position + done, (int) std::min<size_t> (512, perReport - done));

            out.push_back (detector.getEstimate());
        }

        return out;
    }

    float finalEstimate (const std::vector<float>& input, double rate)
    {
        return estimates (input, rate).back();
    }
}

TEST (MetricalLevel, FastRockIsNotReadAtHalfSpeed)
{
    // Kick and snare alternate on the beats: every beat is as strong as the one before.
    for (const double bpm : { 140.0, 174.0, 200.0, 220.0 })
        EXPECT_NEAR (finalEstimate (DrumMachine::play (DrumMachine::rock, 44100, bpm, 15), 44100), bpm, bpm * 0.01) << bpm;
}

TEST (MetricalLevel, SlowBalladIsNotReadAtDoubleSpeed)
{
    // Soft eighth-note hats between beats that carry the kick and the snare.
    for (const double bpm : { 56.0, 60.0, 64.0, 76.0 })
        EXPECT_NEAR (finalEstimate (DrumMachine::play (DrumMachine::ballad, 48000, bpm, 20), 48000), bpm, bpm * 0.01) << bpm;
}

TEST (MetricalLevel, CompoundTimeIsReadInItsDottedBeat)
{
    // Six eighths to the bar, felt in two: neither the eighths nor the quarters are the beat.
    for (const double bpm : { 56.0, 66.0, 80.0 })
        EXPECT_NEAR (finalEstimate (DrumMachine::play (DrumMachine::sixEight, 44100, bpm, 20), 44100), bpm, bpm * 0.01) << bpm;
}

TEST (MetricalLevel, SyncopatedGroovesKeepTheirQuarterBeat)
{
    // Kicks three sixteenths apart are periodic at 4:3 of the beat; sixteenth hats
    // at four times it; a half-time snare at half of it. The beat is still the quarter.
    using namespace DrumMachine;
    const Pattern tresillo { "X..X..X...X.X...", "....X.......X...", "x.x.x.x.x.x.x.x.", 4 };
    const Pattern funk { "X..x..X...X..x..", "....X..x.x..X...", "xxxxxxxxxxxxxxxx", 4 };
    const Pattern halfTime { "X.....X...X.....", "........X.......", "x.x.x.x.x.x.x.x.", 4 };

    for (const auto& [name, pattern, bpm] : { std::tuple { "tresillo", tresillo, 120.0 }, std::tuple { "funk", funk, 96.0 },
                                              std::tuple { "funk", funk, 112.0 }, std::tuple { "half time", halfTime, 140.0 } })
        EXPECT_NEAR (finalEstimate (play (pattern, 44100, bpm, 20), 44100), bpm, bpm * 0.01) << name << " at " << bpm;
}

TEST (MetricalLevel, GroovesWrittenInEighthsAreReadAtTheirWrittenBeat)
{
    // The same backbeat under eighth-note hats is a slow soul groove at 64 and a
    // two-step at 174: each is periodic at half and twice its beat as well, and
    // only the notes to a beat say which is written.
    using namespace DrumMachine;
    const Pattern soul { "X.....x...X.....", "....X.......X...", "X.x.X.x.X.x.X.x.", 4 };
    const Pattern twoStep { "X.........X.....", "....X.......X...", "X.X.X.X.X.X.X.X.", 4 };

    for (const auto& [name, pattern, bpm] : { std::tuple { "soul", soul, 64.0 }, std::tuple { "soul", soul, 70.0 },
                                              std::tuple { "two-step", twoStep, 166.0 }, std::tuple { "two-step", twoStep, 174.0 } })
        EXPECT_NEAR (finalEstimate (play (pattern, 48000, bpm, 20), 48000), bpm, bpm * 0.01) << name << " at " << bpm;
}

TEST (MetricalLevel, ALockedBeatHoldsThroughAPassageOfEvenEighths)
{
    // Two seconds of hats alone on every eighth is periodic at twice the tempo,
    // with nothing to tell eighths from beats: not enough to leave the beat.
    using namespace DrumMachine;
    const Pattern hatsOnly { "........", "........", "xxxxxxxx", 2 };
    const auto input = concatenate (concatenate (play (rock, 48000, 120, 10), play (hatsOnly, 48000, 120, 2)),
                                    play (rock, 48000, 120, 6));
    const auto heard = estimates (input, 48000);

    for (size_t report = 40; report < heard.size(); ++report)
        ASSERT_NEAR (heard[report], 120.0f, 1.2f) << "at " << (double) report * 0.05 << " s";
}

TEST (MetricalLevel, ASettledBeatHoldsThroughAPassageOfAnotherTexture)
{
    // After ten seconds of a groove, a long passage whose texture alone would be
    // read at another level of the same beat, then the groove again: the verse's
    // hats alone on every eighth, and a half-time bridge with the bass drum on one
    // and the snare on three over quarter-note hats.
    using namespace DrumMachine;
    const Pattern hatsOnly { "........", "........", "xxxxxxxx", 2 };
    const Pattern halfTimeBridge { "X.......X.......", "........X.......", "x...x...x...x...", 4 };

    for (const auto& [name, passage] : { std::pair { "eighth-note hats", hatsOnly }, std::pair { "half-time bridge", halfTimeBridge } })
    {
        const auto input = concatenate (concatenate (play (ballad, 48000, 100, 10), play (passage, 48000, 100, 6)),
                                        play (ballad, 48000, 100, 6));
        const auto heard = estimates (input, 48000);

        for (size_t report = 60; report < heard.size(); ++report)
            ASSERT_NEAR (heard[report], 100.0f, 1.0f) << name << ", at " << (double) report * 0.05 << " s";
    }
}

TEST (MetricalLevel, ANewTempoIsFollowedWithinFourSeconds)
{
    using namespace DrumMachine;

    for (const auto& [from, to] : { std::pair { 100.0, 130.0 }, std::pair { 140.0, 105.0 }, std::pair { 90.0, 120.0 } })
    {
        const auto input = concatenate (play (rock, 44100, from, 12), play (rock, 44100, to, 12));
        const auto heard = estimates (input, 44100);
        const auto changeReport = (size_t) (12.0 / 0.05);

        EXPECT_NEAR (heard[changeReport - 1], from, from * 0.01);

        auto followedAt = heard.size();
        for (auto report = heard.size(); report-- > changeReport;)
            if (std::abs (heard[report] - to) <= to * 0.04)
                followedAt = report;
            else
                break;

        EXPECT_LE ((double) (followedAt - changeReport) * 0.05, 4.0) << from << " to " << to;
        EXPECT_NEAR (heard.back(), to, to * 0.01);
    }
}

TEST (MetricalLevel, TheBeatIsPlacedWhereTheMusicPlaysIt)
{
    // Beats at 0.237 s + k * 0.5 s: the detector's latest beat lies on that grid, within 10 ms.
    const double rate = 48000, firstBeat = 0.237, period = 0.5;
    TempoDetector detector (rate);
    const auto input = DrumMachine::play (DrumMachine::rock, rate, 120, 12, -6.0f, firstBeat);

    for (size_t position = 0; position < input.size(); position += 480)
    {
        detector.process (input.data() + position, (int) std::min<size_t> (480, input.size() - position));

        if ((double) position > 4.0 * rate)
        {
            ASSERT_GT (detector.getBeatPeriod(), 0.0);
            EXPECT_NEAR (detector.getBeatPeriod(), period * rate, 0.005 * period * rate);

            const auto beatsIn = (detector.getLastBeat() / rate - firstBeat) / period;
            EXPECT_NEAR ((beatsIn - std::round (beatsIn)) * period, 0.0, 0.010) << "at " << (double) position / rate << " s";
            EXPECT_LE (detector.getLastBeat(), (double) detector.getSamplesProcessed());
        }
    }
}

TEST (MetricalLevel, TheEvidenceOfferedForFittingIsWhatTheBeatIsChosenOn)
{
    // The weights are fitted offline on getCandidateEvidence(): the candidate it
    // scores highest must be the beat the detector reports, or the fit would
    // tune something other than what LISTEN weighs.
    using namespace DrumMachine;

    for (const auto& [pattern, bpm] : { std::pair { rock, 140.0 }, std::pair { ballad, 64.0 }, std::pair { sixEight, 66.0 } })
    {
        TempoDetector detector (44100);
        const auto input = play (pattern, 44100, bpm, 15);
        detector.process (input.data(), (int) input.size());

        const auto evidence = detector.getCandidateEvidence();
        ASSERT_FALSE (evidence.empty()) << bpm;

        const auto best = std::max_element (evidence.begin(), evidence.end(),
                                            [] (const LevelEvidence& a, const LevelEvidence& b) { return a.score() < b.score(); });
        EXPECT_NEAR (best->bpm, bpm, bpm * 0.01);
        EXPECT_NEAR (detector.getEstimate(), best->bpm, best->bpm * 0.01);
    }
}
