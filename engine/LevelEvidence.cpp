#include "LevelEvidence.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Periodicities near zero are measured no better than this.
    constexpr double periodicityFloor = 0.02;

    // Musicians' tempi centre on about this.
    constexpr double centralBpm = 110.0;
}

LevelEvidence::Terms LevelEvidence::terms() const noexcept
{
    // Octaves from the tempi musicians play most, and from the notes a beat that
    // music is written with: about two, or three where the beat divides in three,
    // whatever the tempo (a fast piece is not written in half notes nor a slow
    // one in sixteenths).
    const auto octavesFromCentre = std::log2 (bpm / centralBpm);
    const auto octavesFromWritten = std::log2 (std::max (notesPerBeat, 0.05)) - (ternary ? std::log2 (3.0) : 1.0);

    return { std::log (periodicity + periodicityFloor),
             std::log (bars + periodicityFloor),
             std::log (1.0 - 0.9 * grouping),
             octavesFromCentre,
             octavesFromCentre * octavesFromCentre,
             octavesFromWritten,
             octavesFromWritten * octavesFromWritten,
             halves,
             thirds,
             twoThirds,
             threeHalves,
             halfWay,
             thirdWay,
             ternary ? 1.0 : 0.0 };
}

double LevelEvidence::score() const noexcept
{
    const auto t = terms();
    double sum = 0.0;

    for (size_t i = 0; i < numTerms; ++i)
        sum += weights[i] * t[i];

    return std::exp (sum);
}

// Fitted by bench/fit_listen_weights.py; the order is that of terms().
const LevelEvidence::Terms LevelEvidence::weights {
    +0.4127,  // log periodicity
    +1.4798,  // log bars
    +1.7195,  // log (1 - 0.9 grouping)
    -0.1560,  // octaves from 110 BPM
    -1.2637,  // its square
    -0.8079,  // octaves from the written notes a beat
    -1.1990,  // its square
    +2.3721,  // periodicity at halves
    +0.9136,  // at thirds
    +0.4825,  // at two thirds
    -0.8958,  // at three halves
    +0.2642,  // half-way strength
    -4.5922,  // third-way strength
    +1.6478,  // ternary
};
