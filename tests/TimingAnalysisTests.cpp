#include "engine/TimingAnalysis.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr double roundTrip = 960.0;     // 20 ms

    /** Ticks of a bar of four quarter notes at 120 BPM from the given bar on; silent bars as given. */
    void addBars (TimingAnalysis& analysis, int firstBar, int numBars, std::initializer_list<int> silentBars = {},
                  int ticksPerBeat = 1)
    {
        const auto spacing = 24000.0 / ticksPerBeat;

        for (int bar = firstBar; bar < firstBar + numBars; ++bar)
            for (int k = 0; k < 4 * ticksPerBeat; ++k)
            {
                GridTick tick;
                tick.sample = (juce::int64) std::floor (((bar - 1) * 4 * ticksPerBeat + k) * spacing);
                tick.bar = bar;
                tick.beat = k / ticksPerBeat + 1;
                tick.tickInBeat = k % ticksPerBeat + 1;
                tick.sounds = std::find (silentBars.begin(), silentBars.end(), bar) == silentBars.end();
                tick.bpm = 120.0f;
                tick.spacing = spacing;
                analysis.addTick (tick);
            }
    }

    /** A run of four bars of eighths at 120 BPM: the given function adds the onsets of each
        tick (k from 0, at the tick's sample) and of the first tick after them (k = 32). */
    template <typename AddOnsets>
    void playEighths (TimingAnalysis& analysis, AddOnsets&& addOnsets)
    {
        analysis.start (rate, roundTrip);
        addBars (analysis, 1, 4, {}, 2);

        for (int k = 0; k <= 32; ++k)
            addOnsets (k, k * 12000.0);

        addBars (analysis, 5, 1, {}, 2);
        analysis.finish();
    }

    /** A note heard on the given tick sample, offset by the given milliseconds. */
    HeardOnset noteAt (double tickSample, double offsetMs, float levelDb = -10.0f)
    {
        return { (juce::int64) std::llround (tickSample + roundTrip + offsetMs * rate / 1000.0), levelDb };
    }
}

TEST (TimingAnalysis, MatchesEachNoteToTheNearestTickCorrectedByTheRoundTrip)
{
    TimingAnalysis analysis;
    analysis.start (rate, roundTrip);
    addBars (analysis, 1, 2, {}, 2);

    // Eighth-note ticks 12000 apart: early on beats, late on the "and"s; beat 2 rested.
    const double offsets[] = { -12.0, 8.0, 0.0, 0.0, -10.0, 6.0, -14.0, 10.0 };
    for (int k = 0; k < 8; ++k)
        if (k != 2)
            analysis.addOnset (noteAt (k * 12000.0, offsets[k]));

    analysis.finish();
    const auto notes = analysis.getNotes();
    ASSERT_EQ (notes.size(), 7u);
    EXPECT_NEAR (notes[0].offsetMs, -12.0, 0.03);
    EXPECT_NEAR (notes[1].offsetMs, 8.0, 0.03);
    EXPECT_EQ (analysis.getTicks()[notes[1].tick].tickInBeat, 2);
    EXPECT_EQ (analysis.getTicks()[notes[2].tick].beat, 2);

    const auto figures = analysis.getFigures();
    EXPECT_EQ (figures.notes, 7);
    EXPECT_EQ (figures.extraNotes, 0);
    EXPECT_NEAR (figures.meanMs, (-12.0 + 8.0 + 0.0 - 10.0 + 6.0 - 14.0 + 10.0) / 7.0, 0.03);
    ASSERT_EQ (figures.beats.size(), 4u);
    EXPECT_NEAR (figures.beats[2].meanMs, -2.0, 0.03);     // beat 3: -10 and +6
    ASSERT_EQ (figures.ticksInBeat.size(), 2u);
    EXPECT_NEAR (figures.ticksInBeat[0].meanMs, (-12.0 - 10.0 - 14.0) / 3.0, 0.03);
    EXPECT_NEAR (figures.ticksInBeat[1].meanMs, (8.0 + 0.0 + 6.0 + 10.0) / 4.0, 0.03);
}

