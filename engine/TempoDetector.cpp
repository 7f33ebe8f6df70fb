#include "TempoDetector.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace
{
    constexpr double slowestCandidateBpm = 45.0;
    constexpr double fastestCandidateBpm = 250.0;
    constexpr double memorySeconds = 2.5;         // the autocorrelation's weight halves in about 1.7 s
    constexpr double changingMemorySeconds = 1.0; // and in about 0.7 s while the music changes
    constexpr double levelMemorySeconds = 1.0;    // and each metrical level's score in about 0.7 s
    constexpr double lastingMemorySeconds = 8.0;  // and the lasting shares of the locked level and its relatives
    constexpr float relativeMargin = 1.2f;        // by which another level's lasting share must beat the lock's
    constexpr float changingClarity = 0.75f;      // the share of the lock's lasting clarity under which the music is changing
    constexpr float fadedClarity = 0.25f;         // and under which the locked beat has faded
    constexpr double settledSeconds = 5.0;        // after which a lock holds against other levels
    constexpr double meanSeconds = 1.0;
    constexpr double foldSeconds = 6.0;
    constexpr double phaseSeconds = 4.0;
    constexpr size_t foldBins = 24;
    constexpr double onsetDelayInHops = 2.4;
    // Notes are counted over the last seconds: rises of the onset strength above
    // a quarter of its loudest hundredth, at least 80 ms apart (a flam or a strummed
    // chord is one note).
    constexpr double onsetRateSeconds = 4.0;
    constexpr double closestNotesSeconds = 0.08;
    constexpr float noteShareOfLoudest = 0.25f;
    // A lag is measured once at least half the autocorrelation's weight has a
    // pair that far back: before that, the few pairs it has say little.
    constexpr double leastPairedShare = 0.5;
    // A first beat must stand out from what chance gives noise: this many
    // standard deviations of its autocorrelation, and, unless it is this clear,
    // be heard repeating at two, three or four beats too.
    constexpr double chanceDeviations = 3.0;
    constexpr float clearBeat = 0.35f;

    bool near (double a, double b, double tolerance) noexcept
    {
        return std::abs (a - b) <= tolerance * b;
    }
}

int TempoDetector::hopSizeFor (double rate) noexcept
{
    return juce::jmax (8, (int) std::lround (rate * 256.0 / 44100.0));
}

TempoDetector::TempoDetector (double rate)
    : hopSize (hopSizeFor (rate)),
      hopSeconds (hopSize / rate),
      onsets (rate, hopSize)
{
    hop.calloc ((size_t) hopSize);

    maxLag = juce::jmin (historySize - 1, (int) std::ceil (4.0 * periodOf (slowestCandidateBpm)) + 2);
    allLags.assign ((size_t) maxLag + 1, 0.0f);
    decay = (float) std::exp (-hopSeconds / memorySeconds);
    changingDecay = (float) std::exp (-hopSeconds / changingMemorySeconds);
    levelScores.assign ((size_t) maxLag + 1, 0.0f);
    meanCoefficient = (float) (1.0 - std::exp (-hopSeconds / meanSeconds));
    activityCoefficient = (float) (1.0 - std::exp (-hopSeconds / memorySeconds));
    hopsPerDecision = juce::jmax (1, (int) std::lround (0.05 / hopSeconds));
    levelDecay = (float) std::exp (-hopsPerDecision * hopSeconds / levelMemorySeconds);
    recentWeight = 1.0f - levelDecay;
    lastingWeight = (float) (1.0 - std::exp (-hopsPerDecision * hopSeconds / lastingMemorySeconds));
    candidates.reserve (64);
    phaseFull.assign ((size_t) maxLag + 2, 0.0f);
    phaseLow.assign ((size_t) maxLag + 2, 0.0f);
    phaseLowSteady.assign ((size_t) maxLag + 2, 0.0f);
    strengthsByLoudness.assign ((size_t) juce::jmin (historySize, (int) std::ceil (onsetRateSeconds / hopSeconds)), 0.0f);
}

