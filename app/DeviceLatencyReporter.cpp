/*
 * Pushes the current audio device's latencies into the engine, once at construction and again on
 * every change the device manager broadcasts. A measured round trip is looked up by the device's
 * type, name, sample rate and buffer size, so changing the rate or buffer size looks up a
 * different measurement.
 */
#include "DeviceLatencyReporter.h"
#include "engine/MetronomeProcessor.h"

DeviceLatencyReporter::DeviceLatencyReporter (juce::AudioDeviceManager& manager, MetronomeProcessor& engineToTell,
                                              DeviceLatencies& measured)
    : deviceManager (manager), engine (engineToTell), latencies (measured)
{
    deviceManager.addChangeListener (this);
    apply();
}

DeviceLatencyReporter::~DeviceLatencyReporter()
{
    deviceManager.removeChangeListener (this);
}

std::optional<DeviceLatencies::Device> DeviceLatencyReporter::getCurrentDevice() const
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
        return {};

    return DeviceLatencies::Device { device->getTypeName(), device->getName(), device->getCurrentSampleRate(),
                                     device->getCurrentBufferSizeSamples() };
}

void DeviceLatencyReporter::apply()
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
    {
        // With no device open, the engine gets zero latencies and -1 for the round trip, the same
        // value it gets when none was measured.
        engine.setDeviceLatency (0, 0);
        engine.setMeasuredRoundTrip (-1);
        return;
    }

    engine.setDeviceLatency (device->getInputLatencyInSamples(), device->getOutputLatencyInSamples());
    const auto measured = latencies.find (*getCurrentDevice());
    engine.setMeasuredRoundTrip (measured ? measured->samples : -1);
}
