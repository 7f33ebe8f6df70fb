#include "app/TransportClock.h"
#include "app/TransportFollower.h"
#include "ClickMatching.h"
#include "engine/TimelineBeatClock.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

// Following a transport master cycle by cycle, and Tocksley's own transport
// timeline, against a master simulated here from its tempo map (as klick -T
// publishes it: whole ticks, 1920 a beat, counted from frame 0).

namespace
{
    constexpr double rate = 48000.0;

    /** A master's tempo map: sections of bars in a meter, at a tempo or along a ramp linear in the beat. */
    struct Section
    {
        int bars, beatsPerBar, beatType;
        double firstBpm, lastBpm;
    };

    class Master
    {
    public:
        explicit Master (std::vector<Section> map) : sections (std::move (map))
        {
            double start = 0.0;
            int beats = 0, bars = 0;

            for (const auto& s : sections)
            {
                starts.push_back (start);
                firstBeats.push_back (beats);
                firstBars.push_back (bars);
                start += timeOfBeat (s, s.bars * s.beatsPerBar);
                beats += s.bars * s.beatsPerBar;
                bars += s.bars;
            }

            end = start;
        }

        /** Exact sample of a beat of the map, counted over every section. */
        double sampleOfBeat (int beat) const
        {
            for (size_t i = sections.size(); i-- > 0;)
                if (beat >= firstBeats[i])
                    return starts[i] + timeOfBeat (sections[i], beat - firstBeats[i]);

            return 0.0;
        }

        bool isBarLine (int beat) const
        {
            for (size_t i = sections.size(); i-- > 0;)
                if (beat >= firstBeats[i])
                    return (beat - firstBeats[i]) % sections[i].beatsPerBar == 0;

            return false;
        }

        int numBeats() const     { return firstBeats.back() + sections.back().bars * sections.back().beatsPerBar; }
        double length() const    { return end; }

        /** What the master publishes at a frame. */
        TransportFollower::Reading readingAt (juce::uint32 frame, int numFrames, bool rolling, bool exactTicks = false) const
        {
            size_t i = 0;
            while (i + 1 < sections.size() && (double) frame >= starts[i + 1])
                ++i;

            const auto& s = sections[i];

            // klick publishes a section's very first frame as the bar after the last, its beat
            // counted on past that bar's end, in that bar's meter and tempo.
            if (i > 0 && (double) frame == starts[i])
            {
                auto slip = readingAt (frame - 1, numFrames, rolling, exactTicks);
                slip.frame = frame;
                slip.bar = firstBars[i] + 1;
                slip.beat = sections[i - 1].beatsPerBar + 1;
                slip.tick = 0.0;
                return slip;
            }

            const auto b = beatAtTime (s, (double) frame - starts[i]);
            const auto barInSection = (int) std::floor (b / s.beatsPerBar);
            const auto intoBar = b - barInSection * s.beatsPerBar;

            TransportFollower::Reading r;
            r.frame = frame;
            r.numFrames = numFrames;
            r.rolling = rolling;
            r.bar = firstBars[i] + barInSection + 1;
            r.beat = (int) std::floor (intoBar) + 1;
            const auto tick = (intoBar - std::floor (intoBar)) * 1920.0;
            r.tick = exactTicks ? tick : std::floor (tick);
            r.exactTick = exactTicks;
            r.beatsPerBar = s.beatsPerBar;
            r.beatType = s.beatType;
            r.bpm = s.firstBpm + (s.lastBpm - s.firstBpm) * b / (s.bars * s.beatsPerBar);
            r.sampleRate = rate;
            return r;
        }

    private:
        static double timeOfBeat (const Section& s, double b)
        {
            const auto n = (double) (s.bars * s.beatsPerBar);

            if (s.firstBpm == s.lastBpm)
                return 60.0 * rate * b / s.firstBpm;

            const auto d = s.lastBpm - s.firstBpm;
            return 60.0 * rate * n / d * std::log ((s.firstBpm + d * b / n) / s.firstBpm);
        }

        static double beatAtTime (const Section& s, double samples)
        {
            const auto n = (double) (s.bars * s.beatsPerBar);

            if (s.firstBpm == s.lastBpm)
                return samples * s.firstBpm / 60.0 / rate;

            const auto d = s.lastBpm - s.firstBpm;
            return n * s.firstBpm / d * (std::exp (samples / 60.0 / rate * d / n) - 1.0);
        }

