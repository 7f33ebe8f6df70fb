/*
 * Checks TempoMap, which turns a song of sections into ticks with exact and sounding sample times,
 * against tick lists from SongReference and against closed forms. expectMatchesReference walks the
 * map from tickAt (0) through nextTick and compares each tick's exact time, index, position and
 * sounding sample with the reference; the reference has one entry more than the map has ticks, the
 * song's end. The other tests build small songs with the section and songOf helpers to check
 * constant meters, ramps, per-beat tempi, bars that hold an uneven number of ticks, defaults
 * filling open sections, the round trips of the queries, rounding to a sample, and the clamping of
 * empty or out-of-range input.
 */
#include "RandomSong.h"
#include "SongReference.h"
#include "engine/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
    // An empty subdivision leaves the choice to the defaults, as the open section in the defaults
    // test shows.
    Song::Section section (int bars, Song::TimeSignature meter, Song::Tempo tempo, std::optional<int> subdivision = {})
    {
        Song::Section s;
        s.bars = bars;
        s.meter = meter;
        s.tempo = std::move (tempo);
        s.subdivisionIndex = subdivision;
        return s;
    }

    Song songOf (std::vector<Song::Section> sections)
    {
        Song song;
        song.name = "test";
        song.sections = std::move (sections);
        return song;
    }

    // Subdivision indices. Ticks count note values, not beats: 4/4 in quarters gives 4 ticks a
    // bar, 6/8 in eighths 6, and 3/2 in halves 3.
    constexpr int halves = 0, quarters = 1, eighths = 2, triplets = 3, sixteenths = 4;

    /** Every tick of the map, walked forward from the first, against the reference. */
    void expectMatchesReference (const Song& song, const Song::Defaults& defaults, double sampleRate, const std::string& what)
    {
        SCOPED_TRACE (what + " at " + std::to_string (sampleRate));

        const TempoMap map (song, defaults, sampleRate);
        const auto reference = SongReference::ticks (song, defaults, sampleRate);

        // The extra reference entry is the song's end.
        ASSERT_EQ (map.getNumTicks() + 1, (juce::int64) reference.size());
        EXPECT_NEAR (map.getLengthInSamples(), (double) reference.back().exactSample, 1.0e-4);

        // Only nextTick is used from here on, so an error that grows from tick to tick shows up.
        auto tick = map.tickAt (0);

        for (size_t i = 0; i < reference.size(); ++i, tick = map.nextTick (tick))
        {
            const auto& expected = reference[i];
            const auto error = std::abs ((long double) tick.exactSample - expected.exactSample);

            // Far inside one sample: an error of this size could move a tick only where its time lies a hair from a whole sample.
            if (error > 1.0e-4L || tick.index != (juce::int64) i || tick.position.section != expected.section
                || tick.position.bar != expected.bar || tick.position.tick != expected.tick
                || std::abs (tick.sample - (juce::int64) std::floor (expected.exactSample + 1.0e-6L)) > 1)
            {
                // FAIL returns from the function, so only the first tick that disagrees is
                // reported.
                FAIL() << "tick " << i << " (section " << expected.section << ", bar " << expected.bar << ", tick " << expected.tick
                       << "): map " << tick.exactSample << " (section " << tick.position.section << ", bar " << tick.position.bar
                       << ", tick " << tick.position.tick << "), reference " << (double) expected.exactSample;
            }
        }

        // One past the last tick is the end marker.
        EXPECT_TRUE (map.tickAt (map.getNumTicks()).isEnd);
    }
}

TEST (TempoMap, RandomSongsAgreeWithTheReferenceAtEveryTickAndRate)
{
    // Besides the common rates, an uneven one, at which tick times seldom fall on whole samples.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 33331.0 })
        for (int seed = 1; seed <= 4; ++seed)
        {
            // The generator is seeded, so every run builds the same songs; the defaults and the
            // song both draw from it.
            juce::Random random (seed);
            const auto defaults = RandomSong::defaults (random);
            expectMatchesReference (RandomSong::song (random, {}), defaults, rate, "seed " + std::to_string (seed));
        }
}

TEST (TempoMap, AnHoursLongSongOfHundredsOfSectionsDoesNotDrift)
{
    RandomSong::Options options;
    options.numSections = 300;
    options.maxBars = 40;
    options.longBars = 999;

    const auto song = RandomSong::song (77, options);
    const Song::Defaults defaults;
    const TempoMap map (song, defaults, 96000.0);

    // More than 10800 s at 96 kHz is over a billion samples, all compared tick by tick below.
    EXPECT_GT (map.getLengthInSeconds(), 3.0 * 3600.0);
    expectMatchesReference (song, defaults, 96000.0, "long song");

    // Printed for information only; nothing is asserted.
    std::cout << "[ song     ] " << map.getNumSections() << " sections, " << map.getNumBars() << " bars, " << map.getNumTicks()
              << " ticks, " << map.getLengthInSeconds() / 3600.0 << " hours at 96 kHz" << std::endl;
}

