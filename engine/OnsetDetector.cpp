#include "OnsetDetector.h"

#include <aubio/aubio.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr double lowestBandHz = 150.0;
    constexpr double highestBandHz = 16000.0;

    // A band's level counts from four times its noise floor: the floor's own flutter is no rise.
    constexpr float floorMargin = 4.0f;

    // The floor follows a band's quietest moments, rising by at most 1 dB a second:
    // a note that rings on is no noise, however long it rings. The whole input's floor,
    // under which nothing is a note, rises ten times slower: a line played without a
    // break for minutes never becomes the room's noise.
    constexpr double floorRiseDbPerSecond = 1.0;
    constexpr double wholeFloorRiseDbPerSecond = 0.1;

    constexpr float smallestFlux = 3.0f;          // summed over the bands: a clear rise in a few of them
    constexpr float clearFlux = 2.0f;             // of the threshold: a note that only a prediction can time
    constexpr float fluxShareOfNotes = 0.2f;      // of the recent notes' typical rise
    constexpr int notesForTypicalRise = 3;
    constexpr float flutterOverPeaks = 3.0f;      // of the flux's lower quartile of peaks
    constexpr float quieterThanNotesDb = 18.0f;   // a note may be this much softer than the recent ones
    constexpr float aboveNoiseDb = 12.0f;

    // An attack rises at least 6 dB over the sound before it within 2 ms; it starts
    // where it first stands 6 dB clear of that sound.
    constexpr double attackSeconds = 0.002;
    constexpr float smallestJump = 2.0f;
    constexpr float clearOfBackground = 2.0f;
    constexpr double holdSeconds = 0.02;
    constexpr float silenceUnderLoudest = 0.0316f;    // -30 dB
    constexpr double burstSeconds = 0.015;        // a clap's bursts come up to 15 ms apart
    constexpr float burstShareOfPeak = 0.355f;     // -9 dB
    constexpr int maxBursts = 3;

    // A note found in one band counts as loud as it rises in the whole sound, if it rises
    // there by this much at least (+4.5 dB).
    constexpr float clearRiseOfWholeSound = 1.68f;

    constexpr double minimumGapSeconds = 0.045;
    constexpr float clearOfQuietRiseDb = 18.0f;
    constexpr float clearlyLouderDb = 6.0f;
    constexpr double backgroundSeconds = 0.040;   // how far back a slow attack may have begun

    // A note whose attack stands less than 20 dB over the sound before it is timed again in
    // what a prediction of that sound misses, up to 10 ms earlier.
    constexpr float ringingShareOfPeak = 0.1f;
    constexpr double earlierInPredictionSeconds = 0.010;

    float toDb (float power) noexcept   { return 10.0f * std::log10 (juce::jmax (power, 1.0e-12f)); }
}

struct OnsetDetector::Analysis
{
    Analysis (aubio_pvoc_t* vocoder, int window) : phaseVocoder (vocoder), spectrum (new_cvec ((uint_t) window)) {}
    ~Analysis()
    {
        del_cvec (spectrum);
        del_aubio_pvoc (phaseVocoder);
    }

    aubio_pvoc_t* phaseVocoder;
    cvec_t* spectrum;
};

OnsetDetector::OnsetDetector() = default;
OnsetDetector::~OnsetDetector() = default;

