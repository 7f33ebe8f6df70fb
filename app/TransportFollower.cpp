#include "TransportFollower.h"

#include <cmath>

std::optional<TimelinePosition> TransportFollower::follow (const Reading& r) noexcept
{
    if (! (r.bpm > 0.0 && std::isfinite (r.bpm) && r.ticksPerBeat > 0.0 && std::isfinite (r.ticksPerBeat)
           && r.beatsPerBar >= 1.0 && std::isfinite (r.beatsPerBar) && r.sampleRate > 0.0))
    {
        following = false;
        return {};
    }

    // A master's slips are read as what they mean: beat 0 as beat 1, a tick past the beat as its
    // end, and a beat past the bar as the bar counted on (klick publishes the first frame of a
    // bar as "bar 9, beat 5" of a bar of 4, in the meter and tempo of the bar before).
    const auto beatsPerBar = r.beatsPerBar;
    auto beatInBar = juce::jmax (0.0, (double) r.beat - 1.0);
    beatInBar -= std::floor (beatInBar / std::ceil (beatsPerBar)) * std::ceil (beatsPerBar);
    const auto tickLength = 1.0 / r.ticksPerBeat;
    const auto intoBar = beatInBar + juce::jlimit (0.0, r.ticksPerBeat, r.tick) * tickLength;
    const auto beatsPerSample = r.bpm / 60.0 / r.sampleRate;

    // The same stretch of the transport as the last cycle: the frame moved on by that cycle, or,
    // stopped, not at all.
    const auto contiguous = following && r.rolling == wasRolling
                             && r.frame - lastFrame == (juce::uint32) (wasRolling ? lastNumFrames : 0);

    auto relocated = true;
    auto barStart = (double) (juce::jmax (1, r.bar) - 1) * beatsPerBar;

    if (contiguous && r.bar == lastBar)
    {
        barStart = lastBarStart;
        relocated = false;
    }
    else if (contiguous && r.bar == lastBar + 1)
    {
        barStart = lastBarStart + lastBeatsPerBar;
        relocated = false;
    }

    // Where the master's beat lies: within the tick it published, and within what the cycles
    // before said, carried on to this frame.
    const auto low = barStart + intoBar;
    const auto high = r.exactTick ? low : low + tickLength;
    auto lowest = low, highest = high;

    if (! relocated)
    {
        const auto fits = [&] (double b) { return b >= low - tickLength && b <= high + tickLength; };
        relocated = true;

        for (const auto change : { TempoChange::onThePassedBeat, TempoChange::atTheLastStart, TempoChange::alongARamp,
                                   TempoChange::atThisStart })
        {
            const auto earliest = predictedBeat (lastLowest, beatsPerSample, change);
            const auto latest = predictedBeat (lastHighest, beatsPerSample, change);

            if (fits (earliest) && fits (latest))
            {
                lowest = juce::jlimit (low, high, earliest);
                highest = juce::jlimit (low, high, latest);
                relocated = false;
                break;
            }
        }
    }

    // Just relocated, the earliest: a beat the master published exactly here sounds here. Then
    // the middle of what is known, which narrows to a fraction of a sample.
    const auto beat = relocated ? lowest : 0.5 * (lowest + highest);

    following = true;
    lastFrame = r.frame;
    lastNumFrames = juce::jmax (0, r.numFrames);
    wasRolling = r.rolling;
    lastBar = r.bar;
    lastBarStart = barStart;
    lastBeatsPerBar = beatsPerBar;
    lastLowest = lowest;
    lastHighest = highest;
    lastBeatsPerSample = beatsPerSample;

    TimelinePosition position;
    position.beatAtStart = beat;
    position.beatsPerSample = beatsPerSample;
    position.tempo = r.bpm;
    position.playing = r.rolling;
    position.barStartBeat = barStart;
    position.beatsPerBar = juce::jmax (1, (int) std::lround (beatsPerBar));
    position.beatValue = (int) std::lround (r.beatType);
    position.relocated = relocated && r.rolling;
    return position;
}

double TransportFollower::predictedBeat (double lastBeat, double beatsPerSample, TempoChange change) const noexcept
{
    const auto elapsed = (double) (wasRolling ? lastNumFrames : 0);

    switch (change)
    {
        case TempoChange::onThePassedBeat:
        {
            // On the last beat passed in the last cycle, at the old tempo until there; with none
            // passed, the same as a change at this cycle's start.
            const auto straight = lastBeat + elapsed * lastBeatsPerSample;
            const auto passedBeat = std::floor (straight - 1.0e-9);

            if (passedBeat > lastBeat)
                return passedBeat + (elapsed - (passedBeat - lastBeat) / lastBeatsPerSample) * beatsPerSample;

            return straight;
        }

        case TempoChange::atTheLastStart:   return lastBeat + elapsed * beatsPerSample;
        case TempoChange::alongARamp:       return lastBeat + elapsed * 0.5 * (lastBeatsPerSample + beatsPerSample);
        case TempoChange::atThisStart:
        default:                            return lastBeat + elapsed * lastBeatsPerSample;
    }
}
