#pragma once

#include <array>
#include <cstddef>

/**
    What LISTEN hears of one metrical level of the music, a candidate beat, and
    the score it gives that level.

    The score is exp (w · t): the terms t are the evidence in the form the
    weights w apply to. The weights were fitted as a conditional logit on the
    corpus of bench/make_listen_corpus.py (bench/fit_listen_weights.py): at
    every quarter second of every excerpt, the level that is the written beat
    should have the highest score among the levels the detector found.
*/
struct LevelEvidence
{
    double bpm = 0.0;

    // How periodic the music is at the level, and at its bars (two, three or
    // four beats on; the level itself before any has been heard long enough).
    float periodicity = 0.0f, bars = 0.0f;

    // How periodic the music is at half, a third, two thirds and one and a half
    // of the level's period.
    float halves = 0.0f, thirds = 0.0f, twoThirds = 0.0f, threeHalves = 0.0f;

    // How strong the points half-way and a third of the way between beats are,
    // relative to the beat, in the music folded onto the level's period.
    float halfWay = 0.0f, thirdWay = 0.0f;

    // How far the level looks like a group of faster beats (0 to 1): the points
    // between its beats as strong and as periodic as the beats.
    float grouping = 0.0f;

    // Notes heard over a beat of the level, and whether its beat divides in three.
    double notesPerBeat = 0.0;
    bool ternary = false;

    static constexpr size_t numTerms = 14;
    using Terms = std::array<double, numTerms>;

    Terms terms() const noexcept;
    double score() const noexcept;

    static const Terms weights;
};
