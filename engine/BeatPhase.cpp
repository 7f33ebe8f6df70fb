#include "BeatPhase.h"

#include <cmath>

namespace
{
    // The low band's onsets weigh this much beside the whole spectrum's in choosing
    // the phase: enough to tip a choice that the whole spectrum leaves close, not so
    // much that a syncopated bass drum (bossa, drum'n'bass, breakbeats) moves the beat.
    constexpr float lowWeight = 0.25f;

    constexpr double recentSeconds = 1.0;
    constexpr double lastingSeconds = 8.0;
    constexpr double settledSeconds = 4.0;      // after which the phase holds against its rivals
    constexpr float youngMargin = 1.05f;        // by which a rival must beat a young phase now
    constexpr double youngPatience = 0.3;
    constexpr float settledMargin = 1.1f;       // and a settled one over the last several seconds
    constexpr double settledPatience = 1.0;

    // A bass line that plays in every beat plays on the beat far more often than half
    // a beat off it, however loud the chords comped on the off-beats or a hi-hat's
    // open off-beat: where the low band's onsets are this many times stronger at one
    // of the two than at the other, both in every beat and over all of them, they
    // decide between them.
    constexpr float lowDecisive = 1.4f;
    constexpr size_t offBeat = BeatPhase::points / 2;

    // A rival is measured at the best point within this share of a beat of its place;
    // within the held phase, the beat follows the onsets this far.
    constexpr double rivalReach = 0.5 / BeatPhase::points;
    constexpr double followReach = 1.5 / BeatPhase::points;

    double offsetOf (size_t point) noexcept
    {
        return (double) point / (double) BeatPhase::points;
    }

    double wrap (double phase, double period) noexcept
    {
        const auto p = std::fmod (phase, period);
        return p < 0.0 ? p + period : p;
    }
}

void BeatPhase::reset() noexcept
{
    held = false;
    heldSeconds = 0.0;
    challengedSeconds = 0.0;
    weighed = false;
    confidence = 0.0f;
    clear = false;
}

float BeatPhase::combinedAt (const Evidence& e, int p) const noexcept
{
    const auto index = (size_t) ((p % e.phases + e.phases) % e.phases);
    const auto full = fullMean > 0.0f ? e.full[index] / fullMean : 0.0f;
    const auto low = lowMean > 0.0f ? e.low[index] / lowMean : 0.0f;
    return full + lowWeight * low;
}

float BeatPhase::lowNear (const float* low, const Evidence& e, double at, double reach) noexcept
{
    const auto span = juce::jmax (1, (int) std::lround (reach * e.period));
    const auto centre = (int) std::lround (at);
    auto best = 0.0f;

    for (int p = centre - span; p <= centre + span; ++p)
        best = juce::jmax (best, low[(size_t) ((p % e.phases + e.phases) % e.phases)]);

    return best;
}

float BeatPhase::lowShareAt (const Evidence& e, double at) noexcept
{
    // The low band's share at `at` beside the point half a beat away, in every beat
    // and in all of them together: the less decided of the two.
    auto share = [&] (const float* low)
    {
        const auto here = lowNear (low, e, at, rivalReach);
        const auto there = lowNear (low, e, at + 0.5 * e.period, rivalReach);
        return here + there > 0.0f ? here / (here + there) : 0.5f;
    };

    const auto steady = share (e.lowSteady), all = share (e.low);
    return std::abs (steady - 0.5f) < std::abs (all - 0.5f) ? steady : all;
}

float BeatPhase::valueNear (const Evidence& e, double at, double reach) const noexcept
{
    const auto span = juce::jmax (1, (int) std::lround (reach * e.period));
    const auto centre = (int) std::lround (at);
    auto best = 0.0f;

    for (int p = centre - span; p <= centre + span; ++p)
        best = juce::jmax (best, combinedAt (e, p));

    return best;
}

double BeatPhase::bestNear (const Evidence& e, double at, double reach, bool fullOnly) const noexcept
{
    // The strongest phase within reach of at, refined between hops by a parabola.
    const auto span = juce::jmax (1, (int) std::lround (reach * e.period));
    const auto centre = (int) std::lround (at);
    auto value = [&] (int p)
    {
        const auto index = (size_t) ((p % e.phases + e.phases) % e.phases);
        return fullOnly ? e.full[index] : combinedAt (e, p);
    };

    auto best = centre;

    for (int p = centre - span; p <= centre + span; ++p)
        if (value (p) > value (best))
            best = p;

    const auto left = value (best - 1), middle = value (best), right = value (best + 1);
    const auto curvature = left - 2.0f * middle + right;
    const auto offset = curvature < 0.0f ? juce::jlimit (-0.5, 0.5, 0.5 * (double) (left - right) / (double) curvature) : 0.0;
    return wrap (best + offset, e.period);
}