TEST (TimingAnalysis, ExtraNotesAndSecondNotesOnATickAreNoOffsets)
{
    TimingAnalysis analysis;
    analysis.start (rate, roundTrip);
    addBars (analysis, 1, 1);

    analysis.addOnset (noteAt (0.0, 4.0));
    analysis.addOnset (noteAt (0.0, 170.0));        // a third of 500 ms is 166.7: extra
    analysis.addOnset (noteAt (24000.0, 160.0));    // within a third: a late note
    // Two on one tick: the first stands, though the second is nearer (its sound going on,
    // or a second stroke), unless the second is clearly louder.
    analysis.addOnset (noteAt (48000.0, -30.0));
    analysis.addOnset (noteAt (48000.0, 20.0, -7.0));
    analysis.addOnset (noteAt (72000.0, -25.0, -20.0));
    analysis.addOnset (noteAt (72000.0, 5.0, -10.0));
    analysis.finish();

    const auto figures = analysis.getFigures();
    EXPECT_EQ (figures.notes, 4);
    EXPECT_EQ (figures.extraNotes, 3);

    const auto notes = analysis.getNotes();
    ASSERT_EQ (notes.size(), 4u);
    EXPECT_NEAR (notes[1].offsetMs, 160.0, 0.03);
    EXPECT_NEAR (notes[2].offsetMs, -30.0, 0.03);
    EXPECT_NEAR (notes[3].offsetMs, 5.0, 0.03);
}

TEST (TimingAnalysis, AnOnsetAfterTheLastTickWaitsForTheNextOrTheEnd)
{
    TimingAnalysis analysis;
    analysis.start (rate, 0.0);
    addBars (analysis, 1, 1);

    // 350 ms after the last tick: the next tick, 150 ms on, will be nearer.
    analysis.addOnset ({ 72000 + 16800, -10.0f });
    EXPECT_EQ (analysis.getFigures().notes, 0);
    EXPECT_EQ (analysis.getFigures().extraNotes, 0);

    addBars (analysis, 2, 1);
    const auto notes = analysis.getNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (analysis.getTicks()[notes[0].tick].bar, 2);
    EXPECT_NEAR (notes[0].offsetMs, -150.0, 0.03);

    // Long after the run's last tick, an onset is no part of it.
    analysis.addOnset ({ 8 * 24000 + 20000, -10.0f });
    analysis.finish();
    EXPECT_EQ (analysis.getFigures().extraNotes, 0);
}

TEST (TimingAnalysis, SilentStretchGivesThePlayersTempoAndTheReturn)
{
    TimingAnalysis analysis;
    analysis.start (rate, roundTrip);
    addBars (analysis, 1, 6, { 3, 4 });

    // Steady in bars 1 and 2 (though never twice the same); through bars 3 and 4 at 126 BPM from the start of bar 3;
    // back 38 ms early on bar 5, then steady.
    for (int k = 0; k < 8; ++k)
        analysis.addOnset (noteAt (k * 24000.0, k % 2 == 0 ? 3.0 : -3.0));

    const auto playerSpacing = 48000.0 * 60.0 / 126.0;
    for (int k = 0; k < 8; ++k)
        analysis.addOnset ({ (juce::int64) std::llround (8 * 24000.0 + roundTrip + k * playerSpacing), -10.0f });

    analysis.addOnset (noteAt (16 * 24000.0, -38.0));
    for (int k = 17; k < 24; ++k)
        analysis.addOnset (noteAt (k * 24000.0, k % 2 == 0 ? 5.0 : -1.0));

    analysis.finish();
    const auto figures = analysis.getFigures();
    ASSERT_EQ (figures.gaps.size(), 1u);
    EXPECT_EQ (figures.gaps[0].firstBar, 3);
    EXPECT_EQ (figures.gaps[0].lastBar, 4);
    EXPECT_FLOAT_EQ (figures.gaps[0].clickBpm, 120.0f);
    ASSERT_TRUE (figures.gaps[0].playerBpm.has_value());
    EXPECT_NEAR (*figures.gaps[0].playerBpm, 126.0, 0.02);
    ASSERT_TRUE (figures.gaps[0].returnMs.has_value());
    EXPECT_NEAR (*figures.gaps[0].returnMs, -38.0, 0.03);

    // Every note of the gap counts in the run's figures too.
    EXPECT_EQ (figures.notes, 24);
}

TEST (TimingAnalysis, AStretchIsKnownOnlyOnceTheClickIsBack)
{
    TimingAnalysis analysis;
    analysis.start (rate, 0.0);
    addBars (analysis, 1, 3, { 2, 3 });
    EXPECT_TRUE (analysis.getFigures().gaps.empty());

    addBars (analysis, 4, 1);
    const auto figures = analysis.getFigures();
    ASSERT_EQ (figures.gaps.size(), 1u);
    EXPECT_EQ (figures.gaps[0].lastBar, 3);
    EXPECT_FALSE (figures.gaps[0].playerBpm.has_value());
    EXPECT_FALSE (figures.gaps[0].returnMs.has_value());
}

