#pragma once

#include "engine/DeviceLatencies.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <optional>

class MetronomeProcessor;

/**
    Tells the engine the latency of the audio device whenever the device
    changes or restarts: its own reported input and output latencies, so that
    SYNC can send its clicks that much ahead of the beats it hears, and the
    round trip measured for it (by loopback or tapping), if one was, for TIMING.
    It listens to the device manager on the message thread and takes no part in
    the audio callback.
*/
class DeviceLatencyReporter : private juce::ChangeListener
{
public:
    DeviceLatencyReporter (juce::AudioDeviceManager&, MetronomeProcessor&, DeviceLatencies&);
    ~DeviceLatencyReporter() override;

    /** Tells the engine again, after a round trip was measured or forgotten. */
    void apply();

    /** The device open now as the latency file knows it; none without one. */
    std::optional<DeviceLatencies::Device> getCurrentDevice() const;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { apply(); }

    juce::AudioDeviceManager& deviceManager;
    MetronomeProcessor& engine;
    DeviceLatencies& latencies;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceLatencyReporter)
};