void TempoDetector::process (const float* samples, int numSamples) noexcept
{
    if (! isValid())
        return;

    while (numSamples > 0)
    {
        const auto n = juce::jmin (numSamples, hopSize - filled);
        std::copy (samples, samples + n, hop.get() + filled);
        filled += n;
        samples += n;
        numSamples -= n;
        samplesProcessed += n;

        if (filled == hopSize)
        {
            analyseHop();
            filled = 0;
        }
    }
}

void TempoDetector::analyseHop() noexcept
{
    onsets.process (hop.get());

    const auto strength = onsets.getStrength();
    meanStrength += (strength - meanStrength) * meanCoefficient;
    activity += (strength - activity) * activityCoefficient;

    const auto index = (size_t) (hopsProcessed & (historySize - 1));
    strengths[index] = strength;
    lowStrengths[index] = onsets.getLowStrength();
    detrended[index] = strength - meanStrength;

    updateAutocorrelation();
    ++hopsProcessed;

    if (hopsProcessed % hopsPerDecision == 0)
        decide();
}

void TempoDetector::updateAutocorrelation() noexcept
{
    const auto now = hopsProcessed;
    const auto lags = (int) juce::jmin ((juce::int64) maxLag, now);
    const auto current = detrended[(size_t) (now & (historySize - 1))];
    const auto d = changing ? changingDecay : decay;

    for (int lag = 0; lag <= lags; ++lag)
    {
        const auto past = (size_t) ((now - lag) & (historySize - 1));
        allLags[(size_t) lag] = d * allLags[(size_t) lag] + current * detrended[past];
    }
}

float TempoDetector::periodicity (double period) const noexcept
{
    if (allLags[0] <= 0.0f)
        return 0.0f;

    // Played music wanders a little: take the best lag within 1.5 % of the period.
    const auto spread = juce::jmax (1.0, 0.015 * period);
    const auto first = juce::jmax (1, (int) std::floor (period - spread));
    const auto last = juce::jmin (maxLag, (int) std::ceil (period + spread));
    auto best = -1.0f;

    for (int lag = first; lag <= last; ++lag)
        best = juce::jmax (best, allLags[(size_t) lag]);

    // Early on, a long lag has fewer pairs than lag 0 has products: its sum is
    // scaled up to the same weight, so that a slow beat is not outweighed by a
    // fast one merely for having been heard less often (which made the first
    // reading of slow music twice its tempo). Lags with fewer than half the
    // weight in pairs are not measured at all.
    const auto share = pairedShare (period);
    return share >= leastPairedShare ? (float) (best / allLags[0] / share) : 0.0f;
}

double TempoDetector::pairedShare (double lag) const noexcept
{
    // The weights of the products summed at a lag, d^0 + d^1 + ..., over those of lag 0.
    const auto d = (double) decay;
    const auto heard = (double) hopsProcessed;
    return heard > lag ? (1.0 - std::pow (d, heard - lag)) / (1.0 - std::pow (d, heard)) : 0.0;
}

float TempoDetector::chancePeriodicity (double period) const noexcept
{
    // Noise is periodic at any lag by chance, by about one over the square root
    // of the independent pairs summed there: the pairs' weights, (sum w)^2 / sum w^2,
    // over the hops that one onset spans, as the first lags tell.
    const auto d = (double) decay;
    const auto pairs = (double) hopsProcessed - period;

    if (pairs <= 0.0 || allLags[0] <= 0.0f)
        return 1.0f;

    const auto weights = (1.0 - std::pow (d, pairs)) / (1.0 - d);
    const auto squaredWeights = (1.0 - std::pow (d, 2.0 * pairs)) / (1.0 - d * d);
    auto span = 1.0;

    for (int lag = 1; lag <= 3; ++lag)
        span += 2.0 * juce::jmax (0.0f, allLags[(size_t) lag] / allLags[0]);

    return (float) std::sqrt (span * squaredWeights / (weights * weights));
}

bool TempoDetector::standsOut (double period) const noexcept
{
    const auto clarity = periodicity (period);

    if (clarity < minimumClarity || clarity < chanceDeviations * chancePeriodicity (period))
        return false;

    auto bars = 0.0f;

    for (const auto multiple : { 2.0, 3.0, 4.0 })
        bars = juce::jmax (bars, periodicityAround (multiple * period));

    return clarity >= clearBeat || bars >= minimumClarity;
}