TEST (TempoMap, TicksOfPlainMetersFallOnWholeSamples)
{
    // 4/4 at 120 at 48 kHz: every tick exactly 24000 samples after the last, none a sample late.
    const TempoMap map (songOf ({ section (250, { 4, 4 }, Song::Tempo::constant (120.0), quarters),
                                  section (250, { 6, 8 }, Song::Tempo::constant (240.0), eighths),
                                  section (100, { 3, 2 }, Song::Tempo::constant (30.0), halves) }),
                        {}, 48000.0);

    // 250 · 4 + 250 · 6 + 100 · 3 = 2800 ticks.
    ASSERT_EQ (map.getNumTicks(), 1000 + 1500 + 300);

    juce::int64 expected = 0;
    for (auto tick = map.tickAt (0); ! tick.isEnd; tick = map.nextTick (tick))
    {
        ASSERT_EQ (tick.sample, expected) << "tick " << tick.index;
        // Tick lengths at 48 kHz: 60 / 120 s = 24000 for the 4/4 section, 60 / 240 s = 12000 for
        // the 6/8 one, and 60 / 30 s = 96000 for the 3/2 one.
        expected += tick.position.section == 2 ? 96000 : (tick.position.section == 1 ? 12000 : 24000);
    }

    // The products are whole numbers, so the lengths can be compared exactly.
    EXPECT_EQ (map.getLengthInSamples(), 1000 * 24000.0 + 1500 * 12000.0 + 300 * 96000.0);
}

TEST (TempoMap, ARampFollowsTheIntegralOfItsTempo)
{
    // 4 beats from 60 to 120: beat b at 60 N / (T2 - T1) ln ((T1 + (T2 - T1) b / N) / T1) seconds.
    const TempoMap map (songOf ({ section (1, { 4, 4 }, Song::Tempo::ramp (60.0, 120.0), quarters) }), {}, 48000.0);

    // With T1 = 60, T2 = 120 and N = 4 the formula is 4 ln (1 + b / 4); beat 1 is at 4 ln 1.25 ≈
    // 0.893 s.
    const double expected[] = { 0.0, 4.0 * std::log (1.25), 4.0 * std::log (1.5), 4.0 * std::log (1.75), 4.0 * std::log (2.0) };

    for (int beat = 0; beat <= 4; ++beat)
        EXPECT_NEAR (map.exactSampleOf (beat), expected[beat] * 48000.0, 1.0e-6) << "beat " << beat;

    // The tempo rises linearly with the beat count: beat 2 of 4 gives 60 + 60 · 2 / 4 = 90, and
    // tempoAt finds the same value at that time.
    EXPECT_DOUBLE_EQ (map.tickAt (2).bpm, 90.0);
    EXPECT_NEAR (map.tempoAt (expected[2] * 48000.0), 90.0, 1.0e-9);
    EXPECT_NEAR (map.tempoAt (map.getLengthInSamples()), 120.0, 1.0e-9);

    // Down as well as up, and a ramp between nearly equal tempi as exact as a constant tempo.
    const TempoMap down (songOf ({ section (2, { 3, 4 }, Song::Tempo::ramp (180.0, 90.0), quarters) }), {}, 44100.0);
    // 2 bars of 3/4 are 6 beats; beat 3 falls at −4 ln (135 / 180) = −4 ln 0.75 ≈ 1.151 s.
    EXPECT_NEAR (down.exactSampleOf (3), 60.0 * 6 / -90.0 * std::log ((180.0 - 90.0 * 3 / 6) / 180.0) * 44100.0, 1.0e-6);

    const TempoMap flat (songOf ({ section (999, { 16, 8 }, Song::Tempo::ramp (100.0, 100.0 + 1.0e-9), eighths) }), {}, 48000.0);
    // 999 bars of 16 eighths at 28800 samples each are 460339200 samples, shortened to first order
    // by the tempo rising by 1e-9; the closed form divides by T2 − T1 = 1e-9, yet the test allows
    // only 1e-4 samples of error.
    EXPECT_NEAR (flat.getLengthInSamples(), 999.0 * 16 * 28800.0 * (1.0 - 0.5e-9 / 100.0), 1.0e-4);
}