void OnsetDetector::prepare (double rate)
{
    sampleRate = rate;
    hopSize = juce::nextPowerOfTwo (juce::jmax (16, (int) std::lround (rate / 375.0)));
    if ((double) hopSize > rate / 375.0 * 1.4)
        hopSize /= 2;

    windowSize = 4 * hopSize;
    analysis.reset();

    if (auto* vocoder = new_aubio_pvoc ((uint_t) windowSize, (uint_t) hopSize))
        analysis = std::make_unique<Analysis> (vocoder, windowSize);

    const auto numBins = windowSize / 2 + 1;
    const auto binOf = [&] (double hz) { return juce::jlimit (1, numBins, (int) std::lround (hz * windowSize / rate)); };
    const auto top = juce::jmin (highestBandHz, 0.45 * rate);

    firstBinOfBand.clear();
    firstBinOfBand.push_back (binOf (lowestBandHz));

    for (auto edge = lowestBandHz * std::pow (2.0, 1.0 / 3.0); edge <= top; edge *= std::pow (2.0, 1.0 / 3.0))
    {
        const auto bin = juce::jmax (binOf (edge), firstBinOfBand.back() + 1);

        if (bin >= numBins)
            break;

        firstBinOfBand.push_back (bin);
    }

    const auto numBands = firstBinOfBand.size() - 1;
    bandNoise.assign (numBands, 0.0f);
    levels.assign (numBands * (size_t) (pastFrames + 1), 0.0f);
    noiseRise = (float) std::pow (10.0, floorRiseDbPerSecond / 10.0 * hopSize / rate);

    ring.assign ((size_t) juce::nextPowerOfTwo ((int) (rate * 0.5)), 0.0f);
    ringMask = (juce::int64) ring.size() - 1;
    hop.assign ((size_t) hopSize, 0.0f);
    highPassCoefficient = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 100.0 / rate);
    holdDecay = (float) std::exp (-1.0 / (holdSeconds * rate));
    minimumGap = (int) std::lround (rate * minimumGapSeconds);
    // Room for a refinement's span four times over: the sound, a filtered copy, its amplitude and envelope.
    scratch.assign ((size_t) (4 * (windowSize + 6 * hopSize + (int) (rate * backgroundSeconds) + 64)), 0.0f);

    reset (0);
}

void OnsetDetector::reset (juce::int64 nextSample) noexcept
{
    position = nextSample;
    filled = 0;
    previousInput = previousOutput = 0.0f;
    std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (levels.begin(), levels.end(), 0.0f);
    floorKnown = false;
    framesSeen = 0;
    hasPending = false;
    lastQuietRise = std::numeric_limits<juce::int64>::min() / 2;
    lastQuietLevelDb = 0.0f;
    numRecent = 0;
    numPeaks = 0;
    newestRecent = 0;
    fullScaleFloorDb = -120.0f;
}

bool OnsetDetector::process (float sample, HeardOnset& found) noexcept
{
    // A gentle high-pass for the attack's envelope: a low note's slow waveform is no attack.
    const auto highPassed = highPassCoefficient * (previousOutput + sample - previousInput);
    previousInput = sample;
    previousOutput = highPassed;
    ring[(size_t) (position & ringMask)] = highPassed;
    ++position;

    hop[(size_t) filled++] = sample;

    if (filled < hopSize)
        return release (found);

    filled = 0;
    analyseHop();

    // The middle of the last five frames is a peak of the flux: refine it.
    const auto middle = fluxes[2];

    if (framesSeen < 5 || ! (middle > fluxes[0] && middle > fluxes[1] && middle >= fluxes[3] && middle >= fluxes[4]))
        return release (found);

    const auto threshold = noteThreshold();
    rememberPeak (middle);

    // Just after a rise too quiet to be a note (what is left of the click's own sound,
    // rising steeply from the quiet before it), or beside a note still pending, a weaker
    // rise may yet be the note: one on that sound rises less over it. Beside a pending
    // note it can only take that one's place, never add a note.
    const auto near = [this] (juce::int64 sample) { return frameEnds[2] - sample < minimumGap + windowSize; };
    const auto afterStrongRise = middle >= smallestFlux && ((hasPending && near (pending.onset.sample)) || near (lastQuietRise));

    if (middle >= threshold || afterStrongRise)
    {
        Candidate candidate;
        candidate.flux = middle;

        if (refine (frameEnds[2], position, risingBands[2], middle >= clearFlux * threshold, candidate.onset))
            return offer (candidate, found) || release (found);
    }

    return release (found);
}

float OnsetDetector::noteThreshold() const noexcept
{
    // The flux flutters in a sound that only rings on (notes beating against each other,
    // a chorus): a note must rise well above its usual peaks. Until a few notes are heard,
    // their typical rise is not known: a first note out of silence rises in every band, far
    // more than a line played on from it, which must not be taken for too weak a rise.
    const auto ofNotes = numRecent < notesForTypicalRise ? 0.0f : fluxShareOfNotes * typical (recentFluxes, numRecent);
    return juce::jmax (smallestFlux, ofNotes, flutterOverPeaks * usualPeak());
}

