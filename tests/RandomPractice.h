/*
 * Builds PracticeSettings with each feature drawn from the given juce::Random, so tests can cover
 * many feature combinations; a generator seeded the same way gives the same settings.
 */
#pragma once

#include "engine/PracticeSettings.h"

#include <juce_core/juce_core.h>

/** Practice settings drawn at random, every feature on or off by chance. */
inline PracticeSettings randomPractice (juce::Random& random, int beatsPerBar)
{
    PracticeSettings p;

    /* Half the time the pattern keeps its defaults; otherwise each of the first beatsPerBar beats
       gets one of four levels. */
    if (random.nextBool())
        for (int beat = 0; beat < beatsPerBar; ++beat)
            p.pattern[(size_t) beat] = (BeatLevel) random.nextInt (4);

    p.softSubdivisions = random.nextBool();
    p.countInBars = random.nextInt (3);
    p.trainerOn = random.nextInt (3) == 0;
    p.trainerTargetBpm = 20.0f + random.nextFloat() * 380.0f;
    p.trainerStepBpm = 1.0f + random.nextFloat() * 20.0f;
    p.trainerEveryBars = 1 + random.nextInt (3);
    p.gap = (PracticeSettings::Gap) random.nextInt (3);
    p.playBars = 1 + random.nextInt (3);
    p.muteBars = 1 + random.nextInt (3);
    p.randomMutePercent = random.nextFloat() * 100.0f;
    /* Swing is exactly 50 half the time, otherwise between 50 and 75. */
    p.swingPercent = random.nextBool() ? 50.0f : 50.0f + random.nextFloat() * 25.0f;
    p.startsFromBeatOne = random.nextInt (4) == 0;
    return p;
}
