#include "ClickMatching.h"
#include "ScriptedTimeline.h"

#include <gtest/gtest.h>

// The engine on a timeline from outside (JACK transport, a host's playhead), here
// scripted: every click against the reference arithmetic of ScriptedTimeline.

namespace
{
    constexpr double rate = 48000.0;
    using Segment = ScriptedTimeline::Segment;

    std::unique_ptr<MetronomeProcessor> makeEngine (int subdivisionIndex = 1)
    {
        auto engine = std::make_unique<MetronomeProcessor> (juce::File());
        engine->prepareToPlay (rate, 512);
        engine->setParameter (MetronomeProcessor::bpmParameter, 100.0f);
        engine->setParameter (MetronomeProcessor::subdivisionParameter, (float) subdivisionIndex);
        engine->setParameter (MetronomeProcessor::accentParameter, 1.0f);
        return engine;
    }

    /** Plays the timeline to its end in blocks of random lengths up to maxBlock, split
        where the timeline jumps; returns channel 0. */
    std::vector<float> play (MetronomeProcessor& engine, ScriptedTimeline& timeline, juce::int64 length, int maxBlock,
                             juce::uint32 seed)
    {
        juce::Random random ((juce::int64) seed);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        std::vector<float> out;

        while ((juce::int64) out.size() < length)
        {
            const auto wanted = (int) juce::jmin ((juce::int64) (1 + random.nextInt (maxBlock)), length - (juce::int64) out.size());
            const auto n = timeline.blockUpTo (wanted);
            buffer.setSize (2, n, false, false, true);
            engine.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        }

        return out;
    }

    std::vector<ClickMatching::Click> clicksIn (const std::vector<float>& output)
    {
        static const ClickMatching::Samples samples (0, rate);
        return ClickMatching::find (output, samples);
    }

    /** The reference's ticks as the clicks they play: accents on the timeline's bar lines. */
    std::vector<ClickMatching::Click> expectedClicks (const ScriptedTimeline& timeline, juce::int64 length, int ticksPerBeat)
    {
        std::vector<ClickMatching::Click> clicks;

        for (const auto& tick : timeline.expectedTicks (length, ticksPerBeat))
            clicks.push_back ({ tick.sample, tick.startsBar ? ClickMatching::Kind::accent : ClickMatching::Kind::normal });

        return clicks;
    }

    /** Tempo changes, a meter change with another beat value, a stop, a start and two
        relocations, one of them backwards onto a fractional beat. */
    std::vector<Segment> eventfulScript()
    {
        return {
            { 0, 2.3, 97.0, true, true, 1.0, 3, 4 },                // bars of 3 from beat 1: beat 4 is a bar's first
            { 240000, 2.3 + 240000 * 97.0 / 60.0 / rate, 133.3, true, false, 1.0, 3, 4 },
            // Beat 22 is a bar line of the 3/4 bars (1, 4, ..., 22): 7/8 from there.
            { 0, 22.0, 261.0, true, false, 22.0, 7, 8 },
            { 0, 0.0, 261.0, false, false, 22.0, 7, 8 },            // stopped where it was
            { 0, 40.0, 150.0, true, true, 40.0, 4, 4 },             // started on a whole beat: a click at once
            { 0, 10.75, 150.0, true, true, 8.0, 4, 4 },             // relocated back to a fraction of a beat
            { 0, 0.0, 150.0, false, false, 8.0, 4, 4 },
        };
    }

    /** Places the script's segments in time: each continuing segment where the one before
        reaches its beat, the others a little later. */
    std::vector<Segment> timed (std::vector<Segment> script)
    {
        for (size_t i = 1; i < script.size(); ++i)
        {
            auto& s = script[i];
            const auto& before = script[i - 1];

            if (s.start != 0)
                continue;

            if (! s.relocated && s.playing && before.playing)
            {
                // Where the segment before reaches the beat given.
                s.start = before.start + (juce::int64) std::ceil ((s.beat - before.beat) * 60.0 * rate / before.bpm);
                const auto exactBeat = before.beat + (double) (s.start - before.start) * before.bpm / 60.0 / rate;
                s.beat = exactBeat;
            }
            else
            {
                s.start = before.start + 90000 + 1234 * (juce::int64) i;

                if (! s.playing)
                    s.beat = before.beat + (double) (s.start - before.start) * before.bpm / 60.0 / rate;
            }
        }

        return script;
    }
}