double TempoDetector::refinePeak (double period) const noexcept
{
    const auto spread = juce::jmax (1.0, 0.015 * period);
    const auto first = juce::jmax (1, (int) std::floor (period - spread));
    const auto last = juce::jmin (maxLag - 1, (int) std::ceil (period + spread));
    auto peak = first;

    for (int lag = first; lag <= last; ++lag)
        if (allLags[(size_t) lag] > allLags[(size_t) peak])
            peak = lag;

    const auto left = allLags[(size_t) peak - 1], centre = allLags[(size_t) peak], right = allLags[(size_t) peak + 1];
    const auto curvature = left - 2.0f * centre + right;

    if (curvature >= 0.0f)
        return peak;

    return peak + juce::jlimit (-0.5, 0.5, 0.5 * (double) (left - right) / (double) curvature);
}

float TempoDetector::strengthAt (const History& history, double hopsAgo) const noexcept
{
    const auto whole = (juce::int64) std::floor (hopsAgo);
    const auto fraction = (float) (hopsAgo - (double) whole);
    const auto newest = hopsProcessed - 1;
    const auto a = history[(size_t) ((newest - whole) & (historySize - 1))];
    const auto b = history[(size_t) ((newest - whole - 1) & (historySize - 1))];
    return a + (b - a) * fraction;
}

TempoDetector::SubBeats TempoDetector::subBeats (double period) const noexcept
{
    // The onset strength of the last seconds folded onto one period of the candidate.
    const auto span = juce::jmin ((double) hopsProcessed - 2.0, foldSeconds / hopSeconds, (double) historySize - 2.0);
    std::array<float, foldBins> sum {};
    std::array<int, foldBins> count {};

    for (int ago = 0; ago < (int) span; ++ago)
    {
        const auto phase = std::fmod ((double) ago, period) / period;
        const auto bin = juce::jmin (foldBins - 1, (size_t) (phase * (double) foldBins));
        sum[(size_t) bin] += strengths[(size_t) ((hopsProcessed - 1 - ago) & (historySize - 1))];
        ++count[(size_t) bin];
    }

    std::array<float, foldBins> profile {};

    for (size_t bin = 0; bin < foldBins; ++bin)
        profile[bin] = count[bin] > 0 ? sum[bin] / (float) count[bin] : 0.0f;

    const auto beat = (size_t) (std::max_element (profile.begin(), profile.end()) - profile.begin());

    if (profile[beat] <= 0.0f)
        return {};

    // Played notes stray from the grid: the strongest bin next to the point counts.
    auto around = [&] (size_t offset)
    {
        const auto at = (beat + offset) % foldBins;
        return juce::jmax (profile[(at + foldBins - 1) % foldBins], profile[at], profile[(at + 1) % foldBins]) / profile[beat];
    };

    return { around (foldBins / 2), juce::jmin (around (foldBins / 3), around (2 * foldBins / 3)) };
}

float TempoDetector::periodicityAround (double period) const noexcept
{
    // Beyond the longest lag kept, half the period stands in: music periodic at
    // it is periodic at its double too.
    const auto lag = period <= maxLag - 2 ? period : period / 2.0;
    return juce::jmax (0.0f, periodicity (lag));
}

float TempoDetector::scoreOf (double period) const noexcept
{
    const auto evidence = evidenceFor (period);
    return evidence.periodicity > 0.0f ? (float) evidence.score() : 0.0f;
}

