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

    const auto onsets = onsetsIn (sound);
    ASSERT_EQ (onsets.size(), claps.size());

    for (size_t k = 0; k < claps.size(); ++k)
        EXPECT_NEAR ((double) onsets[k].sample, (double) claps[k], 0.001 * rate) << "clap " << k;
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

    const auto onsets = onsetsIn (sound);
    ASSERT_EQ (onsets.size(), notes.size());

    for (size_t k = 0; k < notes.size(); ++k)
        EXPECT_NEAR ((double) onsets[k].sample, (double) notes[k], 0.001 * rate) << "note " << k;
}
