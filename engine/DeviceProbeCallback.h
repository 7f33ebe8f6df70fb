#pragma once

#include "DeviceProbe.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <functional>
#include <memory>

/**
    Runs a DeviceProbe on an audio device: made for the device's rate before its
    callbacks begin, fed the first input and playing into the first output, the
    other outputs silent. Beside other callbacks of a device manager, what it
    plays is added to theirs.
*/
class DeviceProbeCallback : public juce::AudioIODeviceCallback
{
public:
    using Factory = std::function<std::unique_ptr<DeviceProbe> (double sampleRate)>;

    explicit DeviceProbeCallback (Factory);

    void audioDeviceAboutToStart (juce::AudioIODevice*) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override;
    void audioDeviceStopped() override;

    /** True once the probe has played and heard everything. */
    bool isFinished() const noexcept;

    /** The probe, for judging once finished (removed from the device first); null before the device started. */
    DeviceProbe* getProbe() const noexcept      { return probe.get(); }

    /** The device's rate the probe was made for. */
    double getSampleRate() const noexcept       { return sampleRate; }

private:
    Factory factory;
    std::unique_ptr<DeviceProbe> probe;
    std::atomic<bool> ready { false };
    double sampleRate = 0.0;
};