LevelEvidence TempoDetector::evidenceFor (double period) const noexcept
{
    LevelEvidence e;
    e.bpm = bpmOf (period);
    e.periodicity = periodicityAround (period);

    // A multiple is measured once it has been heard over enough of the input;
    // before any has, the level's own periodicity stands in.
    e.bars = juce::jmax (periodicityAround (2.0 * period), periodicityAround (3.0 * period), periodicityAround (4.0 * period));

    if (e.bars <= 0.0f)
        e.bars = e.periodicity;

    e.halves = periodicityAround (period / 2.0);
    e.thirds = periodicityAround (period / 3.0);
    e.twoThirds = periodicityAround (2.0 * period / 3.0);
    e.threeHalves = periodicityAround (1.5 * period);

    const auto sub = subBeats (period);
    e.halfWay = sub.half;
    e.thirdWay = sub.thirds;

    // Eighth notes between the beats, softer than the beats or less regular, do
    // not make a level a group of two beats.
    const auto fastest = periodOf (fastestCandidateBpm);
    const auto byHalves = period / 2.0 >= fastest ? sub.half * e.halves : 0.0f;
    const auto byThirds = period / 3.0 >= fastest ? sub.thirds * e.thirds : 0.0f;
    e.grouping = juce::jlimit (0.0f, 1.0f, (juce::jmax (byHalves, byThirds) - 0.4f) / 0.2f);

    // A beat divides in three where its thirds are more periodic than its halves
    // and it is itself clearly more periodic than two of its thirds, which a
    // dotted beat in straight time is not.
    e.ternary = e.thirds > e.halves && e.periodicity > 1.3f * e.twoThirds;
    e.notesPerBeat = onsetsPerSecond * period * hopSeconds;
    return e;
}

std::vector<LevelEvidence> TempoDetector::getCandidateEvidence() const
{
    std::vector<LevelEvidence> evidence;

    for (const auto& c : candidates)
        evidence.push_back (evidenceFor (c.period));

    return evidence;
}

void TempoDetector::measureOnsetRate() noexcept
{
    const auto span = (int) juce::jmin ((double) hopsProcessed - 2.0, (double) strengthsByLoudness.size());

    if (span < 16)
    {
        onsetsPerSecond = 0.0f;
        return;
    }

    auto at = [this] (int ago) { return strengths[(size_t) ((hopsProcessed - 1 - ago) & (historySize - 1))]; };

    for (int ago = 0; ago < span; ++ago)
        strengthsByLoudness[(size_t) ago] = at (ago);

    const auto loud = strengthsByLoudness.begin() + (std::ptrdiff_t) (0.99 * (span - 1));
    std::nth_element (strengthsByLoudness.begin(), loud, strengthsByLoudness.begin() + span);
    const auto threshold = noteShareOfLoudest * *loud;
    const auto closest = closestNotesSeconds / hopSeconds;

    int notes = 0;
    auto lastNote = (double) span + closest + 1.0;

    for (int ago = span - 2; ago >= 1; --ago)
    {
        const auto s = at (ago);

        if (s > threshold && s > at (ago + 1) && s >= at (ago - 1) && lastNote - ago > closest)
        {
            ++notes;
            lastNote = ago;
        }
    }

    onsetsPerSecond = (float) (notes / (span * hopSeconds));
}

void TempoDetector::findPeaks() noexcept
{
    candidates.clear();

    if (allLags[0] <= 0.0f)
        return;

    const auto first = juce::jmax (2, (int) std::floor (periodOf (fastestCandidateBpm)));
    const auto last = juce::jmin (maxLag - 1, (int) std::ceil (periodOf (slowestCandidateBpm)));

    // A period is a candidate where the autocorrelation is highest within 3 %
    // around it: the ripples on a broad peak are not periods of their own.
    for (int lag = first; lag <= last && candidates.size() < candidates.capacity(); ++lag)
    {
        const auto value = allLags[(size_t) lag];

        if (value <= 0.0f)
            continue;

        const auto reach = juce::jmax (1, (int) std::lround (0.03 * lag));
        bool highest = true;

        for (int other = juce::jmax (1, lag - reach); other <= juce::jmin (maxLag, lag + reach) && highest; ++other)
            highest = other == lag || value > allLags[(size_t) other] || (value == allLags[(size_t) other] && other > lag);

        if (highest)
            candidates.push_back ({ precisePeriod (lag), value / allLags[0] });
    }

    // Weak periodicities are not the beat: a level whose beats pair up less
    // than a third as well as the music's strongest level is dropped.
    auto strongest = 0.0f;

    for (const auto& c : candidates)
        strongest = juce::jmax (strongest, c.score);

    candidates.erase (std::remove_if (candidates.begin(), candidates.end(),
                                      [strongest] (const Candidate& c) { return c.score < 0.3f * strongest; }),
                      candidates.end());

    for (auto& c : candidates)
        c.score = scoreOf (c.period);
}