TEST (TimingAnalysis, TheClicksOwnSoundIsNoNote)
{
    TimingAnalysis analysis;
    playEighths (analysis, [&] (int k, double tick)
    {
        if (k == 32)
            analysis.addOnset (noteAt (tick, 1.0, -10.0f));                     // a note on the click's place, as loud as the others
        else if (k % 2 == 0)
            analysis.addOnset (noteAt (tick, -15.0 + (k % 5) * 6.0, -10.0f));     // the player, on the beats
        else if (k < 12)
            analysis.addOnset (noteAt (tick, 0.7, -19.0f));                     // the click's own sound, where it arrives
        else
            analysis.addOnset (noteAt (tick, 61.0 + (k % 3) * 0.3, -20.0f));   // and a later part of it, again and again
    });

    // The note on the click's place is a note.
    const auto figures = analysis.getFigures();
    EXPECT_EQ (figures.notes, 17);
    EXPECT_EQ (figures.extraNotes, 0);

    for (const auto& note : analysis.getNotes())
        EXPECT_GT (note.levelDb, -12.0f);
}

TEST (TimingAnalysis, WhereThePlayerSeldomPlaysAnOnsetOnTheClicksPlaceIsTheClick)
{
    // The player plays the beats only; the eighths' click comes back exactly where it arrives,
    // as loud as the notes (a kick's notes lose their weight to the detector's high-pass):
    // the click, not notes. A player who plays the eighths too has played one that lands there.
    const auto run = [] (bool playsEighths)
    {
        TimingAnalysis analysis;
        playEighths (analysis, [&] (int k, double tick)
        {
            if (k == 32)
                return;

            if (k % 2 == 0)
                analysis.addOnset (noteAt (tick, -12.0 + (k % 5) * 5.0));
            else if (k % 4 == 1)
                analysis.addOnset (noteAt (tick, playsEighths ? -9.0 + (k % 3) * 4.0 : 0.5, -9.0f));
            else if (playsEighths && k == 31)
                analysis.addOnset (noteAt (tick, 0.5, -9.0f));
        });

        return analysis.getFigures();
    };

    const auto beatsOnly = run (false);
    EXPECT_EQ (beatsOnly.notes, 16);
    EXPECT_EQ (beatsOnly.extraNotes, 0);

    const auto eighthsToo = run (true);
    EXPECT_EQ (eighthsToo.notes, 25);
}

TEST (TimingAnalysis, TheClicksSoundIsKnownBesideThePlayersNotesHoweverOftenItIsHeard)
{
    // The player plays most beats, 11 dB over the click's own sound, which is heard on every
    // eighth between and on the beats the player rests: more often than the notes. Most of it
    // comes back exactly; some arrives up to 3 ms before its place, a little apart each time.
    // It is weighed against the player's notes, not against a median it pulled down itself.
    TimingAnalysis analysis;
    playEighths (analysis, [&] (int k, double tick)
    {
        const bool rest = k % 8 == 6;

        if (k % 2 == 0 && ! rest)
            analysis.addOnset (noteAt (tick, -22.0 + k * 0.37, -6.0f + (float) (k % 3)));
        else if (k % 8 == 3 || rest)
            analysis.addOnset (noteAt (tick, -2.3 - (k % 5) * 0.15, -17.0f));
        else
            analysis.addOnset (noteAt (tick, 0.5, -17.0f));
    });

    EXPECT_EQ (analysis.getFigures().notes, 13);
    EXPECT_EQ (analysis.getFigures().extraNotes, 0);

    for (const auto& note : analysis.getNotes())
        EXPECT_GT (note.levelDb, -7.0f);

    // Heard once only, 3 ms early, as loud as the notes, where the player never plays: the click.
    TimingAnalysis once;
    playEighths (once, [&] (int k, double tick)
    {
        if (k % 2 == 0)
            once.addOnset (noteAt (tick, -22.0 + k * 0.37, -6.0f));
        else if (k == 9)
            once.addOnset (noteAt (tick, -3.0, -6.5f));
    });

    EXPECT_EQ (once.getFigures().notes, 17);
}