void OnsetDetector::analyseHop() noexcept
{
    if (analysis == nullptr)
        return;

    const fvec_t input { (uint_t) hopSize, hop.data() };
    aubio_pvoc_do (analysis->phaseVocoder, &input, analysis->spectrum);
    const auto* magnitude = analysis->spectrum->norm;
    const auto numBands = bandNoise.size();

    // The frames before this one move one place back.
    std::copy_backward (levels.begin(), levels.end() - (std::ptrdiff_t) numBands, levels.end());

    float frameEnergy = 0.0f;

    for (size_t band = 0; band < numBands; ++band)
    {
        float energy = 0.0f;

        for (auto bin = firstBinOfBand[band]; bin < firstBinOfBand[band + 1]; ++bin)
            energy += magnitude[bin] * magnitude[bin];

        frameEnergy += energy;
        auto& floor = bandNoise[band];
        floor = floorKnown ? juce::jmin (energy, floor * noiseRise) : energy;
        levels[band] = std::log1p (energy / (floorMargin * juce::jmax (floor, 1.0e-14f)));
    }

    floorKnown = true;

    // The whole input's quietest frames, in dB of a full-scale sine's frame.
    const auto frameDb = toDb (frameEnergy / ((float) windowSize * (float) windowSize / 16.0f));
    noiseFloorEnergy = std::pow (10.0f, fullScaleFloorDb / 10.0f) * 0.5f;
    fullScaleFloorDb = framesSeen == 0 ? frameDb
                                       : juce::jmin (frameDb, fullScaleFloorDb + (float) (wholeFloorRiseDbPerSecond * hopSize / sampleRate));

    std::copy (fluxes.begin() + 1, fluxes.end(), fluxes.begin());
    std::copy (risingBands.begin() + 1, risingBands.end(), risingBands.begin());
    std::copy (std::begin (frameEnds) + 1, std::end (frameEnds), std::begin (frameEnds));
    fluxes.back() = framesSeen >= pastFrames ? flux (risingBands.back()) : 0.0f;
    frameEnds[4] = position;
    ++framesSeen;
}

float OnsetDetector::flux (int& risingBand) noexcept
{
    // Each band's rise over its loudest level in the frames two to four before:
    // a note's attack counts whole, a trembling tail not at all.
    const auto numBands = bandNoise.size();
    float sum = 0.0f, largest = 0.0f;
    risingBand = 0;

    for (size_t band = 0; band < numBands; ++band)
    {
        auto before = 0.0f;

        for (int ago = 2; ago <= pastFrames; ++ago)
            before = juce::jmax (before, levels[(size_t) ago * numBands + band]);

        const auto rise = juce::jmax (0.0f, levels[band] - before);
        sum += rise;

        if (rise > largest)
        {
            largest = rise;
            risingBand = (int) band;
        }
    }

    return sum;
}

bool OnsetDetector::refine (juce::int64 frameEnd, juce::int64 available, int band, bool clearInFlux, HeardOnset& onset) noexcept
{
    // The flux peaks while the attack lies in the middle half of the frame's window.
    const auto first = frameEnd - windowSize - hopSize;
    const auto last = available - 1;
    const auto origin = first - (juce::int64) std::lround (sampleRate * backgroundSeconds);
    const auto length = (int) (last - origin + 1);
    const auto firstIndex = (int) (first - origin);

    if (origin < position - (juce::int64) ring.size() || 4 * length > (int) scratch.size())
        return false;

    auto* signal = scratch.data();
    auto* filtered = scratch.data() + length;

    for (int i = 0; i < length; ++i)
        signal[i] = ringAt (origin + i);

    auto shareOfBackground = 0.0f;

    if (findStart (signal, length, firstIndex, true, onset, shareOfBackground))
    {
        // Over a note still ringing, the new one rises clear of it only some way into its
        // attack; the first of it (a hammer's or a pick's noise) stands out in what the
        // prediction from the sound before misses.
        HeardOnset predicted;

        if (shareOfBackground > ringingShareOfPeak && predictionError (signal, filtered, length, firstIndex)
            && findStart (filtered, length, firstIndex, false, predicted, shareOfBackground)
            && predicted.sample < onset.sample && onset.sample - predicted.sample <= (juce::int64) std::lround (sampleRate * earlierInPredictionSeconds))
            onset.sample = predicted.sample;

        onset.sample += origin;
        return true;
    }

    // No clear rise in the whole sound. Over a note still ringing, a few decaying partials
    // that the sound before the attack predicts, the new note is what that prediction
    // misses. The spectrum must have risen clearly: where the sound before is noise, the
    // prediction misses everything, and a flutter of it is no note.
    if (clearInFlux && predictionError (signal, filtered, length, firstIndex)
        && findStart (filtered, length, firstIndex, false, onset, shareOfBackground))
    {
        onset.levelDb = addedLevelDb ((int) onset.sample, origin, length, 1.0f);
        onset.sample += origin;
        return true;
    }

    // Else a new note as loud as the one it follows: its start is found in the band where
    // the spectrum rose most, filtered both ways so that the filter moves nothing in time.
    bandPass (signal, filtered, length, band);

    if (! findStart (filtered, length, firstIndex, true, onset, shareOfBackground))
        return false;

    // Its level is what it adds to the whole sound, not to that band alone: beside the
    // notes found by their rise, a note heard in one band is no quieter than it sounds.
    onset.levelDb = juce::jmax (onset.levelDb, addedLevelDb ((int) onset.sample, origin, length, clearRiseOfWholeSound));
    onset.sample += origin;
    return true;
}

