#include "engine/OnsetDetector.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    /** Every onset the detector decides in the given sound, followed by a second of quiet,
        but the room's noise beginning (the sound holds nothing in its first 0.1 s). */
    std::vector<HeardOnset> onsetsIn (std::vector<float> sound)
    {
        sound.resize (sound.size() + (size_t) rate, 0.0f);
        juce::Random random (5);

        for (auto& x : sound)
            x += 0.0002f * (random.nextFloat() * 2.0f - 1.0f);

        OnsetDetector detector;
        detector.prepare (rate);
        detector.reset (0);
        std::vector<HeardOnset> onsets;
        HeardOnset onset;

        for (auto x : sound)
            if (detector.process (x, onset) && onset.sample > (juce::int64) (0.1 * rate))
                onsets.push_back (onset);

        return onsets;
    }

    /** Every note heard once, and each from the given one on within a millisecond of where it begins. */
    void expectHeardWhereTheyBegin (const std::vector<juce::int64>& notes, const std::vector<HeardOnset>& onsets, size_t from = 0)
    {
        ASSERT_EQ (onsets.size(), notes.size());

        for (auto k = from; k < notes.size(); ++k)
            EXPECT_NEAR ((double) onsets[k].sample, (double) notes[k], 0.001 * rate) << "note " << k;
    }

    /** A burst of noise dying away over the given time, added at the given sample. */
    void addBurst (std::vector<float>& sound, juce::int64 at, float amplitude, double decaySeconds, juce::Random& random)
    {
        for (int i = 0; i < (int) (decaySeconds * 6.0 * rate); ++i)
            sound[(size_t) (at + i)] += amplitude * (random.nextFloat() * 2.0f - 1.0f) * std::exp ((float) (-i / (decaySeconds * rate)));
    }
}

TEST (OnsetDetector, AClapBeginsWithItsFirstBurst)
{
    // Claps a second apart, each of three short bursts 7 and 13 ms apart, the last the
    // loudest (a hand clap's), then a tail: each note begins with its first burst.
    std::vector<float> sound ((size_t) (rate * 6), 0.0f);
    juce::Random random (3);
    std::vector<juce::int64> claps;

    for (int k = 0; k < 5; ++k)
    {
        const auto at = (juce::int64) (rate * (0.5 + k)) + k * 37;
        claps.push_back (at);
        addBurst (sound, at, 0.35f, 0.0008, random);
        addBurst (sound, at + (juce::int64) (0.007 * rate), 0.3f, 0.0008, random);
        addBurst (sound, at + (juce::int64) (0.020 * rate), 0.5f, 0.03, random);
    }

    expectHeardWhereTheyBegin (claps, onsetsIn (sound));
}

TEST (OnsetDetector, ASoundThatRisesOnceIsOneNote)
{
    // Struck notes whose sound swells for 30 ms after the strike: one note each, where it begins.
    std::vector<float> sound ((size_t) (rate * 4), 0.0f);
    std::vector<juce::int64> notes;

    for (int k = 0; k < 6; ++k)
    {
        const auto at = (juce::int64) (rate * (0.4 + 0.5 * k));
        notes.push_back (at);

        for (int i = 0; i < (int) (0.3 * rate); ++i)
        {
            const auto t = i / rate;
            const auto swell = (float) (0.3 + 0.7 * std::min (1.0, t / 0.03)) * (float) std::exp (-t / 0.08);
            sound[(size_t) (at + i)] += 0.4f * swell * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t);
        }
    }

    expectHeardWhereTheyBegin (notes, onsetsIn (sound));
}

TEST (OnsetDetector, ALouderRiseJustAfterAnOnsetGoesWithIt)
{
    // A short tick (what is left of the click's own sound) and 25 ms later a note a few dB
    // louder: one onset, the tick's, which carries the note as the louder rise after it.
    std::vector<float> sound ((size_t) (rate * 4), 0.0f);
    juce::Random random (7);
    std::vector<juce::int64> ticks, notes;

    for (int k = 0; k < 6; ++k)
    {
        const auto at = (juce::int64) (rate * (0.4 + 0.5 * k)) + k * 29;
        ticks.push_back (at);
        notes.push_back (at + (juce::int64) (0.025 * rate));
        addBurst (sound, ticks.back(), 0.2f, 0.001, random);
        addBurst (sound, notes.back(), 0.3f, 0.03, random);
    }

    const auto onsets = onsetsIn (sound);
    expectHeardWhereTheyBegin (ticks, onsets);

    for (size_t k = 0; k < onsets.size(); ++k)
    {
        EXPECT_NEAR ((double) onsets[k].laterRise, (double) notes[k], 0.001 * rate) << "note " << k;
        EXPECT_GT (onsets[k].laterRiseLevelDb, onsets[k].levelDb) << "note " << k;
    }
}

