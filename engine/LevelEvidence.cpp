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
    +0.2860,  // log periodicity
    +1.4682,  // log bars
    +1.5065,  // log (1 - 0.9 grouping)
    -0.0273,  // octaves from 110 BPM
    -1.3284,  // its square
    -0.8143,  // octaves from the written notes a beat
    -1.0864,  // its square
    +2.0797,  // periodicity at halves
    +1.3554,  // at thirds
    +0.6259,  // at two thirds
    -0.7781,  // at three halves
    +0.1604,  // half-way strength
    -4.5021,  // third-way strength
    +1.4388,  // ternary
};
