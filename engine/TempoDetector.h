#pragma once

#include "BeatPhase.h"
#include "LevelEvidence.h"
#include "OnsetStrength.h"

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

/**
    Follows the tempo of the music at the input, and where its beats fall.

    Whatever the device's block size, the input is analysed in hops of about
    5.8 ms (256 samples at 44.1 kHz), gathered in a preallocated FIFO, so
    LISTEN behaves the same on every device. Each hop gives an onset strength
    (OnsetStrength); the strength's autocorrelation, weighted toward the last
    few seconds, says how periodic the music is at every beat period.

    Music is periodic at several metrical levels at once: the beat, half and
    twice it, and in compound time two and three beats. The candidate periods
    are the autocorrelation's peaks, and the beat is chosen among them on the
    evidence (LevelEvidence): how periodic the music is at each, at its bars
    and at its subdivisions, whether the points between two candidate beats are
    as strong as the beats (then the beat is faster), how many notes each would
    put in a beat (about two, or three in compound time, whatever the tempo),
    and a broad preference for tempi a musician plays, weighed as fitted on a
    corpus of music of known beat.

    A first lock taken on the first seconds' evidence is revised as soon as
    another level of the same music is clearly better; once it has held for a
    few seconds, it keeps its level until another is better over the last
    several seconds as well as now, so that a passage of another texture does
    not move it. When the music is no longer periodic at the locked beat, the
    beat is sought afresh, and a new tempo is followed within a few seconds.

    The gate is the beat's clarity, not the input's level: a candidate is
    published only when the music is plainly periodic at it and it has held
    for a while, and while there are onsets at all. Silence, hum and noise at
    any level carry no periodicity or no onsets, so nothing is adopted from
    them; the onset strength is relative to the input's loudness, so quiet
    music is heard as well as loud.

    The beat's phase is tracked too: getLastBeat() says at which input sample
    the latest beat fell, counted from the first sample processed.

    Construction allocates; process() allocates nothing and is for the audio
    thread only.
*/
class TempoDetector
{
public:
    explicit TempoDetector (double sampleRate);

    /** False if the spectral analysis could not be created for this rate. */
    bool isValid() const noexcept               { return onsets.isValid(); }

    /** Takes the next samples of the input. */
    void process (const float* samples, int numSamples) noexcept;

    /** The tempo in BPM, or 0 while the input carries no clear beat. */
    float getEstimate() const noexcept          { return estimate; }

    /** The input sample, counted from the first one processed, on which the
        latest beat of the music fell; meaningful while getBeatPeriod() is not 0. */
    double getLastBeat() const noexcept         { return lastBeat; }

    /** The samples between the music's beats; 0 while there is no estimate or
        where its beats fall is not yet clear (BeatPhase). */
    double getBeatPeriod() const noexcept       { return estimate > 0.0f && phaseKnown ? beatPeriodSamples : 0.0; }

    /** How far the beat's phase stands above its rivals (the off-beat, the swung
        and triplet eighths, the sixteenths), 0 to 1; see BeatPhase. */
    float getPhaseConfidence() const noexcept   { return beatPhase.getConfidence(); }

    /** Samples taken so far. */
    juce::int64 getSamplesProcessed() const noexcept    { return samplesProcessed; }

    static int hopSizeFor (double sampleRate) noexcept;

    /** The evidence for each candidate beat of the latest decision, for fitting
        LevelEvidence's weights offline. Allocates; not for the audio thread. */
    std::vector<LevelEvidence> getCandidateEvidence() const;

    /** LISTEN's rule: an estimate becomes the tempo only strictly between 50 and 240 BPM. */
    static bool isAdoptableEstimate (float bpm) noexcept    { return 50.0f < bpm && bpm < 240.0f; }

    /** Periodicity at the beat below which nothing is published. */
    static constexpr float minimumClarity = 0.2f;

private:
    struct Candidate
    {
        double period = 0.0;    // in hops
        float score = 0.0f;
    };

    void analyseHop() noexcept;
    void updateAutocorrelation() noexcept;
    void decide() noexcept;
    void findPeaks() noexcept;
    void rememberLevels() noexcept;
    float periodicity (double period) const noexcept;
    double pairedShare (double lag) const noexcept;
    float chancePeriodicity (double period) const noexcept;
    bool standsOut (double period) const noexcept;
    float periodicityAround (double period) const noexcept;
    double refinePeak (double period) const noexcept;
    double precisePeriod (int lag) const noexcept;
    struct SubBeats
    {
        float half = 0.0f;      // the strength half-way between beats, relative to the beat's
        float thirds = 0.0f;    // the weaker of the strengths a third and two thirds of the way
    };