        std::vector<Section> sections;
        std::vector<double> starts;
        std::vector<int> firstBeats, firstBars;
        double end = 0.0;
    };

    struct PlacedTick
    {
        juce::int64 sample;
        bool onBarLine;
    };

    /** Follows the master from frame `from` to `to` in cycles of numFrames, a tick a beat, as the
        engine does: the follower's timeline into the beat placer. */
    std::vector<PlacedTick> followAndPlace (const Master& master, juce::uint32 from, juce::uint32 to, int numFrames,
                                            bool exactTicks = false)
    {
        TransportFollower follower;
        TimelineBeatClock clock;
        clock.launch();
        std::vector<PlacedTick> ticks;

        for (auto frame = from; frame < to; frame += (juce::uint32) numFrames)
        {
            const auto position = follower.follow (master.readingAt (frame, numFrames, true, exactTicks));
            EXPECT_TRUE (position.has_value());

            clock.advance (*position, numFrames, 4, [&] (int offset, bool, int)
            {
                if (frame + (juce::uint32) offset < to)
                    ticks.push_back ({ (juce::int64) frame + offset, clock.isTickOnBarLine() });

                return 1.0;
            });
        }

        return ticks;
    }

    /** How far each placed tick lies from the first sample at or after its beat of the master, and
        whether each bar line of the master has the tick on it. */
    struct Comparison
    {
        int worst = 0;              // samples
        int beyondOneSample = 0;
        int barsMissed = 0;
        int ticksAfterConvergence = 0;
    };

    Comparison compare (const Master& master, const std::vector<PlacedTick>& ticks, juce::int64 from, int firstBeat,
                        juce::int64 settleSamples)
    {
        Comparison c;
        EXPECT_FALSE (ticks.empty());

        for (size_t i = 0; i < ticks.size(); ++i)
        {
            const auto beat = firstBeat + (int) i;
            const auto expected = (juce::int64) std::ceil (master.sampleOfBeat (beat) - 1.0e-6);
            const auto offset = (int) (ticks[i].sample - expected);
            c.worst = juce::jmax (c.worst, std::abs (offset));

            if (ticks[i].sample - from > settleSamples)
            {
                ++c.ticksAfterConvergence;
                c.beyondOneSample += std::abs (offset) > 1 ? 1 : 0;
            }

            c.barsMissed += master.isBarLine (beat) != ticks[i].onBarLine ? 1 : 0;
        }

        return c;
    }

    /** A map of a minute and more like the one the end-to-end test gives klick: tempo changes,
        meters with other beat values, a tempo off the sample grid. */
    std::vector<Section> eventfulMap()
    {
        return { { 4, 4, 4, 120.0, 120.0 }, { 3, 6, 8, 240.0, 240.0 }, { 4, 3, 4, 97.0, 97.0 }, { 2, 5, 8, 260.0, 260.0 },
                 { 4, 4, 4, 133.0, 133.0 }, { 2, 7, 8, 300.0, 300.0 }, { 6, 4, 4, 88.5, 88.5 }, { 3, 2, 2, 60.0, 60.0 },
                 { 4, 4, 4, 143.7, 143.7 } };
    }
}

TEST (TransportFollower, ClicksOnTheMastersBeatsToTheSampleThroughTempoAndMeterChanges)
{
    const Master master (eventfulMap());
    ASSERT_GT (master.length(), 60.0 * rate);

    for (const auto period : { 64, 256, 512, 1024, 2048 })
    {
        const auto ticks = followAndPlace (master, 0, (juce::uint32) master.length(), period);
        ASSERT_EQ ((int) ticks.size(), master.numBeats()) << "period " << period;

        // Whole ticks of 12.5 samples and more: a tick or so off at the very start, then to the sample.
        const auto c = compare (master, ticks, 0, 0, 48000);
        EXPECT_LE (c.worst, 25) << "period " << period;
        EXPECT_EQ (c.beyondOneSample, 0) << "period " << period;
        EXPECT_EQ (c.barsMissed, 0) << "period " << period;
        EXPECT_GT (c.ticksAfterConvergence, 100);
    }
}