double TempoDetector::precisePeriod (int lag) const noexcept
{
    // The peaks at whole multiples of the period measure it more finely.
    const auto base = refinePeak (lag);
    const auto height = allLags[(size_t) lag];
    auto sum = 0.0, weights = 0.0;

    for (int multiple = 1; multiple * base <= maxLag - 2; ++multiple)
    {
        const auto peak = refinePeak (multiple * base);
        const auto value = allLags[(size_t) juce::jlimit (0, maxLag, (int) std::lround (peak))];

        if (value < 0.5f * height)
            break;

        sum += peak;
        weights += multiple;
    }

    return weights > 0.0 ? sum / weights : base;
}

void TempoDetector::rememberLevels() noexcept
{
    // The score of a single moment wavers with the passage played; the beat is
    // chosen on each level's score over the last seconds.
    for (auto& score : levelScores)
        score *= levelDecay;

    for (const auto& c : candidates)
        levelScores[(size_t) juce::jlimit (0, maxLag, (int) std::lround (c.period))] += (1.0f - levelDecay) * c.score;

    for (auto& c : candidates)
    {
        const auto reach = juce::jmax (1.0, 0.02 * c.period);
        auto remembered = 0.0f;

        for (auto lag = juce::jmax (0, (int) std::floor (c.period - reach)); lag <= juce::jmin (maxLag, (int) std::ceil (c.period + reach)); ++lag)
            remembered = juce::jmax (remembered, levelScores[(size_t) lag]);

        c.score = remembered;
    }
}

void TempoDetector::decide() noexcept
{
    // A steady tone leaves faint, regular ripples in the onset strength, as
    // periodic as any beat; music has onsets two orders of magnitude stronger.
    if (activity >= minimumActivity)
    {
        measureOnsetRate();
        findPeaks();
    }
    else
        candidates.clear();

    rememberLevels();

    if (candidates.empty())
    {
        hopsSteady = 0;
        estimate = 0.0f;
        phaseKnown = false;
        return;
    }

    const auto best = *std::max_element (candidates.begin(), candidates.end(),
                                         [] (const Candidate& a, const Candidate& b) { return a.score < b.score; });

    lockOnto (best);

    if (lockedPeriod > 0.0)
    {
        estimate = periodicity (lockedPeriod) >= 0.75f * minimumClarity ? (float) bpmOf (lockedPeriod) : 0.0f;
        beatPeriodSamples = lockedPeriod * hopSize;

        if (estimate > 0.0f)
            trackPhase();
    }
    else
    {
        estimate = 0.0f;
    }

    if (estimate <= 0.0f)
        phaseKnown = false;
}

void TempoDetector::lockOnto (const Candidate& best) noexcept
{
    if (lockedPeriod > 0.0)
    {
        hopsLocked += hopsPerDecision;
        weighRelatives();

        // When the music is much less periodic at the locked beat than it has
        // been, it is changing, and the autocorrelation forgets faster, so that a
        // new beat stands out soon; when it is hardly periodic there any more (a
        // quarter as much), it has moved on: the beat is sought again.
        const auto clarity = periodicity (lockedPeriod);
        lockedClarity += (clarity - lockedClarity) * lastingWeight;
        changing = clarity < changingClarity * lockedClarity;

        if (clarity >= fadedClarity * lockedClarity)
        {
            followLock (best);
            return;
        }

        fadedPeriod = lockedPeriod;
        hopsSinceFade = 0;
        lockedPeriod = 0.0;
        changing = false;
        hopsSteady = 0;
    }

    // The beat must stand out, and stay where it is, for a while: a peak that
    // noise makes by chance soon sinks back or moves. While the music changes,
    // the autocorrelation still remembers the old beat, and the levels where
    // the old beat and the new fall together stand out for a while: twice,
    // half, three times or a third of a faded beat is no new beat (3:2 of it is,
    // as often as not).
    auto fadedLately = [this] { return fadedPeriod > 0.0 && hopsSinceFade * hopSeconds < memorySeconds; };

    if (fadedLately())
        hopsSinceFade += hopsPerDecision;

    const auto relative = fadedLately() ? relativeOf (best.period / fadedPeriod) : -1;
    const bool echo = relative > 0 && relative < firstThreeTwoRelative;
    const auto steady = previousBest > 0.0 && near (best.period, previousBest, 0.03) && ! echo && standsOut (best.period);
    hopsSteady = steady ? hopsSteady + hopsPerDecision : 0;
    previousBest = best.period;

    if (hopsSteady * hopSeconds >= 0.2)
        startLock (best.period);
}

