#include "engine/BleedCanceller.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int spacing = 24000;     // 120 BPM
    constexpr int roundTrip = 700;

    /** What the microphone hears of one click: a decaying tone, a round trip late, with an echo. */
    std::vector<float> heardClick()
    {
        std::vector<float> heard (9000, 0.0f);

        for (int i = 0; i < 4000; ++i)
        {
            const auto t = i / rate;
            const auto tone = (float) (std::exp (-t / 0.02) * (std::sin (2.0 * juce::MathConstants<double>::pi * 1500.0 * t)
                                                             + 0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * 4065.0 * t)));
            heard[(size_t) (roundTrip + i)] += 0.25f * tone;
            heard[(size_t) (roundTrip + 530 + i)] -= 0.1f * tone;
        }

        return heard;
    }

    /** A drum-like note: a burst of noise that dies away in 30 ms. */
    void addNote (std::vector<float>& input, int at, juce::Random& random, float amplitude)
    {
        for (int i = 0; i < 4800 && at + i < (int) input.size(); ++i)
            if (at + i >= 0)
                input[(size_t) (at + i)] += amplitude * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-i / 1440.0f);
    }

    float energy (const std::vector<float>& signal, int from, int to)
    {
        float sum = 0.0f;
        for (int i = from; i < to; ++i)
            sum += signal[(size_t) i] * signal[(size_t) i];
        return sum;
    }
}

TEST (BleedCanceller, TakesTheClicksOwnSoundOutWhileNotesPlayOnEveryClick)
{
    juce::Random random (11);
    const auto click = heardClick();
    constexpr int numClicks = 120;
    std::vector<float> input ((size_t) (spacing * numClicks), 0.0f), bleedOnly = input;

    for (int k = 0; k < numClicks; ++k)
        for (size_t i = 0; i < click.size(); ++i)
        {
            input[(size_t) (k * spacing) + i] += click[i];
            bleedOnly[(size_t) (k * spacing) + i] += click[i];
        }

    // The player plays with every click but every tenth, 6 dB over the bleed, 10 ms either side.
    for (int k = 0; k < numClicks; ++k)
        if (k % 10 != 5)
            addNote (input, k * spacing + roundTrip + (int) ((random.nextFloat() - 0.5f) * 960.0f), random, 0.5f);

    BleedCanceller canceller;
    canceller.prepare (rate);
    std::vector<float> cleaned (input.size());

    for (size_t i = 0; i < input.size(); ++i)
    {
        if (i % spacing == 0)
            canceller.addClick ((juce::int64) i, 1, &click, 1.0f);

        cleaned[i] = canceller.process ((juce::int64) i, input[i]);
    }

    // On the rests, the click's attack (what a note would be heard in) is down by 8 dB after
    // 15 clicks, 14 dB after 45 and 17 dB after 95: with a note on nine clicks in ten, the
    // notes average out of what is learned as slowly as their number grows.
    for (int k = 15; k < numClicks; k += 10)
    {
        const auto from = k * spacing + roundTrip, to = from + 960;
        const auto suppression = 10.0f * std::log10 (energy (cleaned, from, to) / energy (bleedOnly, from, to));
        EXPECT_LT (suppression, k < 45 ? -8.0f : k < 95 ? -14.0f : -17.0f) << "click " << k;
    }

    // The notes themselves go through: on a click with a note, the note's energy is all there.
    const auto noteFrom = 20 * spacing + roundTrip - 960, noteTo = noteFrom + 6000;
    std::vector<float> noteOnly (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        noteOnly[i] = input[i] - bleedOnly[i];
    const auto kept = 10.0f * std::log10 (energy (cleaned, noteFrom, noteTo) / energy (noteOnly, noteFrom, noteTo));
    EXPECT_NEAR (kept, 0.0f, 1.0f);
}

TEST (BleedCanceller, AClickHeardAloneIsGoneFromTheThirdOnAndANewSoundIsLearnedAfresh)
{
    const auto click = heardClick();
    std::vector<float> input ((size_t) (spacing * 12), 0.0f);
    juce::Random random (4);

    for (int k = 0; k < 12; ++k)
        for (size_t i = 0; i < click.size(); ++i)
            input[(size_t) (k * spacing) + i] += click[i] * (k < 6 ? 1.0f : -0.5f);

    // Room noise 60 dB down.
    for (auto& x : input)
        x += 0.00025f * (random.nextFloat() * 2.0f - 1.0f);

    BleedCanceller canceller;
    canceller.prepare (rate);
    std::vector<float> cleaned (input.size());
    const int otherSound = 0;

    for (size_t i = 0; i < input.size(); ++i)
    {
        // From the seventh click on, another sound (a pack chosen) at half the amplitude.
        if (i % spacing == 0)
            canceller.addClick ((juce::int64) i, 1, i < 6 * spacing ? (const void*) &click : (const void*) &otherSound, 1.0f);

        cleaned[i] = canceller.process ((juce::int64) i, input[i]);
    }

    const auto suppression = [&] (int k)
    {
        const auto from = k * spacing, to = from + 9000;
        return 10.0f * std::log10 (energy (cleaned, from, to) / energy (input, from, to));
    };

    // The first is heard whole, the second nearly so: one click teaches too little to trust.
    EXPECT_GT (suppression (0), -0.5f);
    EXPECT_GT (suppression (1), -3.0f);
    for (int k = 2; k < 6; ++k)
        EXPECT_LT (suppression (k), -30.0f) << "click " << k;

    // The new sound is nothing like the old: its first two are heard, then it is gone too.
    EXPECT_GT (suppression (6), -0.5f);
    for (int k = 8; k < 12; ++k)
        EXPECT_LT (suppression (k), -30.0f) << "click " << k;
}
