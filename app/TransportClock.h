#pragma once

#include "engine/TimelinePosition.h"

#include <juce_core/juce_core.h>

/**
    Tocksley's own timeline on a transport's frames: where its beats and bars
    fall at its tempo and meter, for a transport that has no master (the frame
    counts at Tocksley's tempo, as klick -t counts it) and for the position
    Tocksley publishes as the master.

    Stopped or moved elsewhere, the transport counts from frame 0 at the tempo
    and meter set: bar 1 begins at frame 0. While it rolls on, a new tempo
    takes over at the frame where it is first seen, the beat going on from
    where it was, and a new meter at the next bar line, so that the timeline
    never jumps while it plays.

    Pure: it keeps only where the last frame asked for lay.
*/
class TransportClock
{
public:
    struct Meter
    {
        double bpm = 120.0;             // beats of beatValue a minute
        int beatsPerBar = 4;
        int beatValue = 4;
    };

    /** A position on the timeline and the number of the bar that starts at its barStartBeat. */
    struct Position
    {
        TimelinePosition timeline;
        int barAtBarStart = 1;
    };

    /** Where the timeline stands at a frame: rolling, where the transport rolls
        (on from the frame asked for last, unless moved: relocated there). */
    Position positionAt (juce::uint32 frame, bool rolling, bool moved, const Meter& meter, double sampleRate) noexcept;

    /** Bar, beat and tick (all from 1 but the tick, from 0) of a position, always
        within the bar and the beat, with the tick to a fraction. */
    struct BarBeatTick
    {
        int bar = 1;
        int beat = 1;
        int tick = 0;
        double exactTick = 0.0;
    };

    static BarBeatTick toBarBeatTick (const Position&, double ticksPerBeat) noexcept;

private:
    static Meter validMeter (const Meter&) noexcept;
    void restartFromFrameZero (juce::uint32 frame, const Meter&, double sampleRate) noexcept;

    bool started = false;
    bool wasRolling = false;
    juce::uint32 lastFrame = 0;
    double lastBeat = 0.0;
    double barStart = 0.0;              // the beat where the bar numbered barNumber starts
    int barNumber = 1;
    Meter playing;                      // the tempo and meter the timeline has
    Meter pending;                      // a meter waiting for the next bar line
    double beatsPerSample = 0.0;
};
