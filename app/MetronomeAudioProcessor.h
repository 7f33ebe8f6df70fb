#pragma once

#include "engine/MetronomeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The engine as the framework sees an audio processor: what the player plays
    and what makes the editor. It owns the engine, which renders its clicks under
    this processor's callback lock, the one the player holds around every block.
*/
class MetronomeAudioProcessor : public juce::AudioProcessor
{
public:
    /** An engine whose presets live in the given file (none: in memory only). */
    explicit MetronomeAudioProcessor (const juce::File& presetFile);
    ~MetronomeAudioProcessor() override;

    MetronomeProcessor& getEngine() noexcept                    { return engine; }

    //==============================================================================
    const juce::String getName() const override                 { return engine.getName(); }

    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;
    void releaseResources() override                            { engine.releaseResources(); }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override                { return engine.getTailLengthSeconds(); }
    bool acceptsMidi() const override                           { return engine.acceptsMidi(); }
    bool producesMidi() const override                          { return engine.producesMidi(); }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override                             { return true; }

    //==============================================================================
    int getNumPrograms() override                               { return engine.getNumPrograms(); }
    int getCurrentProgram() override                            { return engine.getCurrentProgram(); }
    void setCurrentProgram (int index) override                 { engine.setCurrentProgram (index); }
    const juce::String getProgramName (int index) override      { return engine.getProgramName (index); }
    void changeProgramName (int, const juce::String&) override  {}
    void getStateInformation (juce::MemoryBlock&) override      {}
    void setStateInformation (const void*, int) override        {}

private:
    MetronomeProcessor engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetronomeAudioProcessor)
};