TEST (ExternalTimeline, EveryClickOnTheTimelinesBeatBeatOneOnItsBarAtEveryBlockSize)
{
    const auto script = timed (eventfulScript());
    const auto length = script.back().start + 48000;

    for (const auto maxBlock : { 1, 64, 512, 4096 })
    {
        for (const juce::uint32 seed : { 1u, 2u })
        {
            ScriptedTimeline timeline (script, rate);
            auto engine = makeEngine();
            engine->setExternalTimeline (&timeline);

            const auto clicks = clicksIn (play (*engine, timeline, length, maxBlock, seed));
            const auto expected = expectedClicks (timeline, length, 1);

            ASSERT_GT (expected.size(), 35u);
            EXPECT_EQ (clicks, expected) << "blocks up to " << maxBlock << ", seed " << seed;
        }
    }
}

TEST (ExternalTimeline, SubdivisionsFollowTheTimelinesBeatsAndBars)
{
    // Eighths in 4/4 (two ticks a beat) and sixteenths (four) across a tempo change and a jump.
    const auto script = timed ({ { 0, 0.6, 121.0, true, true, 0.0, 4, 4 },
                                 { 200000, 0.6 + 200000 * 121.0 / 60.0 / rate, 87.5, true, false, 0.0, 4, 4 },
                                 { 0, 31.2, 144.0, true, true, 29.0, 5, 4 } });
    const auto length = script.back().start + 480000;

    for (const auto& [subdivisionIndex, ticksPerBeat] : { std::pair { 2, 2 }, { 4, 4 } })
    {
        ScriptedTimeline timeline (script, rate);
        auto engine = makeEngine (subdivisionIndex);
        engine->setExternalTimeline (&timeline);

        const auto clicks = clicksIn (play (*engine, timeline, length, 700, 3));
        const auto expected = expectedClicks (timeline, length, ticksPerBeat);

        ASSERT_GT (expected.size(), 25u * (size_t) ticksPerBeat);
        EXPECT_EQ (clicks, expected) << ticksPerBeat << " ticks a beat";
    }
}

TEST (ExternalTimeline, StartShowsWhetherItPlaysAndStartAndStopAreAskedOfIt)
{
    ScriptedTimeline timeline ({ { 0, 0.0, 120.0, false }, { 48000, 0.0, 120.0, true, true }, { 96000, 2.0, 120.0, false } }, rate);
    auto engine = makeEngine();
    engine->setExternalTimeline (&timeline);

    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
    EXPECT_EQ (timeline.requests, std::vector<bool> { true });

    // Until the timeline plays, the button stays as pressed; then it shows what the timeline does.
    auto out = play (*engine, timeline, 24000, 512, 1);
    EXPECT_TRUE (engine->isRunning());
    EXPECT_TRUE (clicksIn (out).empty());

    out = play (*engine, timeline, 72000, 512, 1);
    EXPECT_TRUE (engine->isRunning());
    EXPECT_EQ (ClickMatching::positions (clicksIn (out)), (std::vector<int64_t> { 24000, 48000 }));

    out = play (*engine, timeline, 48000, 512, 1);
    EXPECT_FALSE (engine->isRunning());
    EXPECT_TRUE (clicksIn (out).empty());

    // STOP pressed while it is stopped: asked, and nothing plays.
    engine->setParameter (MetronomeProcessor::startParameter, 0.0f);
    EXPECT_EQ (timeline.requests, (std::vector<bool> { true, false }));
}

