#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <vector>

/**
    Takes the click's own sound out of the input.

    With speakers, the microphone hears every click a round trip after it was
    played, through the room. Each click of a sound is the same waveform, so
    what the input hears of it is the same each time: a response that starts
    where the click was played and runs for a few hundred milliseconds (the
    round trip, the click itself, the room's echoes). The canceller learns that
    response for each sound by a least-mean-squares fit of the input against the
    clicks the engine says it played, and subtracts its prediction. The
    player's notes are no part of the fit: they are not locked to the click's
    waveform, so over many clicks they average out, even when every note falls
    on a click.

    Early on a response is still mostly the average of the few notes heard with
    it; each part of it is subtracted only as far as it stands out from that
    noise, so a rest never hears the ghost of the notes before it.

    prepare() allocates; everything else is for the audio thread and allocates nothing.
*/
class BleedCanceller
{
public:
    /** Sizes the responses for the rate: responseSeconds long each. */
    void prepare (double sampleRate);

    /** Forgets what was learned (a new device, another room). */
    void reset() noexcept;

    /** A click of the given sound (0 or 1) starts at the sample, at the amplitude
        it was played with (0 for none). Sounds are given in time order. A sound
        whose identity changed (another pack, an own sound) is learned afresh. */
    void addClick (juce::int64 sample, int sound, const void* identity, float amplitude) noexcept;

    /** The input sample at position `sample` (consecutive calls, one sample on
        from the last) with the learned bleed taken out; learns from it too. */
    float process (juce::int64 sample, float input) noexcept;

    static constexpr double responseSeconds = 0.3;
    static constexpr int numSounds = 2;

private:
    struct Click
    {
        juce::int64 start = 0;
        int sound = 0;
        float amplitude = 0.0f;
    };

    struct Response
    {
        std::vector<float> shape;            // the input's response to the sound at unit amplitude
        std::vector<float> segmentNoise;     // per segment: the mean error energy seen there
        std::vector<float> segmentWeight;    // per segment: how far the shape may be trusted
        const void* identity = nullptr;
        int clicksHeard = 0;
        float rate = 1.0f;                   // the fit's step for the click now sounding
    };

    void startClick (const Click&) noexcept;
    void finishSegment (Response&, int segment, float errorEnergy) noexcept;
    float trustAt (const Response&, int k) const noexcept;

    int responseLength = 0;
    int segmentLength = 256;
    std::array<Response, numSounds> responses;

    // The clicks whose responses overlap the sample now processed, and those still to come.
    static constexpr int maxClicks = 128;
    std::array<Click, maxClicks> clicks {};
    int firstClick = 0, numClicks = 0;      // a ring: sounding and pending, in time order
    std::vector<float> segmentErrors;       // per active click slot: error energy in its current segment
};
