#pragma once

#include "HostParameters.h"
#include "engine/HostPlayheadTimeline.h"
#include "app/MetronomeAudioProcessor.h"

/**
    Tocksley as an LV2 or VST3 instrument: the engine with a stereo output and a
    stereo input (for LISTEN and TIMING), its clicks on the host's playhead
    while the host has one, and on its own clock where it has none.

    Its presets and songs live in the host's project, not in the musician's
    preset file: the host saves them with the settings playing now
    (getStateInformation) and hands them back to a new instance.
*/
class TocksleyPluginProcessor : public MetronomeAudioProcessor
{
public:
    TocksleyPluginProcessor();
    ~TocksleyPluginProcessor() override;

    void prepareToPlay (double sampleRate, int estimatedSamplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout&) const override;

    juce::AudioProcessorEditor* createEditor() override;

    /** The settings playing, the presets and the songs, as the text of an XML document
        that states its version. */
    void getStateInformation (juce::MemoryBlock&) override;

    /** Plays a state getStateInformation made (by this version or an earlier one). Anything
        else (not a state of this plug-in, one a newer version wrote in a form this one cannot
        read) changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    HostParameters& getHostParameters() noexcept       { return *parameters; }

    static constexpr int stateVersion = 1;
    static inline const juce::Identifier stateType { "tocksleyPlugin" };

private:
    HostPlayheadTimeline timeline;
    std::unique_ptr<HostParameters> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TocksleyPluginProcessor)
};
