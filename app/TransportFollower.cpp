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

    // A master's slip (beat 0, a tick past the beat) is read as the nearest position it could mean.
    const auto beatsPerBar = r.beatsPerBar;
    const auto beatInBar = juce::jlimit (0.0, std::ceil (beatsPerBar) - 1.0, (double) r.beat - 1.0);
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

    // Where the master's beat lies: within the tick it published.
    const auto low = barStart + intoBar;
    const auto high = r.exactTick ? low : low + tickLength;
    auto beat = low;

    if (! relocated)
    {
        const auto predicted = predictedBeat (beatsPerSample);
        const auto fits = [&] (double b) { return b >= low - tickLength && b <= high + tickLength; };
        const auto straight = lastBeat + (double) (wasRolling ? lastNumFrames : 0) * lastBeatsPerSample;

        if (fits (predicted))
            beat = juce::jlimit (low, high, predicted);
        else if (fits (straight))
            beat = juce::jlimit (low, high, straight);
        else
            relocated = true;
    }

    following = true;
    lastFrame = r.frame;
    lastNumFrames = juce::jmax (0, r.numFrames);
    wasRolling = r.rolling;
    lastBar = r.bar;
    lastBarStart = barStart;
    lastBeatsPerBar = beatsPerBar;
    lastBeat = beat;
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

double TransportFollower::predictedBeat (double beatsPerSample) const noexcept
{
    const auto elapsed = (double) (wasRolling ? lastNumFrames : 0);
    const auto straight = lastBeat + elapsed * lastBeatsPerSample;

    if (beatsPerSample == lastBeatsPerSample || elapsed <= 0.0)
        return straight;

    // The tempo changed on the last beat passed, at the old tempo until there.
    const auto passedBeat = std::floor (straight - 1.0e-9);

    if (passedBeat > lastBeat)
        return passedBeat + (elapsed - (passedBeat - lastBeat) / lastBeatsPerSample) * beatsPerSample;

    // No beat passed: along a ramp, the mean of the two tempi.
    return lastBeat + elapsed * 0.5 * (lastBeatsPerSample + beatsPerSample);
}