void TempoDetector::followLock (const Candidate& best) noexcept
{
    if (near (best.period, lockedPeriod, 0.04))
    {
        lockedPeriod = best.period;
        hopsChallenged = 0;
        return;
    }

    // Another level of the same music takes the lock when its share of the
    // evidence among the lock's relatives is clearly larger. A lock taken on the
    // first seconds' evidence is revised on the last second's; once the bars and
    // the beats between have been heard for a while, another metrical level
    // needs lasting evidence, better over the last several seconds and better
    // now, so that a passage of a different texture does not move the beat.
    // Syncopated patterns are strongly periodic at 4:3 of their beat, so that
    // ratio must be clearly better for a while longer. But where the music has
    // become much less periodic at the locked beat than it has been, it has
    // changed, and the last second's evidence decides as for a young lock
    // between the lock and a new tempo at 4:3 or 3:2 of it; twice, half, three
    // times or a third of the beat is the same music's beat in another section,
    // and still needs lasting evidence.
    const bool settled = hopsLocked * hopSeconds >= settledSeconds;
    const bool young = ! settled || changing;
    auto evidenceOf = [young] (const Relative& r) { return young ? r.recent : r.lasting; };
    auto challenger = 1;

    for (int i = 2; i < (int) relatives.size(); ++i)
        if (evidenceOf (relatives[(size_t) i]) > evidenceOf (relatives[(size_t) challenger]))
            challenger = i;

    const auto& locked = relatives[0];
    const auto& other = relatives[(size_t) challenger];
    const bool syncopation = challenger >= firstSyncopatedRelative;
    const bool metricalLevel = challenger < firstThreeTwoRelative;
    bool levelBetter;
    double patience;

    if (! settled || (changing && ! metricalLevel))
    {
        levelBetter = other.recent > 1.25f * locked.recent;
        patience = changing ? 0.3 : 0.1;
    }
    else if (syncopation)
    {
        levelBetter = other.recent > 1.3f * locked.recent;
        patience = 1.5;
    }
    else
    {
        levelBetter = other.lasting > relativeMargin * locked.lasting && other.recent > locked.recent;
        patience = 0.5;
    }

    // A new tempo: the best candidate, at no metrical ratio to the lock, clearly
    // better than the locked level now.
    const auto lockedScore = juce::jmax (lockedScoreNow, rememberedScore (lockedPeriod));
    const bool newTempo = relativeOf (best.period / lockedPeriod) < 0 && best.score > 1.25f * lockedScore;

    hopsChallenged = levelBetter || newTempo ? hopsChallenged + hopsPerDecision : 0;

    if (hopsChallenged * hopSeconds >= (newTempo ? 0.1 : patience))
    {
        const auto period = newTempo ? best.period : refinePeak (lockedPeriod * relativeRatios[(size_t) challenger]);

        if (periodicity (period) >= minimumClarity)
            startLock (period);

        hopsChallenged = 0;
    }
}

void TempoDetector::startLock (double period) noexcept
{
    lockedPeriod = period;
    beatPhase.reset();
    fadedPeriod = 0.0;
    lockedClarity = periodicity (period);
    changing = false;
    hopsLocked = 0;
    hopsChallenged = 0;
    hopsSteady = 0;

    const auto shares = relativeShares();

    for (size_t i = 0; i < shares.size(); ++i)
        relatives[i] = { shares[i], shares[i] };
}

