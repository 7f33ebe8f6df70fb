#pragma once

#include <juce_core/juce_core.h>
#include <array>

/**
    Where the music's beats fall, once its beat period is known: one phase held
    against its rivals, the way a musician keeps counting through a syncopated
    passage.

    The strongest onsets are often not the beat: comping chords on the
    off-beats, a swung ride's or hi-hat's late eighth, a syncopated melody. So
    the phase is weighed on two kinds of evidence at every point of the beat:
    the onsets of the whole spectrum, and those of the low band alone (bass
    drum and bass line, which play on the beat in nearly every style), each
    summed over the last few beats and taken relative to its mean over the
    beat. The points half a beat, a third, two thirds, a quarter and three
    quarters of a beat from the held phase are its rivals: the off-beat, the
    swung or triplet eighths, the sixteenths. Between the held phase and its
    off-beat, the low band alone decides where it is clearly stronger at one
    of the two both in every beat and over all of them (a walking bass under
    chords comped on the off-beats); a bass drum that plays on some off-beats
    only (a breakbeat's) does not.

    A phase first chosen is revised as soon as a rival is clearly better over
    the last second; once it has held for a few seconds, a rival takes over
    only when its share of the evidence is better over the last several
    seconds and now, for a while, and then in one step: the beat never slides
    across to it. Within the held phase the beat follows the whole spectrum's
    onsets, which are sharper than the low band's, so it stays on the
    music's beats as they drift.

    The phase is published once it is clear: its evidence well above every
    rival's. Until then the clicks are not moved.

    Allocation-free; for the audio thread.
*/
class BeatPhase
{
public:
    /** Forgets the phase: the beat period changed. */
    void reset() noexcept;

    /** The evidence of one decision, over the phases 0 .. phases - 1 of a beat of
        period hops, each phase counted in hops before the newest hop. */
    struct Evidence
    {
        const float* full = nullptr;    // the whole spectrum's onsets summed over the last beats, per phase
        const float* low = nullptr;     // the low band's
        const float* lowSteady = nullptr;   // the low band's weakest onset at the phase in any of those beats
        int phases = 0;
        double period = 0.0;
    };

    /** Weighs the evidence of a decision taken hopsSinceLast hops after the one before.
        Returns the phase of the latest beat, in hops before the newest hop. */
    double update (const Evidence& evidence, int hopsSinceLast, double hopSeconds) noexcept;

    /** How far the held phase stands above its strongest rival, 0 (no better) to 1. */
    float getConfidence() const noexcept    { return confidence; }

    /** Whether the held phase has been clear since it was chosen, so that clicks may follow it. */
    bool isClear() const noexcept           { return clear; }

    /** The points of the beat that are weighed, in twelfths of a beat from the held
        phase: the held phase itself, the off-beat, the swung or triplet eighths, the
        sixteenths and the points between. */
    static constexpr int points = 12;

    /** The confidence above which a phase is clear. */
    static constexpr float clearConfidence = 0.05f;

private:
    struct Share
    {
        float recent = 0.0f, lasting = 0.0f;
    };

    float combinedAt (const Evidence& e, int phase) const noexcept;
    double bestNear (const Evidence& e, double phase, double reach, bool fullOnly) const noexcept;
    float valueNear (const Evidence& e, double phase, double reach) const noexcept;
    static float lowNear (const float* low, const Evidence& e, double phase, double reach) noexcept;
    static float lowShareAt (const Evidence& e, double phase) noexcept;
    void choose (const Evidence& e) noexcept;
    void weighRivals (const Evidence& e) noexcept;
    void decide (const Evidence& e) noexcept;

    bool held = false;
    double phase = 0.0;             // hops before the newest hop
    double heldSeconds = 0.0;
    double challengedSeconds = 0.0;
    float fullMean = 0.0f, lowMean = 0.0f;
    std::array<Share, points> shares {};     // of the held phase (first) and the points after it
    Share lowAgainstOffBeat {};              // the low band's share at the held phase, beside the off-beat
    bool weighed = false;                           // whether the shares hold any evidence yet
    double decisionSeconds = 0.0;
    float recentWeight = 0.0f, lastingWeight = 0.0f;
    float confidence = 0.0f;
    bool clear = false;
};
