#pragma once

#include "TimingEvents.h"

#include <juce_core/juce_core.h>
#include <array>
#include <memory>
#include <vector>

/**
    Finds where the player's notes begin, to the sample.

    A note is found in a spectral flux: the input's short-time spectrum (hops
    of about 2.7 ms, windows of 10.7 ms), gathered into third-octave bands,
    each taken relative to its own noise floor and compressed, and the rises
    of the bands against the loudest of the few frames before summed. A peak of
    that flux that stands out from the recent notes' peaks, whose sound is no
    more than 18 dB below the recent notes, is a note; two notes are at least
    45 ms apart, the louder kept. Percussive and pitched notes alike
    (a new pitch rises in bands the old one did not fill); a legato line that
    glides from note to note rises little and may give fewer onsets.

    The flux says where a note is to within a window; its start is then found
    in the waveform itself (above 100 Hz): the attack is where the next 2 ms
    rise furthest over an envelope that holds the sound before it, and the
    note starts with the half-cycle whose peak first stands 6 dB clear of that
    sound; a note of several bursts (a clap) starts with the first. A new note
    barely louder than one still ringing is timed the same way in what a
    linear prediction from the sound before it misses, and one no louder than
    the note it follows in the band where the spectrum rose most. A note's
    level is what it adds to the sound before it, so that the rest of the
    click's sound on a ringing note does not count as loud (a note found in one
    band: what it adds to the whole sound, when that rises clearly).

    prepare() allocates; process() allocates nothing and is for the audio thread.
*/
class OnsetDetector
{
public:
    OnsetDetector();
    ~OnsetDetector();

    void prepare (double sampleRate);

    /** Forgets the sound heard so far; the next sample is the given one. */
    void reset (juce::int64 nextSample) noexcept;

    /** Takes the next input sample; returns true, with the onset, when a note is decided. */
    bool process (float sample, HeardOnset& found) noexcept;

    bool isValid() const noexcept       { return analysis != nullptr; }

    int getHopSize() const noexcept     { return hopSize; }

private:
    struct Analysis;
    struct Candidate
    {
        HeardOnset onset;
        float flux = 0.0f;
    };

    void analyseHop() noexcept;
    float flux (int& risingBand) noexcept;
    bool refine (juce::int64 frameEnd, juce::int64 available, int band, bool clearInFlux, HeardOnset&) noexcept;
    bool findStart (const float* signal, int length, int firstIndex, bool severalBursts, HeardOnset&, float& shareOfBackground) noexcept;
    bool predictionError (const float* signal, float* error, int length, int fitLength) const noexcept;
    bool missedThroughout (const float* error, int start, int end) const noexcept;
    void bandPass (const float* signal, float* filtered, int length, int band) const noexcept;
    float addedLevelDb (int start, juce::int64 origin, int length, float clearRise) const noexcept;
    float ringAt (juce::int64 sample) const noexcept    { return ring[(size_t) (sample & ringMask)]; }
    bool offer (const Candidate&, HeardOnset& found) noexcept;
    bool release (HeardOnset& found) noexcept;
    void remember (const Candidate&) noexcept;
    float typical (const std::array<float, 8>& recent, int count) const noexcept;
    float noteThreshold() const noexcept;
    void rememberPeak (float peak) noexcept;
    float usualPeak() const noexcept;

    double sampleRate = 48000.0;
    int hopSize = 128, windowSize = 512;
    std::unique_ptr<Analysis> analysis;

    // The input above 100 Hz, for finding where each note starts.
    std::vector<float> ring;
    juce::int64 ringMask = 0;
    juce::int64 position = 0;       // the next sample's index
    float highPassCoefficient = 0.0f, previousInput = 0.0f, previousOutput = 0.0f;
    float holdDecay = 0.999f;
    float noiseFloorEnergy = 0.0f;

    std::vector<float> hop;
    int filled = 0;

    std::vector<int> firstBinOfBand;
    std::vector<float> bandNoise;                   // each band's floor, slowly rising, at once falling
    static constexpr int pastFrames = 4;
    std::vector<float> levels;                      // this frame's compressed bands, then pastFrames before it
    float noiseRise = 1.0f;
    bool floorKnown = false;

    // Peak picking: the flux of the last frames, the newest last.
    std::array<float, 5> fluxes {};
    std::array<int, 5> risingBands {};
    int framesSeen = 0;
    juce::int64 frameEnds[5] {};

    Candidate pending;
    bool hasPending = false;
    juce::int64 lastQuietRise = 0;      // the last rise refused as too quiet for a note
    float lastQuietLevelDb = 0.0f;      // its level: before any, no weaker rise stands above it
    int minimumGap = 1200;
    static constexpr int predictionOrder = 24;

    std::array<float, 8> recentFluxes {}, recentLevels {};
    int numRecent = 0, newestRecent = 0;
    float fullScaleFloorDb = -120.0f;
    std::vector<float> scratch;
    std::array<float, 16> recentPeaks {};      // the flux's last peaks, notes or not
    int numPeaks = 0, newestPeak = 0;

    JUCE_DECLARE_NON_COPYABLE (OnsetDetector)
};
