#include "ClickMatching.h"
#include "EngineTestHelpers.h"
#include "RandomSong.h"
#include "SongReference.h"
#include "engine/MetronomeProcessor.h"

#include <gtest/gtest.h>

// Songs played through the engine's processBlock: every click on the sample of
// the exact tempo map, with its section's accents and volume, at every rate and
// block size; moves landing on the next bar line; what happens at the end.

namespace
{
    using Move = BarPlanner::Move;

    using HeardClick = ClickMatching::ScaledClick;

    std::vector<HeardClick> findClicks (const std::vector<float>& output, double rate)
    {
        return ClickMatching::findScaled (output, ClickMatching::Samples (0, rate));
    }

    /** The sample a tick of the exact map sounds on: the last at or before its time. */
    int64_t soundingSample (long double exact)
    {
        return (int64_t) std::floor (exact + 1.0e-6L);
    }

    /** What a tick of the reference plays: its level from the section's accents, or the panel's. */
    BeatLevel expectedLevel (const Song& song, const Song::Defaults& defaults, const SongReference::Tick& tick)
    {
        const auto& section = song.sections[(size_t) tick.section];
        const auto meter = section.meter.value_or (defaults.meter);
        const auto subdivision = MetronomeSettings::subdivisionNoteValues[section.subdivisionIndex.value_or (defaults.subdivisionIndex)];
        const auto onBeat = (tick.tick * meter.beatValue) % subdivision == 0;
        const auto beat = tick.tick * meter.beatValue / subdivision;
        const auto level = section.pattern.empty() ? defaults.pattern[(size_t) beat] : section.pattern[(size_t) beat];

        if (level == BeatLevel::silent)
            return BeatLevel::silent;

        return onBeat ? level : BeatLevel::normal;
    }

    /** Tempi brought into 120..400 BPM, ramps and tempi a beat kept as they run, so that a song of
        a hundred sections and more renders in seconds. */
    Song quickened (Song song)
    {
        const auto quicken = [] (double bpm) { return 120.0 + (bpm - 20.0) * (280.0 / 380.0); };

        for (auto& section : song.sections)
        {
            section.tempo.first = quicken (section.tempo.first);
            section.tempo.last = quicken (section.tempo.last);

            for (auto& bpm : section.tempo.perBeat)
                bpm = quicken (bpm);
        }

        return song;
    }

    /** An engine with a set of the given songs, prepared and with the first chosen. */
    std::unique_ptr<MetronomeProcessor> engineWithSongs (std::vector<Song> songs, double rate, int blockSize, bool choose = true)
    {
        auto engine = std::make_unique<MetronomeProcessor> (juce::File());
        engine->prepareToPlay (rate, blockSize);

        Setlist set;
        for (auto& song : songs)
            set.add (std::move (song));

        engine->setSetlist (set);

        if (choose)
            engine->chooseSong (0);

        return engine;
    }

    Song plainSong (std::initializer_list<std::tuple<const char*, int, int, double>> sections)
    {
        Song song;
        song.name = "Song";

        for (const auto& [label, bars, beats, bpm] : sections)
        {
            Song::Section section;
            section.label = label;
            section.bars = bars;
            section.meter = Song::TimeSignature { beats, 4 };
            section.tempo = Song::Tempo::constant (bpm);
            song.sections.push_back (section);
        }

        return song;
    }

    /** Renders and returns the positions of every click heard, the output's sample 0 being the first rendered. */
    std::vector<HeardClick> renderClicks (MetronomeProcessor& engine, double rate, int numSamples, int blockSize)
    {
        return findClicks (EngineTestHelpers::render (engine, numSamples, blockSize), rate);
    }
}

