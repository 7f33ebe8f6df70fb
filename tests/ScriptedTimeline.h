#pragma once

#include "engine/ExternalTimeline.h"

#include <juce_core/juce_core.h>
#include <cmath>
#include <vector>

/**
    A timeline from outside, scripted for tests: a list of segments, each from a
    sample on, with its beat there, its tempo and its bars, playing or stopped,
    and either carrying on from the segment before or relocated. Blocks must not
    straddle a segment's start (blocksUpTo() says how far the next may reach),
    as a host splits its blocks where its playhead jumps.

    expectedTicks() is the reference the engine is checked against, written from
    the definition alone: each tick on the first sample at or after its beat, a
    run starting on the next whole beat wherever the timeline starts or jumps, and
    the ticks of a run a whole number of ticks apart on the timeline's beats.
*/
class ScriptedTimeline : public ExternalTimeline
{
public:
    struct Segment
    {
        juce::int64 start;              // the first sample
        double beat;                    // the beat there
        double bpm;
        bool playing = true;
        bool relocated = false;         // not where the segment before would have got to
        double barStartBeat = 0.0;
        int beatsPerBar = 4;
        int beatValue = 4;
    };

    ScriptedTimeline (std::vector<Segment> segmentsToPlay, double sampleRate)
        : segments (std::move (segmentsToPlay)), rate (sampleRate) {}

    std::optional<TimelinePosition> positionAtBlockStart (int numSamples) noexcept override
    {
        const auto& s = segmentAt (sample);
        TimelinePosition position;
        position.beatsPerSample = s.bpm / 60.0 / rate;
        position.beatAtStart = s.beat + (double) (sample - s.start) * position.beatsPerSample;
        position.tempo = s.bpm;
        position.playing = s.playing;
        position.barStartBeat = s.barStartBeat;
        position.beatsPerBar = s.beatsPerBar;
        position.beatValue = s.beatValue;
        position.relocated = s.relocated && sample == s.start;
        sample += numSamples;
        return position;
    }

    void requestPlaying (bool shouldPlay) override    { requests.push_back (shouldPlay); }

    /** How many samples the next block may hold, from the sample reached, at most wanted. */
    int blockUpTo (int wanted) const noexcept
    {
        for (const auto& s : segments)
            if (s.start > sample)
                return (int) juce::jmin ((juce::int64) wanted, s.start - sample);

        return wanted;
    }

    juce::int64 getSample() const noexcept     { return sample; }

    struct Tick
    {
        juce::int64 sample;
        bool startsBar;
        bool onBeat;
    };

    /** Where ticks ticksPerBeat a beat fall up to the given sample. */
    std::vector<Tick> expectedTicks (juce::int64 end, int ticksPerBeat) const
    {
        std::vector<Tick> ticks;
        double nextTick = 0.0;
        bool running = false;

        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto& s = segments[i];
            const auto segmentEnd = i + 1 < segments.size() ? juce::jmin (end, segments[i + 1].start) : end;

            if (! s.playing)
            {
                running = false;
                continue;
            }

            if (! running || s.relocated)
                nextTick = std::ceil (s.beat - 1.0e-9);

            running = true;
            const auto samplesPerBeat = 60.0 * rate / s.bpm;

            for (;; nextTick += 1.0 / ticksPerBeat)
            {
                const auto at = s.start + (juce::int64) std::ceil ((nextTick - s.beat) * samplesPerBeat - 1.0e-6);

                if (at >= segmentEnd)
                    break;

                const auto intoBar = nextTick - s.barStartBeat - std::floor ((nextTick - s.barStartBeat) / s.beatsPerBar) * s.beatsPerBar;
                const auto onBeat = std::abs (nextTick - std::round (nextTick)) < 1.0e-6;
                ticks.push_back ({ at, onBeat && (intoBar < 1.0e-6 || intoBar > s.beatsPerBar - 1.0e-6), onBeat });
            }
        }

        return ticks;
    }

    std::vector<bool> requests;

private:
    const Segment& segmentAt (juce::int64 at) const noexcept
    {
        auto* found = &segments.front();

        for (const auto& s : segments)
            if (s.start <= at)
                found = &s;

        return *found;
    }

    std::vector<Segment> segments;
    double rate;
    juce::int64 sample = 0;
};