TEST (TimingAnalysis, ARiseJustAfterTheClicksSoundIsTheNotePlayedWithIt)
{
    // On every other beat the detector heard the click's own sound first and took the note
    // played 8 ms later for that sound going on: the note is the later rise. A later rise
    // after a note (its tone swelling) or after the click's sound where nothing was played
    // (its echo, as quiet as the click) is no note, nor an extra one.
    TimingAnalysis analysis;
    playEighths (analysis, [&] (int k, double tick)
    {
        auto withLaterRise = [] (HeardOnset onset, double tickSample, double offsetMs, float levelDb)
        {
            onset.laterRise = noteAt (tickSample, offsetMs).sample;
            onset.laterRiseLevelDb = levelDb;
            return onset;
        };

        if (k % 4 == 2)
            analysis.addOnset (withLaterRise (noteAt (tick, 0.5, -19.0f), tick, 8.0 + k * 0.05, -10.0f));
        else if (k % 4 == 0)
            analysis.addOnset (withLaterRise (noteAt (tick, -12.0 + k * 0.21, -10.0f), tick, 10.0, -8.0f));
        else if (k == 5)
            analysis.addOnset (withLaterRise (noteAt (tick, 0.5, -19.0f), tick, 9.0, -18.0f));
        else
            analysis.addOnset (noteAt (tick, 0.5, -19.0f));
    });

    const auto figures = analysis.getFigures();
    EXPECT_EQ (figures.notes, 17);
    EXPECT_EQ (figures.extraNotes, 0);

    for (const auto& note : analysis.getNotes())
    {
        const auto k = juce::roundToInt ((double) (note.heardSample - (juce::int64) roundTrip) / 12000.0);

        if (k % 4 == 2)
            EXPECT_NEAR (note.offsetMs, 8.0 + k * 0.05, 0.05);
        else
            EXPECT_NEAR (note.offsetMs, -12.0 + k * 0.21, 0.05);
    }
}

TEST (TimingAnalysis, TheRoomsFirstEchoesOfTheClickAreNoNotes)
{
    // An echo of the click from the room, 7 ms after its place and 12 dB under the notes,
    // heard once: the click's sound. A soft note there, 7 dB under the others, is a note.
    TimingAnalysis analysis;
    playEighths (analysis, [&] (int k, double tick)
    {
        if (k % 2 == 0)
            analysis.addOnset (noteAt (tick, -15.0 + k * 0.43, -8.0f));
        else if (k == 9)
            analysis.addOnset (noteAt (tick, 7.0, -20.0f));
        else if (k == 21)
            analysis.addOnset (noteAt (tick, 6.0, -15.0f));
        else
            analysis.addOnset (noteAt (tick, 0.5, -20.0f));
    });

    EXPECT_EQ (analysis.getFigures().notes, 18);
    EXPECT_EQ (analysis.getFigures().extraNotes, 0);
}

TEST (TimingAnalysis, OnsetsFarUnderTheNotesAreNoneOfThePlayers)
{
    // Onsets 20 dB under the notes, on ticks and between them, anywhere after the clicks:
    // neither notes nor extra ones. A soft note 15 dB under the others is still a note.
    TimingAnalysis analysis;
    analysis.start (rate, roundTrip);
    addBars (analysis, 1, 2);

    for (int k = 0; k < 8; ++k)
    {
        const auto tick = k * 24000.0;

        if (k == 5)
        {
            analysis.addOnset (noteAt (tick, 3.0, -40.0f));
            continue;
        }

        analysis.addOnset (noteAt (tick, k == 3 ? -20.0 : (k == 6 ? 12.0 : 6.0), k == 6 ? -25.0f : -10.0f));
        analysis.addOnset (noteAt (tick, 230.0 + k * 7.0, -31.0f));
    }

    analysis.finish();
    const auto figures = analysis.getFigures();
    EXPECT_EQ (figures.notes, 7);
    EXPECT_EQ (figures.extraNotes, 0);
    EXPECT_NEAR (figures.meanMs, (5 * 6.0 - 20.0 + 12.0) / 7.0, 0.03);
}

TEST (TimingAnalysis, SaysWhetherTheLastEightBarsRushOrDrag)
{
    TimingFigures figures;
    EXPECT_TRUE (figures.describeRecent().isEmpty());

    figures.recentNotes = 12;
    figures.recentMeanMs = -12.4;
    EXPECT_EQ (figures.describeRecent(), "rushing, 12 ms early");
    figures.recentMeanMs = 7.0;
    EXPECT_EQ (figures.describeRecent(), "dragging, 7 ms late");
    figures.recentMeanMs = 3.0;
    EXPECT_EQ (figures.describeRecent(), "steady");

    // Only the last eight bars count.
    TimingAnalysis analysis;
    analysis.start (rate, 0.0);
    addBars (analysis, 1, 12);
    // A player's notes, never twice at the same distance: 20 ms late, then 15 ms early.
    for (int k = 0; k < 48; ++k)
        analysis.addOnset ({ (juce::int64) std::llround (k * 24000 + (k < 16 ? 960 : -720) + (k - 32) * 5.3), -10.0f });
    analysis.finish();

    EXPECT_EQ (analysis.getFigures().recentNotes, 32);
    EXPECT_NEAR (analysis.getFigures().recentMeanMs, -15.0, 0.1);
}