//==============================================================================
TEST (SongPlayback, RandomSongsTickOnTheExactMapWithTheirAccentsAndVolumes)
{
    // The engine's own choices: 4/4 in quarters, no accent.
    Song::Defaults panel;
    panel.pattern = PracticeSettings::makeDefaultPattern (false);

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (int seed = 1; seed <= 2; ++seed)
        {
            RandomSong::Options options;
            options.numSections = 110;
            options.maxBars = 2;
            options.longBars = 6;
            const auto song = quickened (RandomSong::song (seed * 7 + (int) rate, options));
            ASSERT_TRUE (song.validate().wasOk()) << song.validate().getErrorMessage();

            const auto reference = SongReference::ticks (song, panel, rate);
            const auto length = (int) soundingSample (reference.back().exactSample);

            auto engine = engineWithSongs ({ song }, rate, 512);
            engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

            juce::Random random (seed);
            const auto output = EngineTestHelpers::render (*engine, length + 4000, [&random] { return 1 + random.nextInt (4096); });
            const auto clicks = findClicks (output, rate);
            const auto where = "rate " + std::to_string ((int) rate) + ", seed " + std::to_string (seed);

            // Every tick the map sounds, in order: silent beats and sections at volume 0 make none.
            std::vector<std::pair<SongReference::Tick, BeatLevel>> heard;
            for (size_t i = 0; i + 1 < reference.size(); ++i)
                if (const auto level = expectedLevel (song, panel, reference[i]);
                    level != BeatLevel::silent && song.sections[(size_t) reference[i].section].volume > 0.0)
                    heard.push_back ({ reference[i], level });

            ASSERT_EQ (clicks.size(), heard.size()) << where;
            int exact = 0;

            for (size_t i = 0; i < clicks.size(); ++i)
            {
                const auto& [tick, level] = heard[i];
                const auto expected = soundingSample (tick.exactSample);
                const auto volume = (float) song.sections[(size_t) tick.section].volume;
                const auto at = where + ", section " + std::to_string (tick.section) + " bar " + std::to_string (tick.bar)
                                + " tick " + std::to_string (tick.tick);

                ASSERT_LE (std::abs (clicks[i].position - expected), 1) << at;
                exact += clicks[i].position == expected ? 1 : 0;
                EXPECT_EQ (clicks[i].accent, level == BeatLevel::accent) << at;
                EXPECT_NEAR (clicks[i].gain, volume * (level == BeatLevel::soft ? 0.25f : 1.0f), 1.0e-5f) << at;
            }

            // The engine's clock and the plain arithmetic agree on the very sample.
            EXPECT_EQ (exact, (int) clicks.size()) << where;

            // The last bar sounds whole, then the clicks stop.
            EXPECT_FALSE (engine->isRunning()) << where;
            EXPECT_TRUE (std::all_of (output.begin() + length + 1500, output.end(), [] (float v) { return v == 0.0f; })) << where;
        }
}

TEST (SongPlayback, TheSameSongRendersTheSameAtEveryBlockSize)
{
    RandomSong::Options options;
    options.numSections = 12;
    options.maxBars = 2;
    const auto song = quickened (RandomSong::song (5, options));
    const auto length = (int) SongReference::length (song, {}, 44100.0) + 2000;

    std::vector<float> first;

    for (const int blockSize : { 1, 64, 4096, 0 })
    {
        auto engine = engineWithSongs ({ song }, 44100.0, blockSize == 0 ? 512 : blockSize);
        engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
        juce::Random random (9);
        const auto output = EngineTestHelpers::render (*engine, length, [&] { return blockSize > 0 ? blockSize : 1 + random.nextInt (3000); });

        if (first.empty())
            first = output;
        else
            EXPECT_TRUE (output == first) << "block " << blockSize;
    }
}

