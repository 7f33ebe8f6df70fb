#pragma once

#include "TimelinePosition.h"

#include <juce_core/juce_core.h>
#include <cmath>
#include <limits>
#include <utility>

/**
    Decides on which samples the ticks fall while a timeline from outside rules
    the clicks (a Link session, JACK transport, a plug-in host's playhead): on
    the timeline's own beats, so that the clicks sound with everything else
    that follows it.

    Each block, the timeline says where it stands at the block's first sample
    and how many beats a sample it moves; each tick has its place on the
    timeline's beats, a whole number of ticks from the beat it started on, and
    sounds on the first sample at or after that place. Because the places are
    counted in beats, not samples, a tempo changed on the timeline moves the
    ticks with its beats, and no tick is doubled or dropped. A run starts on the
    timeline's next beat, as that beat of its bar, so that beat 1 falls on the
    timeline's bar however late the clicks join. When the timeline jumps (two
    Link sessions merge, a peer moves the beat) so far that a tick would come
    less than half a tick after the last or more than a tick and a half, the
    run starts again on the next beat; when it says it was relocated (JACK
    transport moved, a host's loop), the run starts afresh on its next beat as
    if started there.

    Used on the audio thread only; it allocates nothing.
*/
class TimelineBeatClock
{
public:
    /** The next tick starts a run at the timeline's next beat; until then, silence. */
    void launch() noexcept
    {
        launching = true;
        lastTickBeat = -std::numeric_limits<double>::infinity();
    }

    bool isLaunching() const noexcept       { return launching; }

    /** Advances over a block and calls onTick (int offset, bool startsRun, int beatInBar)
        for each tick in it, offset in 0..numSamples-1; beatInBar (0-based) says in
        which beat of the timeline's bar the tick lies (where a run starts, where it
        joins the bar). The bars are the timeline's own, or, where it has none, of
        ownBeatsPerBar beats from its beat 0. onTick returns how many beats away the
        tick after it lies. */
    template <typename TickCallback>
    void advance (const TimelinePosition& position, int numSamples, int ownBeatsPerBar, TickCallback&& onTick)
    {
        samplesSinceTick += numSamples;

        if (! (position.beatsPerSample > 0.0) || ! std::isfinite (position.beatAtStart) || numSamples <= 0)
            return;

        if (position.relocated)
            launch();

        // The first sample at or after a beat; one a fraction of a sample late (Link's clock is
        // smoothed) sounds at once, and one past the block's last sample waits for the next block.
        const auto sampleOfBeat = [&] (double beat)
        {
            return juce::jmax (0.0, std::ceil ((beat - position.beatAtStart) / position.beatsPerSample - 1.0e-6));
        };
        const auto bar = barOf (position, ownBeatsPerBar);

        // Where the last tick lies on the timeline as it is now.
        lastTickBeat += position.beatAtStart - expectedBeatAtStart;
        expectedBeatAtStart = position.beatAtStart + position.beatsPerSample * numSamples;

        if (! launching && ! keepsSpacing())
            launching = true;

        if (launching)
        {
            // The next beat to sound (one that fell since the last sample of the block before
            // sounds on this block's first), and none closer than half a tick to the last.
            nextTickBeat = juce::jmax (std::floor (position.beatAtStart - position.beatsPerSample * (1.0 - 1.0e-6)) + 1.0,
                                       std::ceil (lastTickBeat + 0.5 * beatsPerTick - 1.0e-9));

            if (! (sampleOfBeat (nextTickBeat) < (double) numSamples))
                return;

            launching = false;
            startsRun = true;
        }

        for (;;)
        {
            const auto sample = sampleOfBeat (nextTickBeat);

            if (! (sample < (double) numSamples))
                break;

            const auto offset = (int) sample;
            samplesSinceTick = numSamples - offset;

            const auto beatsIntoBar = bar.beatsInto (nextTickBeat);
            tickOnBarLine = beatsIntoBar < onBeatTolerance || beatsIntoBar > bar.length - onBeatTolerance;
            const auto beatInBar = juce::jlimit (0, bar.length - 1, (int) std::floor (beatsIntoBar + 1.0e-9));

            const auto beatsToNext = (double) onTick (offset, std::exchange (startsRun, false), beatInBar);
            beatsPerTick = juce::jmax (minimumBeatsPerTick, beatsToNext);
            lastTickBeat = nextTickBeat;
            nextTickBeat += beatsPerTick;
        }
    }

    /** Inside onTick: whether the tick falls on the first beat of one of the timeline's bars. */
    bool isTickOnBarLine() const noexcept       { return tickOnBarLine; }

    /** Samples from the last tick to the start of the next block. */
    int getSamplesSinceTick() const noexcept    { return samplesSinceTick; }

private:
    struct Bar
    {
        double start;
        int length;

        /** How far into its bar a beat lies, 0 <= result < length. */
        double beatsInto (double beat) const noexcept
        {
            const auto sinceStart = beat - start;
            return sinceStart - std::floor (sinceStart / (double) length) * (double) length;
        }
    };

    static Bar barOf (const TimelinePosition& position, int ownBeatsPerBar) noexcept
    {
        if (position.beatsPerBar > 0 && std::isfinite (position.barStartBeat))
            return { position.barStartBeat, position.beatsPerBar };

        return { 0.0, juce::jmax (1, ownBeatsPerBar) };
    }

    /** Whether the next tick still lies between half a tick and a tick and a half
        after the last one, as it does unless the timeline jumped: a tempo
        change moves no beat. */
    bool keepsSpacing() const noexcept
    {
        const auto spacing = nextTickBeat - lastTickBeat;
        return spacing >= 0.5 * beatsPerTick && spacing <= 1.5 * beatsPerTick;
    }

    /** A tick every sample at 400 BPM, 64 ticks a beat and 1 MHz is far denser than this. */
    static constexpr double minimumBeatsPerTick = 1.0e-6;

    /** Ticks are sums of fractions of a beat: a bar line is met to within rounding. */
    static constexpr double onBeatTolerance = 1.0e-6;

    double nextTickBeat = 0.0;
    double lastTickBeat = -std::numeric_limits<double>::infinity();
    double beatsPerTick = 1.0;
    double expectedBeatAtStart = 0.0;
    int samplesSinceTick = 0;
    bool launching = true;
    bool startsRun = false;
    bool tickOnBarLine = false;
};