TEST (TempoMap, ATempoEachBeatHoldsOverItsBeat)
{
    const TempoMap map (songOf ({ section (1, { 4, 4 }, Song::Tempo::eachBeat ({ 120.0, 60.0, 240.0, 90.0 }), sixteenths) }),
                        {}, 48000.0);

    // One bar of 4/4 in sixteenths.
    ASSERT_EQ (map.getNumTicks(), 16);

    // Sixteenths: four ticks a beat, evenly over each beat's own length.
    const double beatStarts[] = { 0.0, 24000.0, 72000.0, 84000.0, 116000.0 };

    // Beat lengths at 48 kHz: 120 gives 24000, 60 gives 48000, 240 gives 12000 and 90 gives 32000,
    // which add up to the beat starts above.
    for (int tick = 0; tick < 16; ++tick)
    {
        const auto beat = tick / 4;
        // e.g. tick 9: beat 2 runs from 72000 to 84000, so within = 12000 · 1 / 4 = 3000 and the
        // tick is at 75000.
        const auto within = (beatStarts[beat + 1] - beatStarts[beat]) * (tick % 4) / 4.0;
        EXPECT_DOUBLE_EQ (map.exactSampleOf (tick), beatStarts[beat] + within) << "tick " << tick;
        EXPECT_EQ (map.tickAt (tick).beatInBar, beat);
        EXPECT_EQ (map.tickAt (tick).onBeat, tick % 4 == 0);
    }

    EXPECT_DOUBLE_EQ (map.getLengthInSamples(), 116000.0);
    // 80000 lies in beat 2 (72000 to 84000), at 240 BPM; 100000 lies in beat 3, at 90.
    EXPECT_DOUBLE_EQ (map.tempoAt (80000.0), 240.0);
    EXPECT_DOUBLE_EQ (map.tempoAt (100000.0), 90.0);
}

TEST (TempoMap, EveryBarStartsOnATickWhateverTheSubdivision)
{
    // 3/8 in triplet eighths: 4.5 ticks' worth, so five ticks, the last a third of a beat long.
    const TempoMap threeEighths (songOf ({ section (2, { 3, 8 }, Song::Tempo::constant (120.0), triplets) }), {}, 48000.0);
    // 3 beats of 1.5 ticks are 4.5 ticks, which become 5 ticks a bar.
    ASSERT_EQ (threeEighths.getSection (0).ticksPerBar, 5);
    ASSERT_EQ (threeEighths.getSection (0).ticksPerBeat(), 1.5);

    const double beat = 24000.0;
    // A triplet tick is 2/3 of a beat, 16000 samples; the fifth tick starts at 64000 and lasts the
    // 8000 left before the bar ends at 72000.
    const double expected[] = { 0, beat * 2 / 3, beat * 4 / 3, beat * 2, beat * 8 / 3, beat * 3 };
    const bool onBeat[] = { true, false, false, true, false, true };

    for (int tick = 0; tick < 6; ++tick)
    {
        EXPECT_NEAR (threeEighths.exactSampleOf (tick), expected[tick], 1.0e-9) << "tick " << tick;
        EXPECT_EQ (threeEighths.tickAt (tick).onBeat, onBeat[tick]) << "tick " << tick;
    }

    // Tick 5 starts the second bar at 72000 rather than a triplet later.
    EXPECT_EQ (threeEighths.tickAt (5).position.bar, 1);

    // 5/4 in half notes: ticks on beats 1, 3 and 5; 3/8 in half notes: on the downbeat alone.
    const TempoMap halvesOf5 (songOf ({ section (1, { 5, 4 }, Song::Tempo::constant (60.0), halves),
                                        section (2, { 3, 8 }, Song::Tempo::constant (60.0), halves) }),
                              {}, 1000.0);
    // At 1000 Hz a quarter at 60 BPM is 1000 samples, so ticks fall at 0, 2000 and 4000; the last
    // lasts one quarter, until the bar ends at 5000.
    EXPECT_EQ (halvesOf5.getSection (0).ticksPerBar, 3);
    EXPECT_EQ (halvesOf5.getSection (1).ticksPerBar, 1);
    EXPECT_DOUBLE_EQ (halvesOf5.exactSampleOf (2), 4000.0);
    EXPECT_EQ (halvesOf5.tickAt (2).beatInBar, 4);
    EXPECT_DOUBLE_EQ (halvesOf5.exactSampleOf (3), 5000.0);
    // The 3/8 bars are 3000 samples each with one tick, so the fifth tick is at 5000 + 3000.
    EXPECT_DOUBLE_EQ (halvesOf5.exactSampleOf (4), 8000.0);
    EXPECT_EQ (halvesOf5.getNumTicks(), 5);
}

