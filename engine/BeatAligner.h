#pragma once

#include <juce_core/juce_core.h>

/**
    Places the clicks on the beats of the music that LISTEN hears (SYNC).

    The music's beats are a grid: the sample of its latest beat and the
    samples between beats, in the clock's own count of samples. At each tick
    the aligner chooses the spacing to the next tick so that the next tick
    falls on the grid: a tick that starts a beat on a beat of the music, the
    ticks between beats at their share of the beat. A tick moves by up to a
    quarter of its spacing at once, as the music drifts, and a small error is
    taken up a quarter of a tick at a time; a move of a sixth of a beat or more
    is the beat's phase changed (or first found), and is made at one tick by a
    longer gap, to the grid's point or, where that is earlier, to the next one,
    so the clicks never crawl across the beat, and no tick is placed closer
    than three quarters of a tick to the one before. When the clicks do not play at
    the music's tempo (it has not been adopted yet), the spacing stays as it is.

    Allocation-free; for the audio thread.
*/
class BeatAligner
{
public:
    struct MusicBeats
    {
        double lastBeat = 0.0;      // in the clock's samples
        double period = 0.0;        // samples between beats; 0 while the music has none
    };

    /** Whether the clicks play at the music's tempo, so that the aligner places them. */
    static bool follows (double nominalSpacing, float ticksPerBeat, const MusicBeats& music) noexcept;

    /** The spacing from the tick at tickTime to the next one, which is tick
        nextTickInBeat (0-based) of the ticksPerBeat in its beat. */
    static double spacingToNextTick (double tickTime, double nominalSpacing, float ticksPerBeat,
                                     int nextTickInBeat, const MusicBeats& music) noexcept;

    /** How far a spacing is stretched or shrunk at one tick to follow the music's drift. */
    static constexpr double maximumCorrection = 0.25;

    /** The share of a beat from which a correction is made in one move. */
    static constexpr double rephasingShare = 1.0 / 6.0;
};
