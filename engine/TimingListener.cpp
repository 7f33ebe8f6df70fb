#include "TimingListener.h"

#include <cmath>

TimingListener::TimingListener()
{
    prepare (sampleRate);
}

void TimingListener::prepare (double rate)
{
    sampleRate = rate;
    canceller.prepare (rate);
    detector.prepare (rate);

    // Two seconds of input: a block longer than that is heard in part.
    inputRing.assign ((size_t) juce::nextPowerOfTwo ((int) (rate * 2.0)), 0.0f);
    inputMask = (juce::int64) inputRing.size() - 1;
    blockStart = 0;
    lastBlockLength = 0;
    analysed = 0;
    wasListening = false;
    tickFifo.reset();
    onsetFifo.reset();
}

void TimingListener::hear (const float* input, int numSamples, bool listening) noexcept
{
    const auto start = blockStart.load (std::memory_order_relaxed) + lastBlockLength.load (std::memory_order_relaxed);
    blockStart.store (start, std::memory_order_relaxed);
    lastBlockLength.store (numSamples, std::memory_order_relaxed);

    listening = listening && input != nullptr && detector.isValid();

    if (listening && ! wasListening)
    {
        // Heard afresh from this block on: the room may have changed meanwhile.
        canceller.reset();
        detector.reset (start);
        analysed = start;
    }

    wasListening = listening;

    if (! listening)
        return;

    // The clicks of the blocks before this one are all planned: their input can be analysed.
    analyseUpTo (start);

    const auto capacity = (juce::int64) inputRing.size();
    const auto first = juce::jmax (0, numSamples - (int) capacity);

    for (int i = first; i < numSamples; ++i)
        inputRing[(size_t) ((start + i) & inputMask)] = input[i];

    // Whatever the ring could not keep is skipped.
    analysed = juce::jmax (analysed, start + numSamples - capacity);
}

void TimingListener::analyseUpTo (juce::int64 end) noexcept
{
    HeardOnset onset;

    for (; analysed < end; ++analysed)
    {
        const auto cleaned = canceller.process (analysed, inputRing[(size_t) (analysed & inputMask)]);

        if (detector.process (cleaned, onset))
            push (onsetFifo, onsets, onset);
    }
}

int TimingListener::tickInBeat (const PlannedTick& tick, float ticksPerBeat) noexcept
{
    if (tick.bar < 0 || ticksPerBeat <= 1.0f)
        return 1;

    // The first tick of the beat is the first whose position reaches the beat's start.
    const auto firstOfBeat = (int) std::ceil ((float) (tick.beatInBar - 1) * ticksPerBeat - 1.0e-3f) + 1;
    return juce::jmax (1, tick.tickCounter - firstOfBeat + 1);
}

void TimingListener::notePlannedTick (const PlannedTick& tick, int offset, float ticksPerBeat, const void* sound,
                                      bool accentSound, float amplitude) noexcept
{
    if (! wasListening)
        return;

    const auto sample = blockStart.load (std::memory_order_relaxed) + offset;
    const auto sounds = sound != nullptr && amplitude > 0.0f;

    if (sounds)
        canceller.addClick (sample, accentSound ? 0 : 1, sound, amplitude);

    GridTick gridTick;
    gridTick.sample = sample;
    gridTick.bar = tick.bar;
    gridTick.beat = tick.beatInBar;
    gridTick.tickInBeat = tickInBeat (tick, ticksPerBeat);
    gridTick.sounds = tick.level != BeatLevel::silent;
    gridTick.bpm = tick.bpm;
    gridTick.spacing = tick.samplesPerTick;
    push (tickFifo, ticks, gridTick);
}