bool OnsetDetector::predictionError (const float* signal, float* error, int length, int fitLength) const noexcept
{
    // A linear predictor fitted to the first fitLength samples (the autocorrelation method,
    // solved by Levinson-Durbin), and what it fails to predict over the whole span.
    if (fitLength < 8 * predictionOrder)
        return false;

    std::array<double, predictionOrder + 1> correlation {}, coefficients {}, previous {};

    for (int lag = 0; lag <= predictionOrder; ++lag)
        for (int i = lag; i < fitLength; ++i)
            correlation[(size_t) lag] += (double) signal[i] * signal[i - lag];

    if (correlation[0] <= 1.0e-18)
        return false;

    correlation[0] *= 1.0 + 1.0e-6;     // a whisper of white noise keeps the solution stable
    auto residual = correlation[0];
    coefficients[0] = 1.0;

    for (int k = 1; k <= predictionOrder; ++k)
    {
        auto sum = correlation[(size_t) k];

        for (int j = 1; j < k; ++j)
            sum += coefficients[(size_t) j] * correlation[(size_t) (k - j)];

        const auto reflection = -sum / residual;
        previous = coefficients;

        for (int j = 1; j < k; ++j)
            coefficients[(size_t) j] = previous[(size_t) j] + reflection * previous[(size_t) (k - j)];

        coefficients[(size_t) k] = reflection;
        residual *= 1.0 - reflection * reflection;

        if (residual <= 0.0)
            return false;
    }

    std::fill (error, error + predictionOrder, 0.0f);

    for (int i = predictionOrder; i < length; ++i)
    {
        auto sum = (double) signal[i];

        for (int j = 1; j <= predictionOrder; ++j)
            sum += coefficients[(size_t) j] * signal[i - j];

        error[i] = (float) sum;
    }

    return true;
}

float OnsetDetector::addedLevelDb (int start, juce::int64 origin, int length, float clearRise) const noexcept
{
    const auto ahead = (int) std::lround (sampleRate * attackSeconds);
    auto held = 0.0f;

    for (int i = 0; i < start; ++i)
        held = juce::jmax (std::abs (ringAt (origin + i)), held * holdDecay);

    auto peak = 0.0f;

    for (int i = start; i < juce::jmin (length, start + 3 * ahead); ++i)
        peak = juce::jmax (peak, std::abs (ringAt (origin + i)));

    // A sound that rises less than clearRise over what came before adds nothing of its own.
    if (peak < clearRise * held)
        return -120.0f;

    return toDb (juce::jmax (peak * peak - held * held, 1.0e-12f) * 2.0f);
}