TEST (TempoMap, ThePanelFillsInWhatASectionLeavesOpen)
{
    // Meter, subdivision, pattern and volume are left unset and come from the defaults.
    Song::Section open;
    open.bars = 2;
    open.tempo = Song::Tempo::constant (90.0);

    Song::Defaults defaults;
    defaults.meter = { 7, 8 };
    defaults.subdivisionIndex = sixteenths;
    defaults.pattern = PracticeSettings::makeDefaultPattern (false);
    defaults.pattern[3] = BeatLevel::silent;

    auto own = open;
    own.meter = Song::TimeSignature { 3, 4 };
    own.subdivisionIndex = quarters;
    own.pattern = { BeatLevel::soft, BeatLevel::accent, BeatLevel::silent };
    own.volume = 0.25;

    const TempoMap map (songOf ({ open, own }), defaults, 48000.0);

    EXPECT_EQ (map.getSection (0).beatsPerBar, 7);
    EXPECT_EQ (map.getSection (0).beatValue, 8);
    // 7 eighths in sixteenths are 14 ticks a bar.
    EXPECT_EQ (map.getSection (0).ticksPerBar, 14);
    // The pattern is indexed by beat: tick 6 of 14 is beat 3, which the defaults made silent.
    EXPECT_EQ (map.tickAt (6).beatLevel, BeatLevel::silent);
    EXPECT_EQ (map.tickAt (0).beatLevel, BeatLevel::normal);
    // A section with no volume of its own gets 1.
    EXPECT_EQ (map.getSection (0).volume, 1.0f);

    EXPECT_EQ (map.getSection (1).ticksPerBar, 3);
    EXPECT_EQ (map.getSection (1).volume, 0.25f);
    // Bars are counted across the song: bars 0 and 1 are in the first section, so bar 2 starts the
    // second.
    const auto first = map.firstTickOfBar (2);
    EXPECT_EQ (first.position.section, 1);
    // The section's own pattern, soft, accent, silent, on its three quarter ticks.
    EXPECT_EQ (first.beatLevel, BeatLevel::soft);
    EXPECT_EQ (map.nextTick (first).beatLevel, BeatLevel::accent);
    EXPECT_EQ (map.nextTick (map.nextTick (first)).beatLevel, BeatLevel::silent);

    // A section without its own meter follows the panel's: 2 bars of 7 eighths at 90 eighths a minute.
    EXPECT_DOUBLE_EQ (map.getSection (1).start, 14.0 * 32000.0);
    // 14 eighths of the first section plus 6 quarters of the second, all at 90 beats a minute.
    EXPECT_DOUBLE_EQ (songOf ({ open, own }).lengthInSeconds (defaults), 14 * 60.0 / 90.0 + 6 * 60.0 / 90.0);
}

TEST (TempoMap, QueriesFindTicksSectionsBarsAndTempi)
{
    juce::Random random (5);
    const auto song = RandomSong::song (random, {});
    const auto defaults = RandomSong::defaults (random);
    const TempoMap map (song, defaults, 44100.0);

    for (int trial = 0; trial < 3000; ++trial)
    {
        // nextInt64 may be negative, so the remainder is passed through abs to give an index from
        // 0 to n − 1.
        const auto index = random.nextInt64() % map.getNumTicks();
        const auto tick = map.tickAt (std::abs (index));
        const auto& s = map.getSection (tick.position.section);

        // A bar in the song is the section's first bar plus the bar within the section, and that
        // bar's first tick is the tick's index less its tick within the bar.
        ASSERT_EQ (tick.barInSong, s.firstBar + tick.position.bar);
        ASSERT_EQ (map.firstTickOfBar (tick.barInSong).index, tick.index - tick.position.tick);
        ASSERT_EQ (map.exactSampleOf (tick.position), tick.exactSample);
        ASSERT_EQ (map.exactSampleOf (tick.index), tick.exactSample);

        // Times find their tick, section and tempo again.
        ASSERT_EQ (map.firstTickAtOrAfter (tick.exactSample).index, tick.index);
        // A thousandth of a sample past a tick, the first tick at or after is already the next
        // one.
        ASSERT_EQ (map.firstTickAtOrAfter (tick.exactSample + 1.0e-3).index, tick.index + 1);
        ASSERT_EQ (map.sectionAt (tick.exactSample + 1.0e-3), tick.position.section);
        // A tenth of a millionth past the tick, so a ramp has barely moved the tempo from the
        // tick's own bpm.
        ASSERT_NEAR (map.tempoAt (tick.exactSample + 1.0e-7), tick.bpm, 1.0e-6 * tick.bpm);
        ASSERT_NEAR (map.beatAt (tick.exactSample + 1.0e-7), s.beatOfTick (tick.position.bar, tick.position.tick), 1.0e-6);
    }

    // Each section starts where the one before it ends.
    for (int i = 1; i < map.getNumSections(); ++i)
    {
        const auto& before = map.getSection (i - 1);
        // Section boundaries may differ by at most a millionth of a sample.
        ASSERT_NEAR (map.getSection (i).start, before.start + before.length, 1.0e-6);
        ASSERT_EQ (map.tickAt (map.getSection (i).firstTick).exactSample, map.getSection (i).start);
    }

    // Past either end: the first tick, or the song's end.
    EXPECT_EQ (map.tickAt (-5).index, 0);
    EXPECT_TRUE (map.tickAt (map.getNumTicks() + 5).isEnd);
    EXPECT_TRUE (map.nextTick (map.tickAt (map.getNumTicks() - 1)).isEnd);
    EXPECT_TRUE (map.firstTickAtOrAfter (map.getLengthInSamples()).isEnd);
    EXPECT_EQ (map.firstTickAtOrAfter (-100.0).index, 0);
    EXPECT_TRUE (map.firstTickOfBar (map.getNumBars()).isEnd);
    // The end marker carries the song's length as its time.
    EXPECT_EQ (map.tickAt (map.getNumTicks()).exactSample, map.getLengthInSamples());
    // A time far past the end still belongs to the last section.
    EXPECT_EQ (map.sectionAt (1.0e300), map.getNumSections() - 1);
}

