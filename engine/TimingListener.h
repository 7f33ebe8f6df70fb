#pragma once

#include "BarPlanner.h"
#include "BleedCanceller.h"
#include "OnsetDetector.h"
#include "TimingEvents.h"

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>

/**
    TIMING's part on the audio thread: hears the player's notes in the first
    input channel and passes them, with every tick the engine plans, to the
    message thread, where TimingAnalysis matches them.

    Both are stamped on the device's running sample count. The input is
    analysed one block late, so that every click whose sound can be in it has
    been planned: the click's own sound in the microphone is taken out first
    (BleedCanceller), then the notes are found (OnsetDetector).

    Onsets and ticks go through lock-free FIFOs of fixed size; what does not
    fit while the message thread is away is dropped, and counted.

    prepare() allocates and must not overlap hear(); hear() and
    notePlannedTick() are for the audio thread and allocate nothing; the read
    functions are for one other thread.
*/
class TimingListener
{
public:
    TimingListener();

    void prepare (double sampleRate);

    /** The processor's step for each block: counts its samples and, while
        listening, takes in its first input channel (null for none). */
    void hear (const float* input, int numSamples, bool listening) noexcept;

    /** A tick planned in the block last heard, offset samples into it; the
        click plays the given sound (null for none) at the given amplitude. */
    void notePlannedTick (const PlannedTick&, int offset, float ticksPerBeat, const void* sound, bool accentSound,
                          float amplitude) noexcept;

    /** Message thread: hands over, in order, what the audio thread found since the last call. */
    template <typename OnTick, typename OnOnset>
    void read (OnTick&& onTick, OnOnset&& onOnset)
    {
        drain (tickFifo, ticks, onTick);
        drain (onsetFifo, onsets, onOnset);
    }

    /** Onsets and ticks dropped because the FIFOs were full. */
    int getDropped() const noexcept         { return dropped.load(); }

    /** The running sample count of the next block. */
    juce::int64 getSamplesHeard() const noexcept    { return blockStart.load() + lastBlockLength.load(); }

    double getSampleRate() const noexcept   { return sampleRate; }

    static constexpr int fifoSize = 4096;

    /** The 1-based tick within its beat, for a tick of a bar with the given ticks per beat. */
    static int tickInBeat (const PlannedTick&, float ticksPerBeat) noexcept;

private:
    template <typename Item, typename Callback>
    static void drain (juce::AbstractFifo& fifo, std::array<Item, fifoSize>& items, Callback& callback)
    {
        const auto scope = fifo.read (fifo.getNumReady());
        for (int i = scope.startIndex1; i < scope.startIndex1 + scope.blockSize1; ++i)
            callback (items[(size_t) i]);
        for (int i = scope.startIndex2; i < scope.startIndex2 + scope.blockSize2; ++i)
            callback (items[(size_t) i]);
    }

    template <typename Item>
    void push (juce::AbstractFifo& fifo, std::array<Item, fifoSize>& items, const Item& item) noexcept
    {
        if (fifo.getFreeSpace() < 1)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return;
        }

        const auto scope = fifo.write (1);
        items[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = item;
    }

    void analyseUpTo (juce::int64 end) noexcept;

    double sampleRate = 48000.0;
    BleedCanceller canceller;
    OnsetDetector detector;

    // The input not yet analysed, on the running sample count.
    std::vector<float> inputRing;
    juce::int64 inputMask = 0;
    juce::int64 analysed = 0;
    bool wasListening = false;

    std::atomic<juce::int64> blockStart { 0 };
    std::atomic<int> lastBlockLength { 0 };

    juce::AbstractFifo tickFifo { fifoSize }, onsetFifo { fifoSize };
    std::array<GridTick, fifoSize> ticks {};
    std::array<HeardOnset, fifoSize> onsets {};
    std::atomic<int> dropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (TimingListener)
};
