#include "BleedCanceller.h"

#include <cmath>

namespace
{
    // The fit averages over at most this many clicks: slow enough that the
    // notes' share of the response stays 25 dB below them, quick enough to
    // follow a microphone that is moved.
    constexpr int longestAverage = 200;

    // A part of the response is subtracted in full only once its shape stands
    // out this far (in energy) from the uncertainty the notes leave in it.
    constexpr float trustMargin = 1.0f;

    constexpr float quietest = 1.0e-4f;   // clicks played softer than -80 dB teach nothing
}

void BleedCanceller::prepare (double sampleRate)
{
    responseLength = juce::jmax (1, (int) std::lround (responseSeconds * sampleRate));
    segmentLength = juce::jmax (16, (int) std::lround (0.005 * sampleRate));
    const auto numSegments = (size_t) ((responseLength + segmentLength - 1) / segmentLength);

    for (auto& response : responses)
    {
        response.shape.assign ((size_t) responseLength, 0.0f);
        response.segmentNoise.assign (numSegments, 0.0f);
        response.segmentWeight.assign (numSegments, 0.0f);
    }

    segmentErrors.assign ((size_t) maxClicks, 0.0f);
    reset();
}

void BleedCanceller::reset() noexcept
{
    for (auto& response : responses)
    {
        std::fill (response.shape.begin(), response.shape.end(), 0.0f);
        std::fill (response.segmentNoise.begin(), response.segmentNoise.end(), 0.0f);
        std::fill (response.segmentWeight.begin(), response.segmentWeight.end(), 0.0f);
        response.identity = nullptr;
        response.clicksHeard = 0;
        response.rate = 1.0f;
    }

    firstClick = 0;
    numClicks = 0;
}

void BleedCanceller::addClick (juce::int64 sample, int sound, const void* identity, float amplitude) noexcept
{
    if (responseLength == 0 || ! juce::isPositiveAndBelow (sound, numSounds) || ! (amplitude > quietest))
        return;

    auto& response = responses[(size_t) sound];

    if (identity != response.identity)
    {
        std::fill (response.shape.begin(), response.shape.end(), 0.0f);
        std::fill (response.segmentNoise.begin(), response.segmentNoise.end(), 0.0f);
        std::fill (response.segmentWeight.begin(), response.segmentWeight.end(), 0.0f);
        response.identity = identity;
        response.clicksHeard = 0;
    }

    // More overlapping clicks than the ring holds: the oldest response is cut short.
    if (numClicks == maxClicks)
    {
        firstClick = (firstClick + 1) % maxClicks;
        --numClicks;
    }

    const auto slot = (firstClick + numClicks) % maxClicks;
    clicks[(size_t) slot] = { sample, sound, amplitude };
    segmentErrors[(size_t) slot] = 0.0f;
    ++numClicks;
}

void BleedCanceller::startClick (const Click& click) noexcept
{
    auto& response = responses[(size_t) click.sound];
    ++response.clicksHeard;
    response.rate = 1.0f / (float) juce::jmin (response.clicksHeard, longestAverage);
}

void BleedCanceller::finishSegment (Response& response, int segment, float errorEnergy) noexcept
{
    // The first click of a sound meets an empty response: its error is the whole input.
    const auto learned = response.clicksHeard - 1;

    if (learned < 1)
        return;

    auto& noise = response.segmentNoise[(size_t) segment];
    const auto perSample = errorEnergy / (float) segmentLength;
    noise = learned == 1 ? perSample : noise + (perSample - noise) * juce::jmax (response.rate, 1.0f / (float) learned);

    // What the notes leave in an average of n clicks is about their energy over n.
    float shapeEnergy = 0.0f;
    const auto start = segment * segmentLength;
    const auto end = juce::jmin (responseLength, start + segmentLength);

    for (int k = start; k < end; ++k)
        shapeEnergy += response.shape[(size_t) k] * response.shape[(size_t) k];

    shapeEnergy /= (float) juce::jmax (1, end - start);
    const auto uncertainty = noise / (float) juce::jmin (learned, longestAverage);
    auto weight = shapeEnergy > 0.0f ? juce::jlimit (0.0f, 1.0f, 1.0f - trustMargin * uncertainty / shapeEnergy) : 0.0f;

    // The response fades out over its last fifth, so that its end leaves no edge in the input.
    const auto fadeStart = 0.8f * (float) responseLength;
    if ((float) start > fadeStart)
        weight *= juce::jmax (0.0f, ((float) responseLength - (float) start) / ((float) responseLength - fadeStart));

    response.segmentWeight[(size_t) segment] = weight;
}

float BleedCanceller::trustAt (const Response& response, int k) const noexcept
{
    // Between the segments' middles the trust moves gradually: a step in what is
    // subtracted would be a click of its own.
    const auto position = (float) k / (float) segmentLength - 0.5f;
    const auto lower = juce::jlimit (0, (int) response.segmentWeight.size() - 1, (int) std::floor (position));
    const auto upper = juce::jmin (lower + 1, (int) response.segmentWeight.size() - 1);
    const auto fraction = juce::jlimit (0.0f, 1.0f, position - (float) lower);
    return response.segmentWeight[(size_t) lower] + fraction * (response.segmentWeight[(size_t) upper] - response.segmentWeight[(size_t) lower]);
}

float BleedCanceller::process (juce::int64 sample, float input) noexcept
{
    // Clicks whose response has run out leave the ring; they are in time order.
    while (numClicks > 0 && sample - clicks[(size_t) firstClick].start >= responseLength)
    {
        firstClick = (firstClick + 1) % maxClicks;
        --numClicks;
    }

    float prediction = 0.0f, trustedPrediction = 0.0f, power = 0.0f;

    for (int i = 0; i < numClicks; ++i)
    {
        const auto slot = (firstClick + i) % maxClicks;
        const auto& click = clicks[(size_t) slot];
        const auto k = sample - click.start;

        if (k < 0)
            break;

        if (k == 0)
            startClick (click);

        const auto& response = responses[(size_t) click.sound];
        const auto predicted = click.amplitude * response.shape[(size_t) k];
        prediction += predicted;
        trustedPrediction += predicted * trustAt (response, (int) k);
        power += click.amplitude * click.amplitude;
    }

    if (power <= 0.0f)
        return input;

    const auto error = input - prediction;

    for (int i = 0; i < numClicks; ++i)
    {
        const auto slot = (firstClick + i) % maxClicks;
        const auto& click = clicks[(size_t) slot];
        const auto k = (int) (sample - click.start);

        if (k < 0)
            break;

        auto& response = responses[(size_t) click.sound];
        response.shape[(size_t) k] += response.rate * error * click.amplitude / power;

        // The error in the response's own units, for how far its shape can be trusted.
        auto& segmentError = segmentErrors[(size_t) slot];
        segmentError += error * error / (click.amplitude * click.amplitude);

        if ((k + 1) % segmentLength == 0 || k + 1 == responseLength)
        {
            finishSegment (response, k / segmentLength, segmentError);
            segmentError = 0.0f;
        }
    }

    return input - trustedPrediction;
}