    SubBeats subBeats (double period) const noexcept;
    float scoreOf (double period) const noexcept;
    LevelEvidence evidenceFor (double period) const noexcept;
    void measureOnsetRate() noexcept;
    void lockOnto (const Candidate& best) noexcept;
    void followLock (const Candidate& best) noexcept;
    void startLock (double period) noexcept;
    float scoreOfRelative (size_t index) const noexcept;
    void weighRelatives() noexcept;
    using Shares = std::array<float, 9>;
    Shares relativeShares() noexcept;
    static int relativeOf (double ratio) noexcept;
    float rememberedScore (double period) const noexcept;
    void trackPhase() noexcept;

    double bpmOf (double period) const noexcept     { return 60.0 / (period * hopSeconds); }
    double periodOf (double bpm) const noexcept     { return 60.0 / (bpm * hopSeconds); }
    static constexpr int historySize = 2048;
    using History = std::array<float, historySize>;
    float strengthAt (const History& history, double hopsAgo) const noexcept;

    int hopSize;
    double hopSeconds;
    OnsetStrength onsets;

    juce::HeapBlock<float> hop;
    int filled = 0;
    juce::int64 samplesProcessed = 0;
    juce::int64 hopsProcessed = 0;

    // The last hops' onset strengths, raw and with their running mean taken off, and the low band's.
    History strengths {}, detrended {}, lowStrengths {};
    float meanStrength = 0.0f, meanCoefficient = 0.0f;
    float activity = 0.0f, activityCoefficient = 0.0f;     // the mean strength over the last seconds
    static constexpr float minimumActivity = 0.05f;

    // Notes heard a second over the last seconds, and the scratch space that measures it.
    float onsetsPerSecond = 0.0f;
    std::vector<float> strengthsByLoudness;

    int maxLag = 0;
    float decay = 1.0f;
    std::vector<float> allLags;     // the autocorrelation, lag 0 first

    int hopsPerDecision = 8;
    std::vector<Candidate> candidates;
    std::vector<float> levelScores;   // each period's score, averaged over the last second
    float levelDecay = 1.0f;

    // The locked level and the other metrical levels of the same music, at these
    // ratios of its period, with their shares of the evidence over the last
    // second and the last several seconds. The last two are no metrical levels,
    // but syncopated patterns make them strongly periodic.
    static constexpr std::array<double, std::tuple_size_v<Shares>> relativeRatios { 1.0, 2.0, 0.5, 3.0, 1.0 / 3.0, 1.5, 2.0 / 3.0, 4.0 / 3.0, 0.75 };
    static constexpr int firstThreeTwoRelative = 5;     // 3:2 and 2:3 are metrical levels of compound time only
    static constexpr int firstSyncopatedRelative = 7;

    struct Relative
    {
        float recent = 0.0f, lasting = 0.0f;
    };

    std::array<Relative, relativeRatios.size()> relatives {};
    float recentWeight = 0.0f, lastingWeight = 0.0f;
    float lockedScoreNow = 0.0f;    // the locked level's score at the latest decision

    double lockedPeriod = 0.0;      // in hops; 0 while nothing is locked
    float lockedClarity = 0.0f;     // the locked level's periodicity over the last several seconds
    bool changing = false;          // whether the music is much less periodic at the locked level now, and forgotten faster
    float changingDecay = 1.0f;
    double fadedPeriod = 0.0;       // the beat the music last left, while no other is locked
    int hopsSinceFade = 0;          // how long ago it faded
    int hopsLocked = 0;             // how long the locked level has held
    int hopsChallenged = 0;         // how long another level has been better
    double previousBest = 0.0;     // the best period of the decision before, while the beat is sought
    int hopsSteady = 0;             // how long the best candidate has stayed where it is

    float estimate = 0.0f;
    double beatPeriodSamples = 0.0;
    double lastBeat = 0.0;
    bool phaseKnown = false;
    BeatPhase beatPhase;
    std::vector<float> phaseFull, phaseLow;     // each phase's onsets over the last beats, for beatPhase
    std::vector<float> phaseLowSteady;          // and the low band's weakest onset there in any of those beats
    juce::int64 phaseUpdatedAt = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoDetector)
};