TEST (TransportFollower, AMasterThatPublishesFractionsOfATickIsFollowedExactly)
{
    const Master master (eventfulMap());

    for (const auto period : { 128, 2048 })
    {
        const auto ticks = followAndPlace (master, 0, (juce::uint32) master.length(), period, true);
        const auto c = compare (master, ticks, 0, 0, 0);
        EXPECT_LE (c.worst, 1) << "period " << period;
        EXPECT_EQ (c.barsMissed, 0);
    }
}

TEST (TransportFollower, ARampIsFollowedWithinAMillisecond)
{
    // klick's ramps move the tempo at every cycle.
    const Master master ({ { 2, 4, 4, 90.0, 90.0 }, { 8, 4, 4, 60.0, 180.0 }, { 4, 3, 4, 180.0, 100.0 }, { 2, 4, 4, 100.0, 100.0 } });
    const auto ticks = followAndPlace (master, 0, (juce::uint32) master.length(), 1024);
    ASSERT_EQ ((int) ticks.size(), master.numBeats());
    const auto c = compare (master, ticks, 0, 0, 0);
    EXPECT_LE (c.worst, 48);
    EXPECT_EQ (c.barsMissed, 0);
}

TEST (TransportFollower, ARelocateOrAStartPlacesTheClicksAfreshAtOnce)
{
    const Master master (eventfulMap());
    TransportFollower follower;
    constexpr int period = 512;

    // Rolling from frame 0, then relocated (while rolling) into the middle of a 6/8 bar, then to a bar line.
    const auto sixEight = (juce::uint32) std::ceil (master.sampleOfBeat (16 + 3) + 3000.0);
    const auto barLine = (juce::uint32) std::ceil (master.sampleOfBeat (16 + 18 + 12) - 1.0e-6);

    auto r = master.readingAt (0, period, true);
    auto p = follower.follow (r);
    ASSERT_TRUE (p.has_value());
    EXPECT_TRUE (p->relocated);

    r = master.readingAt (period, period, true);
    EXPECT_FALSE (follower.follow (r)->relocated);

    for (const auto frame : { sixEight, barLine })
    {
        r = master.readingAt (frame, period, true);
        p = follower.follow (r);
        EXPECT_TRUE (p->relocated) << frame;
        EXPECT_EQ (p->beatsPerBar, r.beatsPerBar);
        EXPECT_EQ (p->beatValue, r.beatType);

        // The timeline's position within the bar is the master's, to a tick.
        const auto intoBar = p->beatAtStart - p->barStartBeat;
        EXPECT_NEAR (intoBar, (r.beat - 1) + r.tick / 1920.0, 1.0e-9);

        // A relocate that lands on a bar line clicks at its first frame, as beat 1.
        TimelineBeatClock clock;
        clock.launch();
        std::vector<int> offsets;
        clock.advance (*p, period, 4, [&] (int offset, bool, int beatInBar)
        {
            offsets.push_back (offset);
            EXPECT_EQ (beatInBar, 0);
            EXPECT_TRUE (clock.isTickOnBarLine());
            return 1.0;
        });

        if (frame == barLine)
        {
            EXPECT_EQ (offsets, std::vector<int> { 0 });
        }

        EXPECT_FALSE (follower.follow (master.readingAt (frame + period, period, true))->relocated);
    }

    // Stopped, then rolling again: a fresh start; stopped, it plays nothing.
    r = master.readingAt (barLine + 2 * period, period, false);
    p = follower.follow (r);
    EXPECT_FALSE (p->playing);
    EXPECT_FALSE (follower.follow (master.readingAt (barLine + 2 * period, period, false))->relocated);
    p = follower.follow (master.readingAt (barLine + 2 * period, period, true));
    EXPECT_TRUE (p->playing);
    EXPECT_TRUE (p->relocated);
}

