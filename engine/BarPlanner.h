#pragma once

#include "PracticeSettings.h"
#include "TempoMap.h"

#include <atomic>
#include <optional>

/** The settings a bar is played with, read once a block. */
struct Meter
{
    float sampleRate;
    float bpm;            // the tempo set
    int beatsPerBar;
    float ticksPerBeat;
    bool tempoShared = false;   // a Link session's tempo: the speed trainer holds while it rules
};

/** Where a song stands: the song of the set, its section, the bar in the section and in the song, all from 0. */
struct SongPosition
{
    int song = -1;          // none: the panel's bar plays
    int section = 0;
    int barInSection = 0;
    int barInSong = 0;
};

/** What one tick plays and where the bar stands at it. */
struct PlannedTick
{
    BeatLevel level;
    int tickCounter;          // the 1-based tick within the bar, as the beat display reads it
    int beatInBar;            // 1-based
    int bar;                  // count-in bars -N..-1, then 1, 2, ... (the bars played, through a song too)
    float bpm;                // the tempo of this tick
    double samplesPerTick;    // the spacing from this tick to the next
    float ticksPerBeat = 1.0f;      // of the bar this tick belongs to
    float gain = 1.0f;              // the volume of the song's section, 1 without a song
    bool endsRun = false;           // the song is over: the clicks stop here
    SongPosition song;
};

/**
    Plans the bars the beat clock plays: for each tick its level, for each bar
    its tempo, whether it counts in and whether it is muted.

    A run starts from the top with the count-in, if there is one, at the tempo
    set: one tick a beat, the first of each bar accented. Then come bars 1, 2,
    ..., each at the speed trainer's tempo for it (or the tempo set), muted by
    the gap click where it says so. With every feature off the bar is the plain
    one: the ticks of a bar count 1 .. beats x ticks per beat, beat 1 takes
    the pattern's first level and every other tick the normal click.

    With a song chosen, the song is the source of every bar's meter and tempo:
    the count-in at the tempo and meter where the song starts, then its ticks,
    each followed by the next at the exact distance the song's map gives, bars
    counted on for the gap click; the trainer does not run. A move (another
    section, the song's start, another song) is taken at the next bar line
    while a run plays, at once while none does. At the song's end it starts
    again with "repeat", the next song follows at the bar line with "play on";
    else the run ends there and the next song waits.

    Pure and allocation-free: the audio thread asks it at every tick.
*/
class BarPlanner
{
public:
    void setSettings (const PracticeSettings& newSettings) noexcept    { settings = newSettings; }
    const PracticeSettings& getSettings() const noexcept               { return settings; }

    /** The random gap click draws from this seed from the next start from the top on. */
    void setSeed (juce::uint32 newSeed) noexcept                       { seed = newSeed; }

    /** Plans the tick the clock has reached; fromTheTop begins a new run, on the
        given beat of the bar (0-based; a run that joins others mid-bar). */
    PlannedTick planTick (bool fromTheTop, const Meter& meter, int startBeat = 0) noexcept;

    /** The spacing of the tick now playing, for the meter as it stands. */
    double currentSpacing (const Meter& meter) const noexcept;

    /** The tempo the bar now playing has. */
    float currentBpm (const Meter& meter) const noexcept;

    int getBar() const noexcept             { return bar; }
    bool isCountingIn() const noexcept      { return bar < 0; }

    //==============================================================================
    /** The set's songs as maps at the device's rate, owned by the caller until the
        next call; the song chosen stays chosen where it still exists. */
    void setSongs (const TempoMap* maps, int numMaps) noexcept;

    /** What happens at a song's end: it starts again, or the next song follows. */
    void setSongEnding (bool repeatSong, bool playOnToNextSong) noexcept    { repeat = repeatSong; playOn = playOnToNextSong; }

    /** Where a run may go in a song: to a song of the set or a section of the song
        chosen (by index: the target), to the next or previous one, to the song's start. */
    enum class Move : int { none, toSong, toSection, nextSection, previousSection, songStart, nextSong, previousSong };

    /** Moves at once: while no run plays (the next start from the top begins there). */
    void moveNow (Move, int target = -1) noexcept;

    /** Moves at the next bar line of the run playing; safe from any thread. */
    void requestMove (Move, int target = -1) noexcept;

    /** Whether a song plays rather than the panel's bar. */
    bool playsSong() const noexcept         { return isPlayable (songIndex); }

    /** Where the song stands: at the tick playing, or where the next run starts. */
    SongPosition getSongPosition() const noexcept;

    /** Where the bar now playing starts in its song: a run stopped here starts from there again. */
    void rememberBarPlaying() noexcept;

private:
    struct Destination
    {
        int song;                   // -1: the panel's bar
        juce::int64 tick;
    };

    PlannedTick planBarTick (bool fromTheTop, const Meter&, int startBeat) noexcept;
    PlannedTick barTickPlanned (const Meter&) noexcept;
    PlannedTick planSongTick (bool fromTheTop, const Meter&) noexcept;
    PlannedTick songTickPlanned() noexcept;
    PlannedTick runEnded() const noexcept;
    void advanceSong() noexcept;
    std::optional<Destination> destinationOf (Move, int target, int fromSection) const noexcept;
    bool isPlayable (int song) const noexcept   { return song >= 0 && song < numSongs && songMaps[song].getNumTicks() > 0; }
    const TempoMap& map() const noexcept        { return songMaps[songIndex]; }
    SongPosition positionOf (const TempoMap::Tick&) const noexcept;

    float ticksPerBar (const Meter&) const noexcept;
    BeatLevel levelOfTick (const Meter&) const noexcept;
    bool decideMuted() noexcept;
    double nextRandom() noexcept;

    PracticeSettings settings;
    juce::uint32 seed = 1;
    juce::uint64 randomState = 0;

    int tickInBar = 1;
    int bar = 1;
    bool barMuted = false;

    const TempoMap* songMaps = nullptr;
    int numSongs = 0;
    int songIndex = -1;
    juce::int64 startTick = 0;          // the first tick of the bar a run from the top begins with
    TempoMap::Tick songTick;            // the tick playing
    double songSpacing = 0.0;           // from it to the next
    bool finished = false;              // the song ended the run
    bool repeat = false, playOn = false;
    std::atomic<int> requestedMove { (int) Move::none };
    std::atomic<int> requestedTarget { -1 };
};
