#include "engine/HostPlayheadTimeline.h"

#include <gtest/gtest.h>

// A plug-in host's playhead read as the timeline the clicks fall on: its quarter notes
// counted in its meter's beats, its bars, and its jumps (loops, relocations, starts) told
// apart from a playhead that simply moved on.

namespace
{
    using PositionInfo = juce::AudioPlayHead::PositionInfo;
    constexpr double rate = 48000.0;

    PositionInfo hostAt (double ppq, double bpm, int numerator = 4, int denominator = 4, bool playing = true)
    {
        PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info.setIsPlaying (playing);
        return info;
    }

    /** The position the engine is told for a block of n samples after the host said this. */
    std::optional<TimelinePosition> tell (HostPlayheadTimeline& timeline, const juce::Optional<PositionInfo>& info, int n)
    {
        timeline.read (info);
        return timeline.positionAtBlockStart (n);
    }
}

TEST (HostPlayheadTimeline, TheHostsQuarterNotesAreCountedInItsMetersBeats)
{
    auto info = hostAt (10.0, 90.0, 6, 8);
    info.setPpqPositionOfLastBarStart (9.0);
    const auto position = HostPlayheadTimeline::toTimeline (info, rate);

    ASSERT_TRUE (position.has_value());
    EXPECT_DOUBLE_EQ (position->beatAtStart, 20.0);         // eighths
    EXPECT_DOUBLE_EQ (position->tempo, 180.0);              // eighths a minute
    EXPECT_DOUBLE_EQ (position->beatsPerSample, 180.0 / 60.0 / rate);
    EXPECT_DOUBLE_EQ (position->barStartBeat, 18.0);
    EXPECT_EQ (position->beatsPerBar, 6);
    EXPECT_EQ (position->beatValue, 8);
    EXPECT_TRUE (position->playing);
    EXPECT_FALSE (position->tempoIsOwn);

    // Half notes: the beat is two quarters.
    const auto cut = HostPlayheadTimeline::toTimeline (hostAt (10.0, 120.0, 2, 2), rate);
    EXPECT_DOUBLE_EQ (cut->beatAtStart, 5.0);
    EXPECT_DOUBLE_EQ (cut->tempo, 60.0);
    EXPECT_DOUBLE_EQ (cut->barStartBeat, 0.0);             // no bar start said: bars from beat 0
}

TEST (HostPlayheadTimeline, AHostThatDoesNotSayItsBeatOrTempoLeavesTheOwnClock)
{
    PositionInfo noBeat;
    noBeat.setBpm (120.0);
    noBeat.setIsPlaying (true);
    EXPECT_FALSE (HostPlayheadTimeline::toTimeline (noBeat, rate).has_value());

    PositionInfo noTempo;
    noTempo.setPpqPosition (3.0);
    EXPECT_FALSE (HostPlayheadTimeline::toTimeline (noTempo, rate).has_value());

    for (const auto bad : { 0.0, -120.0, std::nan (""), HUGE_VAL })
        EXPECT_FALSE (HostPlayheadTimeline::toTimeline (hostAt (1.0, bad), rate).has_value()) << bad;

    EXPECT_FALSE (HostPlayheadTimeline::toTimeline (hostAt (std::nan (""), 120.0), rate).has_value());

    // A meter that makes no sense is left out, the beat counted in quarters.
    const auto oddMeter = HostPlayheadTimeline::toTimeline (hostAt (4.0, 120.0, 0, 4), rate);
    ASSERT_TRUE (oddMeter.has_value());
    EXPECT_EQ (oddMeter->beatsPerBar, 0);
    EXPECT_DOUBLE_EQ (oddMeter->beatAtStart, 4.0);

    HostPlayheadTimeline timeline;
    timeline.setSampleRate (rate);
    EXPECT_FALSE (tell (timeline, {}, 256).has_value());        // no playhead at all
    EXPECT_FALSE (tell (timeline, noBeat, 256).has_value());
}

TEST (HostPlayheadTimeline, AJumpIsARelocationAndAPlayheadMovingOnIsNot)
{
    HostPlayheadTimeline timeline;
    timeline.setSampleRate (rate);
    const auto quartersPerSample = 120.0 / 60.0 / rate;

    // Started: a relocation, the run begins afresh.
    auto p = tell (timeline, hostAt (0.0, 120.0), 300);
    ASSERT_TRUE (p.has_value());
    EXPECT_TRUE (p->relocated);

    // Moving on, whatever the block's length.
    double ppq = 300 * quartersPerSample;

    for (const auto n : { 1, 17, 512, 4096, 3 })
    {
        p = tell (timeline, hostAt (ppq, 120.0), n);
        EXPECT_FALSE (p->relocated) << n;
        ppq += n * quartersPerSample;
    }

    // A tempo changed at a block's start moves the beat on at the new tempo from there.
    p = tell (timeline, hostAt (ppq, 150.0), 1000);
    EXPECT_FALSE (p->relocated);
    ppq += 1000 * 150.0 / 60.0 / rate;
    EXPECT_FALSE (tell (timeline, hostAt (ppq, 150.0), 64)->relocated);
    ppq += 64 * 150.0 / 60.0 / rate;

    // A loop's jump back, and a relocation forward by a little more than two samples.
    EXPECT_TRUE (tell (timeline, hostAt (8.0, 150.0), 64)->relocated);
    ppq = 8.0 + 64 * 150.0 / 60.0 / rate;
    EXPECT_TRUE (tell (timeline, hostAt (ppq + 3 * 150.0 / 60.0 / rate, 150.0), 64)->relocated);

    // Stopped: never relocated; started again where it stopped: relocated, a run begins.
    EXPECT_FALSE (tell (timeline, hostAt (5.0, 150.0, 4, 4, false), 64)->relocated);
    EXPECT_FALSE (tell (timeline, hostAt (5.0, 150.0, 4, 4, false), 64)->playing);
    EXPECT_TRUE (tell (timeline, hostAt (5.0, 150.0), 64)->relocated);

    // A meter of another beat value counts other beats: the run begins again.
    const auto eighths = tell (timeline, hostAt (5.0 + 64 * 150.0 / 60.0 / rate, 150.0, 6, 8), 64);
    EXPECT_TRUE (eighths->relocated);
}

TEST (HostPlayheadTimeline, AHostSilentBetweenItsMessagesIsFollowedAsGoingOn)
{
    // Some LV2 hosts say where they stand only when that changes: the playhead goes on.
    HostPlayheadTimeline timeline;
    timeline.setSampleRate (rate);
    const auto beatsPerSample = 100.0 / 60.0 / rate;

    ASSERT_TRUE (tell (timeline, hostAt (2.0, 100.0), 500).has_value());

    auto carried = tell (timeline, {}, 300);
    ASSERT_TRUE (carried.has_value());
    EXPECT_DOUBLE_EQ (carried->beatAtStart, 2.0 + 500 * beatsPerSample);
    EXPECT_FALSE (carried->relocated);
    EXPECT_TRUE (carried->playing);

    carried = tell (timeline, {}, 100);
    EXPECT_NEAR (carried->beatAtStart, 2.0 + 800 * beatsPerSample, 1.0e-12);

    // Its next message where the playhead has got to is no jump.
    EXPECT_FALSE (tell (timeline, hostAt (2.0 + 900 * beatsPerSample, 100.0), 100)->relocated);

    // Stopped, nothing is carried on: the own clock plays where the host says nothing.
    tell (timeline, hostAt (3.0, 100.0, 4, 4, false), 100);
    EXPECT_FALSE (tell (timeline, {}, 100).has_value());
}