TEST (ExternalTimeline, ItsTempoIsShownAndAPositionNotSaidLeavesTheOwnClockPlaying)
{
    struct Silent : ExternalTimeline
    {
        std::optional<TimelinePosition> positionAtBlockStart (int) noexcept override   { return {}; }
        void requestPlaying (bool) override {}
    } silent;

    // Saying nothing, the engine plays on its own clock at its own tempo, as without a timeline.
    auto engine = makeEngine();
    engine->setExternalTimeline (&silent);
    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
    const auto own = clicksIn (EngineTestHelpers::render (*engine, 96000, 333));
    EXPECT_EQ (ClickMatching::positions (own), (std::vector<int64_t> { 0, 28800, 57600, 86400 }));
    EXPECT_FALSE (engine->followExternalTimeline());

    ScriptedTimeline timeline ({ { 0, 0.0, 87.25, true, true } }, rate);
    engine->setExternalTimeline (&timeline);
    play (*engine, timeline, 4800, 512, 1);
    EXPECT_TRUE (engine->followExternalTimeline());
    EXPECT_FLOAT_EQ (engine->getBpm(), 87.25f);
    EXPECT_FALSE (engine->followExternalTimeline());

    // A timeline at the engine's own tempo (a transport it leads) gives nothing back to take.
    struct Led : ExternalTimeline
    {
        std::optional<TimelinePosition> positionAtBlockStart (int) noexcept override
        {
            TimelinePosition p;
            p.beatsPerSample = 140.0 / 60.0 / rate;
            p.tempo = 140.0;
            p.playing = true;
            p.tempoIsOwn = true;
            return p;
        }

        void requestPlaying (bool) override {}
    } led;

    engine->setExternalTimeline (&led);
    EngineTestHelpers::render (*engine, 4800, 512);
    EXPECT_FALSE (engine->followExternalTimeline());
    EXPECT_FLOAT_EQ (engine->getBpm(), 87.25f);
    engine->setExternalTimeline (&timeline);

    // Taken away, the engine plays on from the last tick at the tempo it took.
    engine->setExternalTimeline (nullptr);
    const auto after = ClickMatching::positions (clicksIn (EngineTestHelpers::render (*engine, 96000, 512)));
    ASSERT_GE (after.size(), 2u);
    EXPECT_NEAR ((double) (after[1] - after[0]), 60.0 * rate / 87.25, 1.0);
}

TEST (ExternalTimeline, PracticeFeaturesPlayOnTheTimelinesBars)
{
    // A gap of one bar played and one muted, and a bar of 3 whose last beat is silent,
    // on a timeline in 3/4 that starts in the middle of a bar.
    ScriptedTimeline timeline ({ { 0, 4.5, 120.0, true, true, 0.0, 3, 4 } }, rate);
    auto engine = makeEngine();
    PracticeSettings practice;
    practice.pattern = PracticeSettings::makeDefaultPattern (true);
    practice.pattern[2] = BeatLevel::silent;
    practice.gap = PracticeSettings::Gap::fixedBars;
    practice.playBars = 1;
    practice.muteBars = 1;
    engine->setPracticeSettings (practice);
    engine->setExternalTimeline (&timeline);

    const auto clicks = clicksIn (play (*engine, timeline, 10 * 24000, 512, 5));

    // Beats 5 (bar 2's last: silent), then bars from beat 6 on: 6 7 . | muted | 12 13 . | muted ...
    // The run starts at beat 5 as bar 1 of the gap: bar 1 plays, the bar from beat 6 is muted.
    const auto at = [] (double beat) { return (int64_t) std::ceil ((beat - 4.5) * 24000.0); };
    EXPECT_EQ (clicks, (std::vector<ClickMatching::Click> { { at (9), ClickMatching::Kind::accent },
                                                            { at (10), ClickMatching::Kind::normal } }));
}

TEST (ExternalTimeline, AClickCutOffByAStopOrARelocateIsNotHeardAgain)
{
    // Stopped 1000 samples into the first click, then started again half a beat before a beat;
    // relocated 1000 samples into a click, to a quarter of a beat before the next.
    ScriptedTimeline timeline ({ { 0, 0.0, 120.0, true, true }, { 1000, 0.0, 120.0, false }, { 10000, 0.5, 120.0, true, true },
                                 { 23000, 7.75, 120.0, true, true } }, rate);
    auto engine = makeEngine();
    engine->setExternalTimeline (&timeline);
    const auto out = play (*engine, timeline, 40000, 512, 9);

    const auto silentBetween = [&out] (size_t from, size_t to)
    {
        return std::all_of (out.begin() + (long) from, out.begin() + (long) to, [] (float s) { return s == 0.0f; });
    };

    EXPECT_FALSE (silentBetween (0, 1000));
    EXPECT_TRUE (silentBetween (1000, 22000));
    EXPECT_FALSE (silentBetween (22000, 23000));
    EXPECT_TRUE (silentBetween (23000, 29000));
    EXPECT_EQ (ClickMatching::positions (clicksIn (out)), (std::vector<int64_t> { 0, 22000, 29000 }));
}