void BeatPhase::choose (const Evidence& e) noexcept
{
    auto best = 0;

    for (int p = 1; p < e.phases; ++p)
        if (combinedAt (e, p) > combinedAt (e, best))
            best = p;

    // The strongest point, or the one half a beat from it where the low band says so.
    const auto half = best + 0.5 * e.period;

    if (lowShareAt (e, best) < 1.0f / (1.0f + lowDecisive))
        best = (int) std::lround (half) % e.phases;

    phase = bestNear (e, best, followReach, true);
    held = true;
    heldSeconds = 0.0;
    challengedSeconds = 0.0;
    clear = false;
    weighed = false;
}

void BeatPhase::weighRivals (const Evidence& e) noexcept
{
    std::array<float, points> values {};
    auto total = 0.0f;

    for (size_t i = 0; i < (size_t) points; ++i)
        total += values[i] = valueNear (e, phase - offsetOf (i) * e.period, rivalReach);

    if (total <= 0.0f)
        return;

    const auto lowShare = lowShareAt (e, phase);
    const auto first = ! weighed;

    if (first)
        lowAgainstOffBeat = { lowShare, lowShare };
    else
    {
        lowAgainstOffBeat.recent += (lowShare - lowAgainstOffBeat.recent) * recentWeight;
        lowAgainstOffBeat.lasting += (lowShare - lowAgainstOffBeat.lasting) * lastingWeight;
    }

    weighed = true;

    for (size_t i = 0; i < (size_t) points; ++i)
    {
        const auto share = values[i] / total;
        auto& s = shares[i];

        if (first)
        {
            s = { share, share };
            continue;
        }

        s.recent += (share - s.recent) * recentWeight;
        s.lasting += (share - s.lasting) * lastingWeight;
    }
}

void BeatPhase::decide (const Evidence& e) noexcept
{
    const bool settled = heldSeconds >= settledSeconds;
    auto evidenceOf = [settled] (const Share& s) { return settled ? s.lasting : s.recent; };
    // The held phase follows the onsets within a twelfth of a beat: its neighbours are no
    // rivals. The off-beat is none either where the low band plays on the held phase, and
    // the only one where the low band plays on it instead.
    const auto lowShare = evidenceOf (lowAgainstOffBeat);
    const bool lowOnOwn = lowShare > lowDecisive / (1.0f + lowDecisive);
    const bool lowOnOffBeat = lowShare < 1.0f / (1.0f + lowDecisive);
    size_t rival = lowOnOwn ? 2 : offBeat;

    for (size_t i = 2; i < (size_t) points - 1 && ! lowOnOffBeat; ++i)
        if ((i != offBeat || ! lowOnOwn) && evidenceOf (shares[i]) > evidenceOf (shares[rival]))
            rival = i;

    const auto& own = shares[0];
    const auto& other = shares[rival];
    confidence = evidenceOf (own) > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - evidenceOf (other) / evidenceOf (own)) : 0.0f;
    clear = clear || (heldSeconds >= youngPatience && confidence >= clearConfidence);

    const bool better = lowOnOffBeat || (settled ? other.lasting > settledMargin * own.lasting && other.recent > own.recent
                                                 : other.recent > youngMargin * own.recent);
    challengedSeconds = better ? challengedSeconds + decisionSeconds : 0.0;

    if (challengedSeconds < (settled ? settledPatience : youngPatience))
        return;

    // One step onto the rival; the shares are weighed afresh around it, and a
    // settled phase stays settled, so that it does not go back on the last second alone.
    phase = bestNear (e, phase - offsetOf (rival) * e.period, followReach, true);
    challengedSeconds = 0.0;
    weighed = false;
    weighRivals (e);
    clear = settled || confidence >= clearConfidence;
}

double BeatPhase::update (const Evidence& e, int hopsSinceLast, double hopSeconds) noexcept
{
    if (e.phases <= 0 || e.period <= 0.0)
        return phase;

    fullMean = lowMean = 0.0f;

    for (int p = 0; p < e.phases; ++p)
    {
        fullMean += e.full[p] / (float) e.phases;
        lowMean += e.low[p] / (float) e.phases;
    }

    decisionSeconds = hopsSinceLast * hopSeconds;
    recentWeight = (float) (1.0 - std::exp (-decisionSeconds / recentSeconds));
    lastingWeight = (float) (1.0 - std::exp (-decisionSeconds / lastingSeconds));

    if (! held)
    {
        choose (e);
        weighRivals (e);
        return phase;
    }

    // The held beat is as many hops further back as have passed; it follows the onsets near it.
    phase = bestNear (e, wrap (phase + hopsSinceLast, e.period), followReach, true);
    weighRivals (e);
    heldSeconds += decisionSeconds;
    decide (e);
    return phase;
}