TEST (TransportFollower, NonsenseFromAMasterFollowsNothingAndSlipsAreRead)
{
    TransportFollower follower;
    TransportFollower::Reading r;
    r.rolling = true;
    r.numFrames = 256;

    for (const auto bpm : { 0.0, -120.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        r.bpm = bpm;
        EXPECT_FALSE (follower.follow (r).has_value()) << bpm;
    }

    r.bpm = 120.0;
    r.ticksPerBeat = 0.0;
    EXPECT_FALSE (follower.follow (r).has_value());

    r.ticksPerBeat = 1920.0;
    r.beatsPerBar = 0.0;
    EXPECT_FALSE (follower.follow (r).has_value());

    // Beat 0 is read as beat 1, a tick past the beat as its end, beat 5 or 9 of a bar of 4 as the bar counted on.
    r.beatsPerBar = 4.0;
    for (const auto& [beat, tick, expected] : { std::tuple { 0, 0.0, 0.0 }, { 9, 10.0, 10.0 / 1920.0 }, { 5, 0.0, 0.0 },
                                                { 2, 5000.0, 2.0 } })
    {
        follower.reset();
        r.beat = beat;
        r.tick = tick;
        const auto p = follower.follow (r);
        ASSERT_TRUE (p.has_value());
        EXPECT_NEAR (p->beatAtStart - p->barStartBeat, expected, 1.0e-9) << beat << " " << tick;
    }
}

//==============================================================================
TEST (TransportClock, CountsFromFrameZeroAtTheTempoAndMeterSet)
{
    TransportClock clock;
    const TransportClock::Meter meter { 97.0, 3, 4 };

    for (const auto frame : { 0u, 1000u, 4800000u })
    {
        const auto p = clock.positionAt (frame, false, false, meter, rate);
        const auto beat = frame * 97.0 / 60.0 / rate;
        EXPECT_NEAR (p.timeline.beatAtStart, beat, 1.0e-9);
        EXPECT_EQ (p.timeline.beatsPerBar, 3);
        EXPECT_NEAR (p.timeline.barStartBeat, 3.0 * std::floor (beat / 3.0), 1.0e-9);
        EXPECT_EQ (p.barAtBarStart, 1 + (int) std::floor (beat / 3.0));
        EXPECT_FALSE (p.timeline.playing);
    }
}

TEST (TransportClock, RollingOnATempoChangeKeepsTheBeatAndAMeterChangeWaitsForTheBarLine)
{
    TransportClock clock;
    constexpr int period = 1024;
    TransportClock::Meter meter { 120.0, 4, 4 };

    auto p = clock.positionAt (0, true, false, meter, rate);
    EXPECT_TRUE (p.timeline.relocated);
    juce::uint32 frame = 0;

    const auto step = [&]
    {
        const auto before = p;
        frame += period;
        p = clock.positionAt (frame, true, false, meter, rate);
        EXPECT_FALSE (p.timeline.relocated);
        // The beat goes on at the tempo of the cycle before: no jump.
        EXPECT_NEAR (p.timeline.beatAtStart, before.timeline.beatAtStart + period * before.timeline.beatsPerSample, 1.0e-9);
    };

    for (int i = 0; i < 30; ++i)
        step();

    meter.bpm = 150.0;
    step();
    EXPECT_DOUBLE_EQ (p.timeline.tempo, 150.0);

    // 7/8 from the next bar line on: until then the bar of 4 goes on.
    meter = { 150.0, 7, 8 };
    const auto barLine = p.timeline.barStartBeat + 4.0;
    const auto bar = p.barAtBarStart;

    while (p.timeline.beatAtStart < barLine)
    {
        EXPECT_EQ (p.timeline.beatsPerBar, 4);
        step();
    }

    EXPECT_EQ (p.timeline.beatsPerBar, 7);
    EXPECT_EQ (p.timeline.beatValue, 8);
    EXPECT_DOUBLE_EQ (p.timeline.barStartBeat, barLine);
    EXPECT_EQ (p.barAtBarStart, bar + 1);

    // Moved, it counts from frame 0 again.
    p = clock.positionAt (48000, true, true, meter, rate);
    EXPECT_TRUE (p.timeline.relocated);
    EXPECT_NEAR (p.timeline.beatAtStart, 48000 * 150.0 / 60.0 / rate, 1.0e-9);
}

TEST (TransportClock, BarBeatAndTickAreAlwaysValid)
{
    // Positions a hair from a bar line or a beat, where rounding could say beat 5 of 4 or tick 1920.
    for (const auto& [beat, expectedBar, expectedBeat, expectedTick] :
         { std::tuple { 4.0 - 1.0e-13, 1, 4, 1919 }, { 4.0, 2, 1, 0 }, { 7.9999999999999, 2, 4, 1919 }, { 0.0, 1, 1, 0 },
           { 2.5, 1, 3, 960 }, { -1.0e-12, 1, 1, 0 } })
    {
        TransportClock::Position p;
        p.timeline.beatAtStart = beat;
        p.timeline.beatsPerBar = 4;
        p.barAtBarStart = 1;
        const auto bbt = TransportClock::toBarBeatTick (p, 1920.0);
        EXPECT_EQ (bbt.bar, expectedBar) << beat;
        EXPECT_EQ (bbt.beat, expectedBeat) << beat;
        EXPECT_EQ (bbt.tick, expectedTick) << beat;
        EXPECT_GE (bbt.exactTick, (double) bbt.tick);
        EXPECT_LT (bbt.exactTick, (double) bbt.tick + 1.0);
    }
}

TEST (TransportFollower, AfterARelocateAnywhereTheClicksAreOnTheSampleWithinAFewCycles)
{
    // Whole ticks say where the master is to 12.5 samples at 120 BPM; the cycles after a
    // relocate narrow it to the sample.
    const Master master (eventfulMap());

    for (const auto period : { 256, 1024, 2048 })
    {
        int worstFirst = 0, worstLater = 0;

        for (juce::uint32 from = 12345; from < (juce::uint32) master.length() - 200000; from += 97531)
        {
            const auto ticks = followAndPlace (master, from, from + 150000, period);
            int firstBeat = 0;
            while (master.sampleOfBeat (firstBeat) < (double) from - 1.0e-6)
                ++firstBeat;

            const auto c = compare (master, ticks, from, firstBeat, 16 * period);
            worstFirst = juce::jmax (worstFirst, c.worst);
            worstLater = juce::jmax (worstLater, c.beyondOneSample);
            EXPECT_EQ (c.barsMissed, 0);
        }

        EXPECT_LE (worstFirst, 25) << "period " << period;
        EXPECT_EQ (worstLater, 0) << "period " << period;
    }
}

TEST (TransportFollower, KlicksFirstFrameOfASectionIsReadAsTheBarLineItIs)
{
    // Sections that start on a cycle's first frame at 120 BPM: 16 s is 375 cycles of 2048.
    const Master master ({ { 8, 4, 4, 120.0, 120.0 }, { 4, 6, 8, 240.0, 240.0 }, { 2, 3, 4, 90.0, 90.0 } });

    for (const auto period : { 2048, 512 })
    {
        const auto ticks = followAndPlace (master, 0, (juce::uint32) master.length(), period);
        ASSERT_EQ ((int) ticks.size(), master.numBeats());
        const auto c = compare (master, ticks, 0, 0, 0);
        EXPECT_LE (c.worst, 1) << "period " << period;
        EXPECT_EQ (c.barsMissed, 0) << "period " << period;
    }
}

TEST (TransportFollower, TheEngineAccentsEveryBarOfTheMaster)
{
    // The engine on the follower, as JackTransport puts them together, cycle by cycle.
    struct FollowedMaster : ExternalTimeline
    {
        explicit FollowedMaster (const Master& m) : master (m) {}

        std::optional<TimelinePosition> positionAtBlockStart (int numSamples) noexcept override
        {
            const auto position = follower.follow (master.readingAt (frame, numSamples, true));
            frame += (juce::uint32) numSamples;
            return position;
        }

        void requestPlaying (bool) override {}

        const Master& master;
        TransportFollower follower;
        juce::uint32 frame = 0;
    };

    const Master master (eventfulMap());

    for (const auto period : { 2048, 333 })
    {
        FollowedMaster timeline (master);
        MetronomeProcessor engine { juce::File() };
        engine.prepareToPlay (rate, period);
        engine.setParameter (MetronomeProcessor::accentParameter, 1.0f);
        engine.setExternalTimeline (&timeline);

        static const ClickMatching::Samples samples (0, rate);
        const auto out = EngineTestHelpers::render (engine, (int) master.length(), period);
        const auto clicks = ClickMatching::find (out, samples);
        ASSERT_EQ ((int) clicks.size(), master.numBeats());

        for (size_t i = 0; i < clicks.size(); ++i)
        {
            EXPECT_EQ (clicks[i].kind == ClickMatching::Kind::accent, master.isBarLine ((int) i)) << "beat " << i << ", period " << period;
            EXPECT_NEAR ((double) clicks[i].position, master.sampleOfBeat ((int) i), 25.0) << "beat " << i;
        }
    }
}
