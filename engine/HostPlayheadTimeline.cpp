#include "HostPlayheadTimeline.h"

#include <cmath>

void HostPlayheadTimeline::read (juce::AudioPlayHead* playHead) noexcept
{
    read (playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>());
}

void HostPlayheadTimeline::read (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info) noexcept
{
    latest = info;
}

std::optional<TimelinePosition> HostPlayheadTimeline::toTimeline (const juce::AudioPlayHead::PositionInfo& info,
                                                                  double sampleRate) noexcept
{
    const auto ppq = info.getPpqPosition();
    const auto bpm = info.getBpm();

    if (! ppq.hasValue() || ! bpm.hasValue() || ! std::isfinite (*ppq) || ! (*bpm > 0.0) || ! std::isfinite (*bpm)
        || ! (sampleRate > 0.0))
        return {};

    // The host counts quarter notes; the clicks count the meter's beats.
    const auto signature = info.getTimeSignature();
    const auto hasMeter = signature.hasValue() && signature->numerator >= 1 && signature->denominator >= 1
                          && signature->denominator <= 64;
    const auto beatsPerQuarter = hasMeter ? (double) signature->denominator / 4.0 : 1.0;

    TimelinePosition position;
    position.beatAtStart = *ppq * beatsPerQuarter;
    position.tempo = *bpm * beatsPerQuarter;
    position.beatsPerSample = position.tempo / 60.0 / sampleRate;
    position.playing = info.getIsPlaying();

    if (hasMeter)
    {
        position.beatsPerBar = signature->numerator;
        position.beatValue = signature->denominator;

        // Without the bar's start, the host's bars lie from its beat 0 on.
        if (const auto barStart = info.getPpqPositionOfLastBarStart(); barStart.hasValue() && std::isfinite (*barStart))
            position.barStartBeat = *barStart * beatsPerQuarter;
    }

    return position;
}

std::optional<TimelinePosition> HostPlayheadTimeline::positionAtBlockStart (int numSamples) noexcept
{
    std::optional<TimelinePosition> position;

    if (latest.hasValue())
        position = toTimeline (*latest, sampleRate);
    else if (last.has_value() && last->playing)
    {
        // Nothing said this block: the timeline goes on as it went.
        position = last;
        position->beatAtStart = expectedBeat;
    }

    if (! position.has_value())
    {
        last.reset();
        return {};
    }

    // Anything but the beat the last block ended on is a jump: a loop's, a relocation's, a start.
    const auto tolerance = 2.0 * position->beatsPerSample;
    position->relocated = position->playing
                          && (! last.has_value() || ! last->playing || std::abs (position->beatAtStart - expectedBeat) > tolerance);

    last = position;
    last->relocated = false;
    expectedBeat = position->beatAtStart + (position->playing ? position->beatsPerSample * numSamples : 0.0);
    return position;
}
