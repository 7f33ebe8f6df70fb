#pragma once

#include "TimingEvents.h"

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

/** What TIMING says about a run: the figures the Timing page and tocksley-cli show. */
struct TimingFigures
{
    struct Position
    {
        int index = 0;          // the beat of the bar, or the tick within the beat, 1-based
        int notes = 0;
        double meanMs = 0.0;
    };

    /** A stretch of silent bars of the gap click. */
    struct Gap
    {
        int firstBar = 0, lastBar = 0;
        float clickBpm = 0.0f;
        std::optional<double> playerBpm;    // from a straight-line fit of its notes against their tick numbers
        std::optional<double> returnMs;     // the offset of the first note once the click is back
    };

    int notes = 0;
    int extraNotes = 0;
    double meanMs = 0.0;
    double spreadMs = 0.0;      // the standard deviation of the offsets
    std::vector<Position> beats, ticksInBeat;
    std::vector<Gap> gaps;

    int recentNotes = 0;        // over the last 8 bars
    double recentMeanMs = 0.0;

    /** "rushing", "dragging" or "steady" over the last 8 bars, with how far; empty without notes. */
    juce::String describeRecent() const;

    static constexpr int recentBars = 8;
    static constexpr double steadyWithinMs = 5.0;
};

/**
    TIMING's analysis, on the message thread: each note heard is matched to the
    nearest tick of the grid the click plays (subdivisions, silent ticks and the
    count-in included), its offset corrected by the round-trip latency, and the
    figures of the run are taken from the matches.

    A note further from every tick than a third of their spacing is an extra
    note; a tick without a note is a rest. Two notes on one tick: the nearer
    stands, the other is extra. What the canceller could not yet take out of
    the input at the start of a run (the first clicks of a sound) shows as
    onsets 6 dB or more quieter than the notes, where the click's sound
    arrives or again and again at one distance after the clicks: those are
    the click's own sound, neither notes nor extra notes. So is an onset just
    where the click's sound arrives at a place in the beat the player seldom
    plays, unless clearly louder than the notes, and one 10 dB under the notes
    in the few milliseconds after (the room's first echoes of the click). "The
    notes" are the louder of the medians of every onset and of those that do
    not come back exactly. A louder rise the detector heard soon after an
    onset that proves to be the click is the note played just after it; after
    any other onset, it is that note's sound going on.

    The same class serves the window and tocksley-cli.
*/
class TimingAnalysis
{
public:
    struct Note
    {
        juce::int64 heardSample = 0;    // as the input heard it
        size_t tick = 0;                // index into getTicks()
        double offsetMs = 0.0;          // negative: early
        float levelDb = 0.0f;
    };

    /** Begins a run: the device's rate and its round trip (output plus input latency) in samples. */
    void start (double sampleRate, double roundTripSamples);

    /** Ticks and onsets in time order, as the audio thread hands them over. */
    void addTick (const GridTick&);
    void addOnset (const HeardOnset&);

    /** The run is over: onsets still waiting for a later tick are decided. */
    void finish();

    const std::vector<GridTick>& getTicks() const noexcept     { return ticks; }

    /** The notes matched to ticks, in time order. */
    std::vector<Note> getNotes() const;

    TimingFigures getFigures() const;

    double getSampleRate() const noexcept       { return sampleRate; }
    double getRoundTrip() const noexcept        { return roundTrip; }

private:
    enum class Status { pending, matched, extra, outside };

    struct Onset
    {
        HeardOnset heard;
        Status status = Status::pending;
        size_t tick = 0;
        std::optional<juce::int64> distanceAfterClick;   // from the last sounding tick before it
        bool repeats = false;           // another onset as loud lay at the same distance after its click
        bool repeatsExactly = false;    // ... to a few samples
        std::optional<size_t> leader;   // for a rise heard soon after another onset, that onset
    };

    void matchPending (bool final);
    bool decide (Onset&, bool final);
    void assign (size_t onsetIndex, size_t tickIndex);
    void markRepeats (size_t onsetIndex);
    std::optional<juce::int64> distanceAfterClick (const Onset&) const;
    std::vector<bool> findClickSound() const;
    void keepLaterRises (std::vector<bool>& isClick, std::optional<float> notesLevel) const;
    std::vector<Note> notesBesides (const std::vector<bool>& isClick) const;    // the matched onsets that are no click
    double offsetMs (const Onset&) const noexcept;
    bool atClickPlace (const Onset&) const noexcept;
    bool amongEchoes (const Onset&) const noexcept;
    double corrected (const Onset& onset) const noexcept    { return (double) onset.heard.sample - roundTrip; }

    double sampleRate = 48000.0;
    double roundTrip = 0.0;
    std::vector<GridTick> ticks;
    std::vector<int> noteOfTick;        // index into onsets, -1 for a rest
    std::vector<Onset> onsets;
    size_t firstPending = 0;
};
