#include "engine/MetronomeProcessor.h"
#include "engine/TimingAnalysis.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    // Longer than any block: a device's round trip is at least a block in and a block out.
    constexpr int roundTrip = 9000;
    constexpr int seconds = 16;

    struct Played
    {
        juce::int64 sample;
        double offsetMs;
    };

    /** A take played against the engine's own clicks, at the given block size: the input
        hears the notes and, a round trip late and 8 dB under them, the clicks the engine plays. */
    struct Take
    {
        std::vector<juce::int64> onsets;
        TimingFigures figures;
        std::vector<TimingAnalysis::Note> notes;
    };

    Take play (int blockSize, const std::vector<Played>& played)
    {
        MetronomeProcessor engine { juce::File() };
        engine.prepareToPlay (rate, blockSize);
        engine.setParameter (MetronomeProcessor::subdivisionParameter, 2.0f);   // eighths: the clicks between the notes
        engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
        engine.setTimingOn (true);

        // The notes: bursts of noise that die away in 20 ms, over the room's noise 60 dB down;
        // the same for every block size.
        const auto total = (int) rate * seconds;
        std::vector<float> notes ((size_t) total + 4096, 0.0f);
        juce::Random random (9);

        for (auto& x : notes)
            x = 0.0005f * (random.nextFloat() * 2.0f - 1.0f);

        for (const auto& note : played)
            for (int i = 0; i < 3000; ++i)
                notes[(size_t) (note.sample + i)] += 0.5f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-i / 960.0f);

        std::vector<float> clicks ((size_t) total + 4096 + roundTrip, 0.0f);
        TimingAnalysis analysis;
        analysis.start (rate, roundTrip);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        Take take;

        for (int position = 0; position < total; position += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (0, i, notes[(size_t) (position + i)] + 0.2f * clicks[(size_t) (position + i)]);
            buffer.clear (1, 0, blockSize);

            engine.processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
                clicks[(size_t) (position + i + roundTrip)] = buffer.getSample (0, i);

            engine.getTimingListener().read ([&] (const GridTick& tick) { analysis.addTick (tick); },
                                             [&] (const HeardOnset& onset) { analysis.addOnset (onset); take.onsets.push_back (onset.sample); });
        }

        analysis.finish();
        take.figures = analysis.getFigures();
        take.notes = analysis.getNotes();
        return take;
    }

    /** On the beats (every other eighth) from the second bar, 0 to 20 ms early or late; a rest now and then. */
    std::vector<Played> player()
    {
        std::vector<Played> played;
        juce::Random random (17);

        for (int beat = 4; beat < 2 * seconds - 1; ++beat)
        {
            if (beat % 7 == 3)
                continue;

            const auto offsetMs = (random.nextDouble() - 0.5) * 40.0;
            played.push_back ({ (juce::int64) beat * 24000 + roundTrip + (juce::int64) std::lround (offsetMs * rate / 1000.0), offsetMs });
        }

        return played;
    }
}

TEST (TimingListener, HearsEveryNoteToTheSampleAndNotTheClicksOwnSound)
{
    const auto played = player();
    const auto take = play (512, played);

    ASSERT_EQ (take.notes.size(), played.size());

    // To the sample where nothing else sounds; a note a few milliseconds after the click's own
    // sound, while the canceller has heard only a few clicks, may be placed up to a few ms early.
    int withinHalfMs = 0;

    for (size_t i = 0; i < played.size(); ++i)
    {
        EXPECT_NEAR (take.notes[i].offsetMs, played[i].offsetMs, 5.0) << "note " << i;
        withinHalfMs += std::abs (take.notes[i].offsetMs - played[i].offsetMs) <= 0.5 ? 1 : 0;
    }

    EXPECT_GE (withinHalfMs, (int) played.size() - 2);

    // The eighths between the notes and the rests only click: nothing heard there.
    EXPECT_EQ (take.figures.extraNotes, 0);
    EXPECT_EQ (take.figures.notes, (int) played.size());
}

TEST (TimingListener, HearsTheSameOnsetsWhateverTheBlockSize)
{
    const auto played = player();
    const auto reference = play (512, played);

    for (const auto blockSize : { 64, 333, 4096 })
        EXPECT_EQ (play (blockSize, played).onsets, reference.onsets) << "blocks of " << blockSize;
}

TEST (TimingListener, NumbersEachTickWithinItsBeat)
{
    PlannedTick tick {};
    tick.bar = 2;

    // Triplets: ticks 1..3 in beat 1, 4..6 in beat 2.
    tick.tickCounter = 5;
    tick.beatInBar = 2;
    EXPECT_EQ (TimingListener::tickInBeat (tick, 3.0f), 2);

    // Triplet eighths over an eighth-note beat: 1.5 ticks a beat; tick 3 opens beat 2.
    tick.tickCounter = 3;
    tick.beatInBar = 2;
    EXPECT_EQ (TimingListener::tickInBeat (tick, 1.5f), 1);
    tick.tickCounter = 2;
    tick.beatInBar = 1;
    EXPECT_EQ (TimingListener::tickInBeat (tick, 1.5f), 2);

    // A tick every other beat, and the count-in's ticks, are each the beat's first.
    tick.tickCounter = 2;
    tick.beatInBar = 3;
    EXPECT_EQ (TimingListener::tickInBeat (tick, 0.5f), 1);
    tick.bar = -1;
    tick.tickCounter = 7;
    EXPECT_EQ (TimingListener::tickInBeat (tick, 2.0f), 1);
}