TEST (TempoMap, ATickSoundsOnTheFirstSampleAtOrAfterItsTime)
{
    // The expected values are the floor of the time after a small upward tolerance: 24000.5 gives
    // 24000, 1e-10 short of 24000 counts as 24000, and 1e-5 short stays at 23999.
    EXPECT_EQ (TempoMap::soundingSample (24000.0), 24000);
    EXPECT_EQ (TempoMap::soundingSample (23999.9999999999), 24000);   // floating-point error, not an earlier time
    EXPECT_EQ (TempoMap::soundingSample (23999.99999), 23999);
    EXPECT_EQ (TempoMap::soundingSample (24000.5), 24000);
    EXPECT_EQ (TempoMap::soundingSample (0.0), 0);
    // 4e9 is past the range of a signed 32-bit int.
    EXPECT_EQ (TempoMap::soundingSample (4.0e9 + 0.75), (juce::int64) 4000000000);
}

TEST (TempoMap, AnEmptyOrInvalidSongGivesASafeMap)
{
    // The song has no sections, so the map has no ticks.
    const TempoMap empty (Song {}, {}, 48000.0);
    EXPECT_EQ (empty.getNumTicks(), 0);
    EXPECT_EQ (empty.getLengthInSamples(), 0.0);
    EXPECT_TRUE (empty.tickAt (0).isEnd);
    EXPECT_TRUE (empty.firstTickAtOrAfter (10.0).isEnd);
    EXPECT_EQ (empty.exactSampleOf (TempoMap::TickPosition { 3, 4, 5 }), 0.0);
    // Even an empty map answers for a section it does not have, with one bar.
    EXPECT_EQ (empty.getSection (7).bars, 1);
    EXPECT_EQ (empty.tempoAt (5.0), 120.0);

    // Values out of range are brought into it, never followed into a crash or a NaN.
    Song::Section wild;
    wild.bars = 100000;
    wild.meter = Song::TimeSignature { 500, 3 };
    wild.tempo = Song::Tempo::eachBeat ({ std::nan (""), -4.0 });
    wild.volume = 7.0;
    wild.subdivisionIndex = 99;
    wild.pattern.assign (100, (BeatLevel) 9);

    // A negative sample rate is replaced by 48000.
    const TempoMap map (songOf ({ wild }), {}, -1.0);
    EXPECT_EQ (map.getSampleRate(), 48000.0);
    // 100000 bars are cut to Song::maxBars and a volume of 7 to 1.
    EXPECT_EQ (map.getSection (0).bars, Song::maxBars);
    EXPECT_EQ (map.getSection (0).volume, 1.0f);
    EXPECT_TRUE (std::isfinite (map.getLengthInSamples()));
    EXPECT_GT (map.getLengthInSamples(), 0.0);

    // Every tick's time must be finite and its level no higher than silent, so the level 9 in the
    // pattern is not passed through.
    for (auto tick = map.tickAt (0); ! tick.isEnd; tick = map.nextTick (tick))
        ASSERT_TRUE (std::isfinite (tick.exactSample) && (int) tick.beatLevel <= (int) BeatLevel::silent);
}