TEST (SongPlayback, TheCountInPlaysAtTheTempoAndMeterWhereTheSongStarts)
{
    auto song = plainSong ({ { "intro", 1, 3, 90.0 }, { "verse", 1, 4, 150.0 } });
    auto engine = engineWithSongs ({ song }, 48000.0, 256);

    PracticeSettings practice;
    practice.countInBars = 2;
    engine->setPracticeSettings (practice);
    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

    const auto clicks = renderClicks (*engine, 48000.0, 48000 * 8, 256);
    const auto beat = 48000.0 * 60.0 / 90.0;

    // Two bars of three beats at 90, the first of each accented; then the song on the next beat.
    ASSERT_GE (clicks.size(), 7u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (clicks[(size_t) i].position, (int64_t) std::floor (i * beat + 1.0e-6)) << i;

    EXPECT_TRUE (clicks[0].accent);
    EXPECT_FALSE (clicks[1].accent);
    EXPECT_TRUE (clicks[3].accent);
    EXPECT_EQ (clicks.size(), 6u + 3u + 4u);
}

//==============================================================================
TEST (SongPlayback, MovesWhileRunningLandOnTheNextBarLine)
{
    // Sections of four bars each at their own tempo; a move asked for inside a bar
    // plays the destination's first beat exactly where that bar ends.
    const auto song = plainSong ({ { "a", 4, 4, 120.0 }, { "b", 4, 3, 100.0 }, { "c", 4, 4, 160.0 } });
    const auto other = plainSong ({ { "x", 2, 2, 200.0 } });
    const auto rate = 48000.0;

    struct Case { Move move; int barOfRequest; int expectedSong; int expectedSection; };
    const Case cases[] = { { Move::nextSection, 1, 0, 1 }, { Move::nextSection, 6, 0, 2 }, { Move::previousSection, 5, 0, 0 },
                           { Move::previousSection, 1, 0, 0 }, { Move::songStart, 9, 0, 0 }, { Move::nextSong, 2, 1, 0 } };

    for (const auto& c : cases)
    {
        auto engine = engineWithSongs ({ song, other }, rate, 128);
        engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

        const TempoMap map (song, {}, rate);
        const auto barStart = map.firstTickOfBar (c.barOfRequest).exactSample;
        const auto barEnd = map.firstTickOfBar (c.barOfRequest + 1).exactSample;

        // Asked for somewhere inside the bar.
        const auto askAt = (int) (barStart + 0.37 * (barEnd - barStart));
        std::vector<float> output = EngineTestHelpers::render (*engine, askAt, 128);
        engine->moveInSong (c.move);
        const auto rest = EngineTestHelpers::render (*engine, (int) (barEnd - askAt) + 48000 * 2, 128);
        output.insert (output.end(), rest.begin(), rest.end());

        const auto clicks = findClicks (output, rate);

        // Each click until the bar line is the old bar's, then the new one begins exactly there.
        const auto expectedLine = (int64_t) std::floor (barEnd + 1.0e-6);
        const auto landed = std::find_if (clicks.begin(), clicks.end(), [&] (auto& k) { return k.position >= expectedLine; });
        ASSERT_NE (landed, clicks.end());
        EXPECT_EQ (landed->position, expectedLine) << (int) c.move;

        const auto position = engine->getSongPosition();
        EXPECT_EQ (position.song, c.expectedSong) << (int) c.move;

        // The bar after the line is the destination's: its tempo sets the next click.
        const TempoMap destination (c.expectedSong == 0 ? song : other, {}, rate);
        const auto& section = destination.getSection (c.expectedSection);
        const auto next = std::next (landed);
        ASSERT_NE (next, clicks.end());
        const auto firstBeat = destination.tickAt (section.firstTick);
        const auto secondBeat = destination.nextTick (firstBeat);
        EXPECT_NEAR ((double) (next->position - landed->position), secondBeat.exactSample - firstBeat.exactSample, 1.0) << (int) c.move;
    }
}

TEST (SongPlayback, MovesWhileStoppedAreAtOnceAndStartBeginsThere)
{
    const auto song = plainSong ({ { "a", 2, 4, 120.0 }, { "b", 2, 4, 120.0 }, { "c", 2, 4, 120.0 } });
    auto engine = engineWithSongs ({ song, song }, 48000.0, 512);

    engine->moveInSong (Move::nextSection);
    engine->moveInSong (Move::nextSection);
    EXPECT_EQ (engine->getSongPosition().section, 2);
    EXPECT_EQ (engine->getSongPosition().barInSong, 4);
    engine->moveInSong (Move::previousSection);
    EXPECT_EQ (engine->getSongPosition().section, 1);
    engine->moveInSong (Move::nextSong);
    EXPECT_EQ (engine->getSongPosition().song, 1);
    EXPECT_EQ (engine->getSongPosition().barInSong, 0);
    engine->moveInSong (Move::nextSong);   // there is none: the move goes nowhere
    EXPECT_EQ (engine->getSongPosition().song, 1);
    engine->moveInSong (Move::previousSong);
    engine->moveInSong (Move::nextSection);
    engine->moveInSong (Move::songStart);
    EXPECT_EQ (engine->getSongPosition().section, 0);
    engine->moveInSong (Move::nextSection);

    // START plays from the section chosen: four bars of it, then the third section's four, then silence.
    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
    const auto clicks = renderClicks (*engine, 48000.0, 48000 * 10, 512);
    EXPECT_EQ (clicks.size(), 16u);
    EXPECT_EQ (clicks.front().position, 0);
    EXPECT_FALSE (engine->isRunning());

    // At the song's end the next song waits at its start.
    EXPECT_EQ (engine->getSongPosition().song, 1);
    EXPECT_EQ (engine->getSongPosition().barInSong, 0);
}

TEST (SongPlayback, StoppedMidSongStartsAgainFromTheBarThatWasPlaying)
{
    const auto song = plainSong ({ { "a", 8, 4, 120.0 } });
    auto engine = engineWithSongs ({ song }, 48000.0, 512);
    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

    // Stopped in bar 3 (of 8), two bars and a half in.
    EngineTestHelpers::render (*engine, 48000 * 5 + 12000, 512);
    engine->setParameter (MetronomeProcessor::startParameter, 0.0f);
    EXPECT_EQ (engine->getSongPosition().barInSong, 2);

    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
    const auto clicks = renderClicks (*engine, 48000.0, 48000 * 14, 512);
    ASSERT_EQ (clicks.size(), 6u * 4u);
    EXPECT_EQ (clicks.front().position, 0);
}

TEST (SongPlayback, RepeatStartsAgainOnTimeAndPlayOnGoesIntoTheNextSong)
{
    const auto rate = 44100.0;
    const auto song = plainSong ({ { "a", 1, 3, 97.0 } });
    const auto next = plainSong ({ { "b", 1, 2, 61.0 } });
    const auto songLength = 3.0 * 60.0 / 97.0 * rate;

    {
        auto engine = engineWithSongs ({ song, next }, rate, 333);
        auto set = engine->getSetlist();
        set.repeat = true;
        engine->setSetlist (set);
        engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

        const auto clicks = renderClicks (*engine, rate, (int) (songLength * 4), 333);
        ASSERT_GE (clicks.size(), 10u);

        // Three times round and more, each beat exactly where the song's map puts it.
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ (clicks[i].position, (int64_t) std::floor ((double) (i / 3) * songLength + (double) (i % 3) * 60.0 / 97.0 * rate + 1.0e-6)) << i;

        EXPECT_TRUE (engine->isRunning());
    }

    {
        auto engine = engineWithSongs ({ song, next }, rate, 333);
        auto set = engine->getSetlist();
        set.playOn = true;
        engine->setSetlist (set);
        engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

        const auto clicks = renderClicks (*engine, rate, (int) (songLength + 3 * 60.0 / 61.0 * rate), 333);
        ASSERT_EQ (clicks.size(), 5u);
        EXPECT_EQ (clicks[3].position, (int64_t) std::floor (songLength + 1.0e-6));
        EXPECT_EQ (clicks[4].position, (int64_t) std::floor (songLength + 60.0 / 61.0 * rate + 1.0e-6));
        EXPECT_FALSE (engine->isRunning());
        EXPECT_EQ (engine->getSongPosition().song, 1);
    }
}

TEST (SongPlayback, TheGapClickCountsBarsThroughTheSong)
{
    // Play two bars, mute one, through sections of other meters and tempi.
    const auto song = plainSong ({ { "a", 2, 4, 120.0 }, { "b", 2, 3, 150.0 }, { "c", 2, 5, 100.0 } });
    auto engine = engineWithSongs ({ song }, 48000.0, 512);

    PracticeSettings practice;
    practice.gap = PracticeSettings::Gap::fixedBars;
    practice.playBars = 2;
    practice.muteBars = 1;
    engine->setPracticeSettings (practice);
    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

    const TempoMap map (song, {}, 48000.0);
    const auto clicks = renderClicks (*engine, 48000.0, (int) map.getLengthInSamples() + 48000, 512);

    // Bars 1, 2, 4, 5 sound (4 + 4 + 3 + 5 beats); bars 3 and 6 are silent.
    std::vector<int64_t> expected;
    for (const int bar : { 0, 1, 3, 4 })
        for (auto tick = map.firstTickOfBar (bar); tick.barInSong == bar; tick = map.nextTick (tick))
            expected.push_back (tick.sample);

    std::vector<int64_t> heard;
    for (const auto& click : clicks)
        heard.push_back (click.position);

    EXPECT_EQ (heard, expected);
}

TEST (SongPlayback, WithNoSongChosenTheSetChangesNothing)
{
    const auto song = quickened (RandomSong::song (3));

    auto plain = std::make_unique<MetronomeProcessor> (juce::File());
    plain->prepareToPlay (48000.0, 512);
    auto withSet = engineWithSongs ({ song }, 48000.0, 512, false);

    for (auto* engine : { plain.get(), withSet.get() })
    {
        engine->setParameter (MetronomeProcessor::bpmParameter, 133.0f);
        engine->setParameter (MetronomeProcessor::subdivisionParameter, 2.0f);
        engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
    }

    EXPECT_EQ (withSet->getSongPosition().song, -1);
    EXPECT_TRUE (EngineTestHelpers::render (*plain, 48000 * 5, 512) == EngineTestHelpers::render (*withSet, 48000 * 5, 512));
}

TEST (SongPlayback, ChoosingASongWhileThePanelsBarPlaysBeginsItAtTheBarLine)
{
    const auto song = plainSong ({ { "a", 2, 3, 180.0 } });
    auto engine = engineWithSongs ({ song }, 48000.0, 256, false);
    engine->setParameter (MetronomeProcessor::startParameter, 1.0f);

    // 120 BPM in 4/4: the bar ends at 96000; asked for at 30000.
    auto output = EngineTestHelpers::render (*engine, 30000, 256);
    engine->chooseSong (0);
    const auto rest = EngineTestHelpers::render (*engine, 150000, 256);
    output.insert (output.end(), rest.begin(), rest.end());

    const auto clicks = findClicks (output, 48000.0);
    std::vector<int64_t> positions;
    for (const auto& c : clicks)
        positions.push_back (c.position);

    const std::vector<int64_t> expected { 0, 24000, 48000, 72000, 96000, 112000, 128000, 144000, 160000, 176000 };
    EXPECT_EQ (positions, expected);
    EXPECT_EQ (engine->getSongPosition().song, 0);
}
