/*
 * Runs the metronome engine as a plug-in: it points the engine at a host-playhead timeline,
 * creates the host parameters and feeds the playhead in before each block. State is saved as a
 * versioned XML document holding the live settings and the presets. Restoring parses and checks
 * the data, applies it under the message-thread lock, then resyncs the host parameters and any
 * open editor.
 */
#include "TocksleyPluginProcessor.h"
#include "TocksleyPluginEditor.h"
#include "engine/PresetFile.h"

namespace
{
    const juce::Identifier liveType { "live" };
    const juce::Identifier versionProperty { "version" };
}

TocksleyPluginProcessor::TocksleyPluginProcessor()
    : MetronomeAudioProcessor (juce::File(), BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The destructor clears this pointer before the timeline member is destroyed.
    getEngine().setExternalTimeline (&timeline);
    // Made after the timeline is wired, since its constructor reads the engine's values.
    parameters = std::make_unique<HostParameters> (*this, getEngine());
}

TocksleyPluginProcessor::~TocksleyPluginProcessor()
{
    getEngine().setExternalTimeline (nullptr);
}

void TocksleyPluginProcessor::prepareToPlay (double sampleRate, int estimatedSamplesPerBlock)
{
    // The timeline gets the sample rate before the base class prepares the engine.
    timeline.setSampleRate (sampleRate);
    MetronomeAudioProcessor::prepareToPlay (sampleRate, estimatedSamplesPerBlock);
}

void TocksleyPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Read first in each block, so the engine plays this block against the host's current
    // position.
    timeline.read (getPlayHead());
    MetronomeAudioProcessor::processBlock (buffer, midi);
}

bool TocksleyPluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto input = layout.getMainInputChannelSet();
    // Output must be stereo; input must be stereo or off, so a mono input layout is refused.
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (input == juce::AudioChannelSet::stereo() || input.isDisabled());
}

juce::AudioProcessorEditor* TocksleyPluginProcessor::createEditor()
{
    return new TocksleyPluginEditor (*this);
}

void TocksleyPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts ask from a thread of their own; the settings are the message thread's.
    const juce::MessageManagerLock lock;
    juce::XmlElement state (stateType);
    state.setAttribute (versionProperty, stateVersion);

    auto* live = state.createNewChildElement (liveType);
    live->addChildElement (getEngine().getLiveSettings().createXml().release());
    state.addChildElement (PresetFile::toXml (getEngine().presets).release());

    // Cleared first, so that the stream writes the state from the start of the block.
    destData.reset();
    juce::MemoryOutputStream stream (destData, false);
    state.writeTo (stream);
}

void TocksleyPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // A state is read as carefully as a preset file: the host's project may come from anywhere.
    const auto state = PresetFile::parse (data, (size_t) sizeInBytes);
    // A state without a version reads as 0 and is refused below.
    const auto version = (int) state.getProperty (versionProperty, 0);

    if (! state.hasType (stateType) || version < 1)
        return;

    // The lock is taken only after the data passes its checks, so rejected data never blocks the
    // message thread.
    const juce::MessageManagerLock lock;

    auto& metronome = getEngine();

    // Either part may be absent, and an absent part leaves the engine's current one as it is.
    if (const auto presets = state.getChildWithName ("presets"); presets.isValid())
        metronome.replacePresets (presets);

    if (const auto live = state.getChildWithName (liveType).getChildWithName (MetronomeProcessor::presetType); live.isValid())
        metronome.applySettings (live);

    // Parameters take the restored values, so the next exchange does not push the host's stale
    // values back.
    parameters->takeEngineValues();

    // Only an open editor of this plug-in's type is refreshed.
    if (auto* editor = dynamic_cast<TocksleyPluginEditor*> (getActiveEditor()))
        editor->showEngineSettings();
}

//==============================================================================
// The plug-in's entry point: what the framework's LV2 and VST3 wrappers make.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The wrapper that calls this owns the returned processor.
    return new TocksleyPluginProcessor();
}
