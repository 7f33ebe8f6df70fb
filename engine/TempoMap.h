#pragma once

#include "Song.h"

/**
    Where every tick of a song falls, exactly, at one sample rate.

    Built on the message thread from a song and the panel's choices for what its
    sections leave open; then read by the audio thread, whose every query here
    is noexcept, allocates nothing and, walking forward with nextTick(), costs
    the same at every tick of a song of any length.

    Each section starts where the one before it ends, at the exact sum of the
    lengths before it, never rounded. Within a section the tempo is a function
    of the position in beats b (0 <= b <= N, the section's N beats):
    - constant T: beat b falls 60 b / T seconds after the section's start;
    - a ramp from T1 to T2, linear in b: at the exact integral of the beat's
      length, 60 N / (T2 - T1) ln ((T1 + (T2 - T1) b / N) / T1) seconds;
    - one tempo a beat: each beat at its own tempo, the times of the beats before it added up.
    A tick lies at a fraction of a beat on the same path: the bar starts on
    its first tick and ticks follow every subdivision note value from there,
    the last one of the bar as long as the bar leaves it.

    A tick sounds on the last sample at or before its exact time (see soundingSample()),
    as every tick of the program's own clock does, and as klick places its clicks.
*/
class TempoMap
{
public:
    /** Where a tick lies: its section, its bar in the section and its place in the bar, all from 0. */
    struct TickPosition
    {
        int section = 0;
        int bar = 0;
        int tick = 0;
    };

    /** One tick, as the audio thread plays it. */
    struct Tick
    {
        juce::int64 index = 0;          // in the song, from 0; getNumTicks() for the song's end
        TickPosition position;
        int barInSong = 0;              // from 0
        int beatInBar = 0;              // the beat the tick lies in, from 0
        bool onBeat = true;             // on the beat itself, not between two
        bool isEnd = false;             // the song's end, where a repeat's first tick would fall
        BeatLevel beatLevel = BeatLevel::normal;    // the section's accent for the tick's beat
        double exactSample = 0.0;       // after the song's first sample
        juce::int64 sample = 0;         // where it sounds
        double bpm = 120.0;             // the tempo at the tick, in the section's beats
    };

    /** A section with the panel's choices filled in. */
    struct Section
    {
        juce::String label;
        int bars = 1;
        int beatsPerBar = 4;
        int beatValue = 4;
        int subdivisionNoteValue = 4;
        int ticksPerBar = 4;
        std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> pattern {};
        float volume = 1.0f;

        double start = 0.0;             // exact, in samples after the song's first
        double length = 0.0;            // exact, in samples
        juce::int64 firstTick = 0;      // in the song
        int firstBar = 0;               // in the song

        int numBeats() const noexcept                               { return bars * beatsPerBar; }
        double ticksPerBeat() const noexcept                        { return (double) subdivisionNoteValue / beatValue; }

        /** The position in beats of a tick of a bar, both from 0. */
        double beatOfTick (int bar, int tick) const noexcept
        {
            return (double) (bar * beatsPerBar) + (double) (tick * beatValue) / (double) subdivisionNoteValue;
        }

    private:
        friend class TempoMap;
        Song::Tempo::Kind kind = Song::Tempo::Kind::constant;
        double firstBpm = 120.0, lastBpm = 120.0;
        double samplesPerMinute = 0.0;          // 60 x the sample rate
        size_t firstBeatTime = 0;               // per-beat tempi: where this section's lie in beatTimes and beatTempi
    };

    /** A map of no sections: a song of no length. */
    TempoMap() = default;

    /** The map of a song with the panel's choices filled in. A song that does not
        validate still gives a map, of its values brought into their ranges. */
    TempoMap (const Song&, const Song::Defaults&, double sampleRate);

    double getSampleRate() const noexcept                   { return sampleRate; }
    int getNumSections() const noexcept                     { return (int) sections.size(); }

    /** A section; the index is brought into range (a map of no sections answers a default one). */
    const Section& getSection (int index) const noexcept;

    juce::int64 getNumTicks() const noexcept                { return numTicks; }
    int getNumBars() const noexcept                         { return numBars; }
    double getLengthInSamples() const noexcept              { return length; }
    double getLengthInSeconds() const noexcept              { return length / sampleRate; }

    //==============================================================================
    /** The exact time of a tick in samples after the song's first; bars and ticks
        past their section's end count on into the next. */
    double exactSampleOf (TickPosition) const noexcept;
    double exactSampleOf (juce::int64 tickIndex) const noexcept;

    /** A tick of the song; an index past the last gives the song's end, one before the first the first tick. */
    Tick tickAt (juce::int64 tickIndex) const noexcept;

    /** The tick after the one given, in constant time. */
    Tick nextTick (const Tick&) const noexcept;

    /** The first tick of a bar of the song, from 0. */
    Tick firstTickOfBar (int barInSong) const noexcept;

    /** The tick's section, bar in section and place in the bar (the index brought into range). */
    TickPosition positionOfTick (juce::int64 tickIndex) const noexcept;

    /** The section playing at a time in samples after the song's first (brought into range). */
    int sectionAt (double exactSample) const noexcept;

    /** The tempo at a time, in the beats of the section playing. */
    double tempoAt (double exactSample) const noexcept;

    /** The position in beats within the section playing at a time. */
    double beatAt (double exactSample) const noexcept;

    /** The first tick at or after a time (the song's end past the last). */
    Tick firstTickAtOrAfter (double exactSample) const noexcept;

    //==============================================================================
    /** The sample a tick sounds on: the last at or before its exact time, where
        a time that floating-point error put a hair before a whole sample counts
        as that sample. */
    static juce::int64 soundingSample (double exactSample) noexcept;

    /** How far before a whole sample a time may lie and still sound on it. */
    static constexpr double wholeSampleTolerance = 1.0e-6;

private:
    double timeInSection (const Section&, double beat) const noexcept;
    double beatInSection (const Section&, double samplesIn) const noexcept;
    double tempoInSection (const Section&, double beat) const noexcept;
    Tick makeTick (juce::int64 index, TickPosition) const noexcept;
    Tick endTick() const noexcept;

    double sampleRate = 48000.0;
    std::vector<Section> sections;
    Section noSection;
    std::vector<double> beatTimes;      // per-beat sections: each beat's start in samples within its section, and its end
    std::vector<double> beatTempi;      // beside each of those, the beat's tempo (the last beat's again at the end)
    juce::int64 numTicks = 0;
    int numBars = 0;
    double length = 0.0;
};