void OnsetDetector::bandPass (const float* signal, float* filtered, int length, int band) const noexcept
{
    const auto binHz = sampleRate / windowSize;
    const auto low = juce::jmax (lowestBandHz, firstBinOfBand[(size_t) band] * binHz);
    const auto high = juce::jmax (low * 1.26, firstBinOfBand[(size_t) band + 1] * binHz);
    const auto centre = std::sqrt (low * high);
    const auto q = juce::jlimit (1.0, 4.0, centre / (high - low));
    const auto w = 2.0 * juce::MathConstants<double>::pi * centre / sampleRate;
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha;
    const auto b0 = (float) (alpha / a0), a1 = (float) (-2.0 * std::cos (w) / a0), a2 = (float) ((1.0 - alpha) / a0);

    const auto pass = [&] (int from, int to, int step)
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

        for (auto i = from; i != to; i += step)
        {
            const auto x = filtered[i];
            const auto y = b0 * (x - x2) - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            filtered[i] = y;
        }
    };

    std::copy (signal, signal + length, filtered);
    pass (0, length, 1);
    pass (length - 1, -1, -1);
}

bool OnsetDetector::findStart (const float* signal, int length, int firstIndex, bool severalBursts,
                               HeardOnset& onset, float& shareOfBackground) noexcept
{
    auto* amplitude = scratch.data() + 2 * length;
    auto* held = scratch.data() + 3 * length;
    const auto ahead = (int) std::lround (sampleRate * attackSeconds);
    auto envelope = 0.0f;

    // The amplitude and an envelope that holds it through a low tone's cycles.
    for (int i = 0; i < length; ++i)
    {
        amplitude[i] = std::abs (signal[i]);
        envelope = juce::jmax (amplitude[i], envelope * holdDecay);
        held[i] = envelope;
    }

    // The attack: where the next couple of milliseconds rise furthest over the envelope before
    // them. Sound 30 dB under the loudest here counts as silence: the noise floor, or what is
    // left where the click's own sound was taken out, is no note's beginning.
    const auto loudest = *std::max_element (amplitude + juce::jmax (0, firstIndex), amplitude + length);
    const auto floor = juce::jmax (std::sqrt (noiseFloorEnergy), silenceUnderLoudest * loudest) + 1.0e-9f;
    // Of the places that rise far enough, the one that adds the most: a note just after what
    // is left of the click's own sound rises less over it than that sound rose from silence.
    auto bestRise = 0.0f;
    auto attack = -1;

    for (auto i = juce::jmax (1, firstIndex); i + ahead < length; ++i)
    {
        const auto before = juce::jmax (held[i - 1], floor);
        const auto after = *std::max_element (amplitude + i, amplitude + i + ahead);

        if (after >= smallestJump * before && after - before > bestRise)
        {
            bestRise = after - before;
            attack = i;
        }
    }

    if (attack < 0)
        return false;

    const auto peak = *std::max_element (amplitude + attack, amplitude + juce::jmin (length, attack + ahead * 3));
    const auto burstWindow = (int) std::lround (sampleRate * burstSeconds);
    auto quietest = attack;

    for (int extension = 0;; ++extension)
    {
        // The sound before the note: back from the attack down the note's own rise, however
        // soft its beginning, to the valley before it, where an earlier sound fades.
        for (;;)
        {
            const auto from = juce::jmax (1, quietest - ahead);

            if (from >= quietest)
                break;

            const auto lower = (int) (std::min_element (held + from, held + quietest) - held);

            if (held[lower] >= 0.95f * held[quietest])
                break;

            quietest = lower;
        }

        // A note of several bursts (a clap) begins with the first: a burst within 15 ms before
        // the valley, within 9 dB of the note's peak and standing clear of what was before it,
        // is the note's own. What a prediction missed has no bursts: a miss before the attack
        // is the prediction's own error.
        const auto from = juce::jmax (1, quietest - burstWindow);

        if (extension == (severalBursts ? maxBursts : 0) || from >= quietest)
            break;

        const auto earlier = (int) (std::max_element (amplitude + from, amplitude + quietest) - amplitude);
        const auto beforeIt = *std::min_element (held + juce::jmax (1, from - burstWindow), held + from);

        if (amplitude[earlier] < peak * burstShareOfPeak || amplitude[earlier] < clearOfBackground * juce::jmax (beforeIt, floor))
            break;

        quietest = earlier;
    }

    const auto background = juce::jmax (held[quietest], floor);
    shareOfBackground = background / juce::jmax (peak, 1.0e-9f);

    // The note starts in the half-cycle whose peak first stands clear of that sound.
    const auto threshold = juce::jmin (clearOfBackground * background, std::sqrt (background * peak));
    auto crossing = quietest;

    while (crossing + 1 < length && amplitude[crossing] < threshold)
        ++crossing;

    const auto sign = signal[crossing] >= 0.0f;
    auto start = crossing;

    while (start > quietest && start > 1 && (signal[start - 1] >= 0.0f) == sign && amplitude[start - 1] > 0.0f)
        --start;

    onset.sample = start;
    onset.levelDb = toDb (juce::jmax (peak * peak - background * background, 1.0e-12f) * 2.0f);
    return true;
}