namespace
{
    /** A legato line of rich tones, each ringing at full strength until 10 ms into the next,
        which adds only a few dB to it: a hammer's or a pick's noise at the given amplitude,
        then the tone swelling for 4 ms. Returns where the notes begin. */
    std::vector<juce::int64> addLegatoLine (std::vector<float>& sound, float noiseAmplitude)
    {
        const double pitches[] { 220.0, 262.0, 330.0, 294.0, 247.0, 349.0, 196.0, 392.0 };
        std::vector<juce::int64> notes;
        juce::Random random (7);

        for (int k = 0; k < 8; ++k)
            notes.push_back ((juce::int64) (rate * (0.4 + 0.25 * k)) + 11 * k);

        for (size_t k = 0; k < notes.size(); ++k)
        {
            const auto end = k + 1 < notes.size() ? notes[k + 1] + (juce::int64) (0.01 * rate) : (juce::int64) sound.size();

            for (auto at = notes[k]; at < end; ++at)
            {
                const auto t = (double) (at - notes[k]) / rate;
                const auto envelope = std::min (1.0, t / 0.004) * std::exp (-t / 1.5) * std::min (1.0, (double) (end - at) / (0.005 * rate));
                auto tone = 0.0;

                for (int partial = 1; partial <= 6; ++partial)
                    tone += std::sin (2.0 * juce::MathConstants<double>::pi * pitches[k] * partial * t + partial) / partial;

                sound[(size_t) at] += (float) (0.12 * envelope * tone);
            }

            addBurst (sound, notes[k], noiseAmplitude, 0.0015, random);
        }

        return notes;
    }
}

TEST (OnsetDetector, ANoteOverOneStillRingingIsFoundWhereItBegins)
{
    std::vector<float> sound ((size_t) (rate * 3), 0.0f);
    const auto notes = addLegatoLine (sound, 0.08f);

    expectHeardWhereTheyBegin (notes, onsetsIn (sound), 1);
}

TEST (OnsetDetector, ALinePlayedOnFromItsFirstNoteIsHeardWhole)
{
    // Out of silence the first note rises in every band, each later one far less over the
    // note it follows: that is no reason to hear only the first.
    std::vector<float> sound ((size_t) (rate * 3), 0.0f);
    const auto notes = addLegatoLine (sound, 0.03f);

    expectHeardWhereTheyBegin (notes, onsetsIn (sound), 1);
}

namespace
{
    /** Low strings plucked a beat apart with a pick's noise of the given amplitude and left to
        ring, each on every later one, so that the sound swells and fades as they beat. Returns
        where the notes begin. */
    std::vector<juce::int64> addStringsLeftToRing (std::vector<float>& sound, float pickAmplitude)
    {
        const double pitches[] { 82.4, 110.0, 146.8, 98.0, 123.5, 164.8, 87.3, 130.8, 196.0, 103.8, 138.6, 185.0 };
        std::vector<juce::int64> notes;
        juce::Random random (13);

        for (size_t k = 0; k < std::size (pitches); ++k)
        {
            const auto at = (juce::int64) (rate * (0.4 + 0.3 * (double) k)) + 17 * (juce::int64) k;
            notes.push_back (at);
            addBurst (sound, at, pickAmplitude, 0.001, random);

            for (auto i = at; i < (juce::int64) sound.size(); ++i)
            {
                const auto t = (double) (i - at) / rate;
                auto tone = 0.0;

                for (int partial = 1; partial <= 8; ++partial)
                    tone += std::sin (2.0 * juce::MathConstants<double>::pi * pitches[k] * partial * t + partial) / partial;

                sound[(size_t) i] += (float) (0.06 * std::min (1.0, t / 0.002) * std::exp (-t / 2.0) * tone);
            }
        }

        return notes;
    }
}

TEST (OnsetDetector, NotesLeftToRingOnAreHeardOnceEach)
{
    // Plucked firmly, every note is heard once: the swell of its tone over the others is no new note.
    std::vector<float> firm ((size_t) (rate * 5), 0.0f);
    const auto notes = addStringsLeftToRing (firm, 0.06f);
    EXPECT_EQ (onsetsIn (firm).size(), notes.size());

    // Plucked softly, the beating of the strings ringing on rises nearly as far as a new
    // note: a few such swells may be heard, not one at every beat.
    std::vector<float> soft ((size_t) (rate * 5), 0.0f);
    addStringsLeftToRing (soft, 0.015f);
    const auto heard = onsetsIn (soft).size();
    EXPECT_GE (heard, notes.size());
    EXPECT_LE (heard, notes.size() + notes.size() / 4);
}
