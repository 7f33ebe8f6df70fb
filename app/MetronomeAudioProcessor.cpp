/*
 * Passes the framework's calls through to the engine it owns, which is handed this processor's
 * callback lock when it is built.
 */
#include "MetronomeAudioProcessor.h"
#include "MetronomeProcessorEditor.h"

MetronomeAudioProcessor::MetronomeAudioProcessor (const juce::File& presetFile)
    : engine (presetFile, &getCallbackLock())
{
}

MetronomeAudioProcessor::~MetronomeAudioProcessor() = default;

void MetronomeAudioProcessor::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock)
{
    // The processor records the rate and block size itself before the engine prepares, so both
    // hold the same values.
    setRateAndBufferSizeDetails (sampleRate, estimatedSamplesPerBlock);
    engine.prepareToPlay (sampleRate, estimatedSamplesPerBlock);
}

void MetronomeAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    engine.processBlock (buffer, midi);
}

juce::AudioProcessorEditor* MetronomeAudioProcessor::createEditor()
{
    return new MetronomeProcessorEditor (*this);
}