void OnsetDetector::rememberPeak (float peak) noexcept
{
    recentPeaks[(size_t) newestPeak] = peak;
    newestPeak = (newestPeak + 1) % (int) recentPeaks.size();
    numPeaks = juce::jmin (numPeaks + 1, (int) recentPeaks.size());
}

float OnsetDetector::usualPeak() const noexcept
{
    // The lower quartile: however densely notes come, most of the flux's peaks are no notes.
    if (numPeaks < (int) recentPeaks.size() / 2)
        return 0.0f;

    auto sorted = recentPeaks;
    std::nth_element (sorted.begin(), sorted.begin() + numPeaks / 4, sorted.begin() + numPeaks);
    return sorted[(size_t) numPeaks / 4];
}

float OnsetDetector::typical (const std::array<float, 8>& recent, int count) const noexcept
{
    if (count == 0)
        return 0.0f;

    std::array<float, 8> sorted = recent;
    std::nth_element (sorted.begin(), sorted.begin() + count / 2, sorted.begin() + count);
    return sorted[(size_t) count / 2];
}

bool OnsetDetector::offer (const Candidate& candidate, HeardOnset& found) noexcept
{
    // Too quiet beside the recent notes, or barely above the room's noise: no note.
    if ((numRecent > 0 && candidate.onset.levelDb < typical (recentLevels, numRecent) - quieterThanNotesDb)
        || candidate.onset.levelDb < fullScaleFloorDb + aboveNoiseDb)
    {
        lastQuietRise = candidate.onset.sample;
        lastQuietLevelDb = candidate.onset.levelDb;
        return false;
    }

    // A weaker rise just after a quiet one is the note only if it stands well above that one.
    if (candidate.flux < fluxShareOfNotes * typical (recentFluxes, numRecent) && ! (hasPending && candidate.onset.sample - pending.onset.sample < minimumGap)
        && candidate.onset.levelDb < lastQuietLevelDb + clearOfQuietRiseDb)
        return false;

    // Two onsets closer than the shortest gap are one note: a clearly louder one stands (a
    // note just after what is left of the click's own sound rises less, but is louder), else
    // the first (the swell of a note's own tone is no new note). The loudest rise after it
    // that is louder than it goes with it, should the first prove to be the click's sound.
    if (hasPending && candidate.onset.sample - pending.onset.sample < minimumGap)
    {
        if (candidate.onset.levelDb > pending.onset.levelDb + clearlyLouderDb)
        {
            pending = candidate;
        }
        else if (candidate.onset.sample > pending.onset.sample
                 && candidate.onset.levelDb > juce::jmax (pending.onset.levelDb, pending.onset.laterRiseLevelDb))
        {
            pending.onset.laterRise = candidate.onset.sample;
            pending.onset.laterRiseLevelDb = candidate.onset.levelDb;
        }

        return false;
    }

    const bool released = hasPending;

    if (released)
    {
        found = pending.onset;
        remember (pending);
    }

    pending = candidate;
    hasPending = true;
    return released;
}

void OnsetDetector::remember (const Candidate& note) noexcept
{
    recentFluxes[(size_t) newestRecent] = note.flux;
    recentLevels[(size_t) newestRecent] = note.onset.levelDb;
    newestRecent = (newestRecent + 1) % (int) recentFluxes.size();
    numRecent = juce::jmin (numRecent + 1, (int) recentFluxes.size());
}

bool OnsetDetector::release (HeardOnset& found) noexcept
{
    // A pending note is decided once no later onset within the gap can still be found.
    if (! hasPending || position - pending.onset.sample < minimumGap + windowSize * 2 + hopSize * 3)
        return false;

    found = pending.onset;
    remember (pending);
    hasPending = false;
    return true;
}