float TempoDetector::scoreOfRelative (size_t index) const noexcept
{
    const auto period = lockedPeriod * relativeRatios[index];
    return period >= periodOf (fastestCandidateBpm) && period <= periodOf (slowestCandidateBpm) ? scoreOf (period) : 0.0f;
}

TempoDetector::Shares TempoDetector::relativeShares() noexcept
{
    // Each level's share of the evidence for the lock and its relatives: the
    // scores grow as more of the music is heard, their shares do not.
    Shares shares {};
    auto total = 0.0f;

    for (size_t i = 0; i < shares.size(); ++i)
        total += shares[i] = scoreOfRelative (i);

    lockedScoreNow = shares[0];

    for (auto& share : shares)
        share = total > 0.0f ? share / total : 0.0f;

    return shares;
}

void TempoDetector::weighRelatives() noexcept
{
    const auto shares = relativeShares();

    for (size_t i = 0; i < shares.size(); ++i)
    {
        relatives[i].recent += (shares[i] - relatives[i].recent) * recentWeight;
        relatives[i].lasting += (shares[i] - relatives[i].lasting) * lastingWeight;
    }
}

int TempoDetector::relativeOf (double ratio) noexcept
{
    for (size_t i = 1; i < relativeRatios.size(); ++i)
        if (near (ratio, relativeRatios[i], 0.04))
            return (int) i;

    return -1;
}

float TempoDetector::rememberedScore (double period) const noexcept
{
    auto score = 0.0f;

    for (const auto& c : candidates)
        if (near (c.period, period, 0.04))
            score = juce::jmax (score, c.score);

    return score;
}

void TempoDetector::trackPhase() noexcept
{
    // The beats of the last few seconds, or as many as have been heard.
    const auto wanted = juce::jmax (2, (int) (phaseSeconds / (lockedPeriod * hopSeconds)));
    const auto heard = (int) ((juce::jmin ((double) hopsProcessed, (double) historySize) - 2.0) / lockedPeriod);
    const auto beats = juce::jmin (wanted, heard);

    if (beats < 2)
    {
        beatPhase.reset();
        return;
    }

    // Each phase's onsets, whole and low, summed over those beats, the latest weighing most.
    const auto phases = juce::jmin ((int) std::ceil (lockedPeriod), (int) phaseFull.size());

    for (int phase = 0; phase < phases; ++phase)
    {
        float full = 0.0f, low = 0.0f, weight = 1.0f;
        auto lowInEveryBeat = std::numeric_limits<float>::max();

        for (int beat = 0; beat < beats; ++beat, weight *= 0.85f)
        {
            const auto at = phase + beat * lockedPeriod;
            full += weight * strengthAt (strengths, at);
            low += weight * strengthAt (lowStrengths, at);
            lowInEveryBeat = juce::jmin (lowInEveryBeat, juce::jmax (strengthAt (lowStrengths, at - 1.0),
                                                                     strengthAt (lowStrengths, at),
                                                                     strengthAt (lowStrengths, at + 1.0)));
        }

        phaseFull[(size_t) phase] = full;
        phaseLow[(size_t) phase] = low;
        phaseLowSteady[(size_t) phase] = lowInEveryBeat;
    }

    // A phase that was not followed at the decision before is chosen afresh.
    if (hopsProcessed - phaseUpdatedAt != hopsPerDecision)
        beatPhase.reset();

    phaseUpdatedAt = hopsProcessed;
    const auto phase = beatPhase.update ({ phaseFull.data(), phaseLow.data(), phaseLowSteady.data(), phases, lockedPeriod }, hopsPerDecision, hopSeconds);

    // The window of the newest hop ends at newestHopEnd; a note's rise shows most
    // strongly once the window holds it well inside, about two and a half hops after
    // the note starts (measured on drum kits, piano and plucked strings).
    const auto newestHopEnd = (double) hopsProcessed * hopSize;
    lastBeat = newestHopEnd - phase * hopSize - onsetDelayInHops * hopSize;
    phaseKnown = beatPhase.isClear();
}
