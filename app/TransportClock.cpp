/*
 * Turns transport frame numbers into a beat and bar timeline, keeping the last frame, beat, bar
 * start, bar number and both meters between calls. positionAt either restarts from frame zero or
 * advances the beat from the previous frame, then walks past bar lines so that a pending meter
 * begins only on one. toBarBeatTick turns the resulting Position into bar, beat and tick counts.
 */
#include "TransportClock.h"

#include <cmath>

TransportClock::Meter TransportClock::validMeter (const Meter& m) noexcept
{
    Meter valid;
    // A bad tempo falls back to 120, and both bar sizes are kept at 1 or more, which keeps the bar
    // loop below advancing.
    valid.bpm = std::isfinite (m.bpm) && m.bpm > 0.0 ? m.bpm : 120.0;
    valid.beatsPerBar = juce::jmax (1, m.beatsPerBar);
    valid.beatValue = juce::jmax (1, m.beatValue);
    return valid;
}

void TransportClock::restartFromFrameZero (juce::uint32 frame, const Meter& meter, double sampleRate) noexcept
{
    playing = pending = meter;
    beatsPerSample = meter.bpm / 60.0 / sampleRate;
    // At 120 BPM and 48000 Hz a beat is 24000 samples, so frame 96000 is beat 4, and the loop
    // below then numbers it bar 2.
    lastBeat = (double) frame * beatsPerSample;
    barStart = 0.0;
    barNumber = 1;
}

TransportClock::Position TransportClock::positionAt (juce::uint32 frame, bool rolling, bool moved,
                                                     const Meter& requested, double sampleRate) noexcept
{
    const auto meter = validMeter (requested);
    sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;

    // Otherwise the beat steps on from lastFrame, with the difference taken in uint32 so that a
    // wrapped frame counter still gives the small forward step.
    if (! started || ! rolling || moved)
    {
        restartFromFrameZero (frame, meter, sampleRate);
    }
    else
    {
        // Rolling on: the beat at this frame at the tempo until now, then the new tempo from here.
        lastBeat += (double) (juce::uint32) (frame - lastFrame) * beatsPerSample;
        playing.bpm = meter.bpm;
        beatsPerSample = meter.bpm / 60.0 / sampleRate;
        // The meter only waits in pending here; playing keeps the old one until the loop reaches a
        // bar line.
        pending.beatsPerBar = meter.beatsPerBar;
        pending.beatValue = meter.beatValue;
    }

    // Whole bars passed since the bar numbered last; a new meter begins at the first bar line passed.
    for (auto nextBar = barStart + playing.beatsPerBar; lastBeat >= nextBar - 1.0e-9; nextBar = barStart + playing.beatsPerBar)
    {
        // With no meter change, all the whole bars passed go in one step; with a change, only one
        // bar goes. For example, 3/4 changed to 4/4 at beat 7 moves barStart from 0 to 3 and
        // switches to 4, then moves it from 3 to 7, giving bar 3.
        const auto bars = juce::jmax (1.0, std::floor ((lastBeat - barStart) / playing.beatsPerBar + 1.0e-9));
        const auto changes = pending.beatsPerBar != playing.beatsPerBar || pending.beatValue != playing.beatValue;
        const auto step = changes ? 1.0 : bars;
        barStart += step * playing.beatsPerBar;
        barNumber += (int) step;

        if (changes)
        {
            playing.beatsPerBar = pending.beatsPerBar;
            playing.beatValue = pending.beatValue;
        }
    }

    // Starting to roll, or moved, the clicks start afresh.
    const auto startsAfresh = rolling && (moved || ! wasRolling);
    started = true;
    wasRolling = rolling;
    lastFrame = frame;

    Position position;
    position.timeline.beatAtStart = lastBeat;
    position.timeline.beatsPerSample = beatsPerSample;
    position.timeline.tempo = playing.bpm;
    position.timeline.playing = rolling;
    position.timeline.barStartBeat = barStart;
    position.timeline.beatsPerBar = playing.beatsPerBar;
    position.timeline.beatValue = playing.beatValue;
    position.timeline.relocated = startsAfresh;
    position.barAtBarStart = barNumber;
    return position;
}

TransportClock::BarBeatTick TransportClock::toBarBeatTick (const Position& position, double ticksPerBeat) noexcept
{
    const auto& t = position.timeline;
    const auto beatsPerBar = juce::jmax (1, t.beatsPerBar);
    const auto sinceBarStart = juce::jmax (0.0, t.beatAtStart - t.barStartBeat);

    // Whole ticks counted once, so that rounding never gives beat 5 of a bar of 4 or tick 1920 of 1920.
    const auto wholeTicksPerBeat = juce::jmax (1.0, std::floor (ticksPerBeat));
    const auto ticks = (juce::int64) std::floor (sinceBarStart * wholeTicksPerBeat);
    const auto ticksPerBar = (juce::int64) wholeTicksPerBeat * beatsPerBar;
    // At 1920 ticks a beat in 4/4, 5.5 beats past the bar start is 10560 ticks: one bar and 2880
    // ticks, so beat 2, tick 960.
    const auto bars = ticks / ticksPerBar;
    const auto inBar = ticks - bars * ticksPerBar;

    BarBeatTick bbt;
    bbt.bar = position.barAtBarStart + (int) bars;
    bbt.beat = 1 + (int) (inBar / (juce::int64) wholeTicksPerBeat);
    bbt.tick = (int) (inBar % (juce::int64) wholeTicksPerBeat);

    // The fraction of the tick, within it.
    const auto exact = sinceBarStart * wholeTicksPerBeat - (double) ticks;
    bbt.exactTick = (double) bbt.tick + juce::jlimit (0.0, 1.0 - 1.0e-9, exact);
    return bbt;
}
