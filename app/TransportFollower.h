#pragma once

#include "engine/TimelinePosition.h"

#include <juce_core/juce_core.h>

/**
    Follows a transport whose master publishes its position at the first frame
    of every cycle as bar, beat and tick, with its meter and tempo (JACK
    transport's BBT), and makes of it a timeline the clicks can be placed on
    to the sample.

    A master publishes whole ticks (1920 a beat, 12.5 samples at 120 BPM),
    truncated, so a position read cycle by cycle is up to a tick early and
    jitters. Here the master's timeline is taken as continuous between its
    changes: what each cycle says of the beat (within the tick published) is
    carried on to the next at the tempo published and narrowed by what that
    one says, so the beat is known to a fraction of a sample within a few
    cycles and never drifts. A tempo change is placed on the beat the master
    passed in the last cycle (masters change tempo on a beat, most on a bar),
    or at the last cycle's start, along a ramp or at this cycle's start,
    whichever first agrees with what the master published; a master that publishes the tick to a fraction
    (JackTickDouble) is read exactly. Bars are counted on one beat count
    from one cycle to the next, so a meter with another beat value (4/4 to 6/8)
    starts its bar where the last ended; a position that agrees with none of
    this is a relocation, and the clicks start afresh there.

    Used on the audio thread only; it allocates nothing.
*/
class TransportFollower
{
public:
    /** What the master published for one cycle. */
    struct Reading
    {
        juce::uint32 frame = 0;         // the cycle's first frame
        int numFrames = 0;              // the cycle's length
        bool rolling = false;
        int bar = 1;                    // from 1
        int beat = 1;                   // from 1
        double tick = 0.0;              // within the beat
        bool exactTick = false;         // to a fraction, not truncated to a whole tick
        double ticksPerBeat = 1920.0;
        double beatsPerBar = 4.0;
        double beatType = 4.0;
        double bpm = 120.0;             // beats of beatType a minute
        double sampleRate = 48000.0;
    };

    /** The transport as a timeline for the cycle; nothing where the reading makes
        no sense (no tempo, no ticks, no bar). */
    std::optional<TimelinePosition> follow (const Reading&) noexcept;

    /** Forgets the transport: the next reading starts afresh. */
    void reset() noexcept      { following = false; }

private:
    /** Where the master may have changed its tempo in the last cycle, most likely first. */
    enum class TempoChange { onThePassedBeat, atTheLastStart, alongARamp, atThisStart };

    /** Where a beat of the last cycle's start lies at this cycle's start. */
    double predictedBeat (double lastBeat, double beatsPerSample, TempoChange) const noexcept;

    bool following = false;
    juce::uint32 lastFrame = 0;
    int lastNumFrames = 0;
    bool wasRolling = false;
    int lastBar = 1;
    double lastBarStart = 0.0;          // on the beat count
    double lastBeatsPerBar = 4.0;
    double lastLowest = 0.0;            // what the master's beat at the last frame could be
    double lastHighest = 0.0;
    double lastBeatsPerSample = 0.0;
};
