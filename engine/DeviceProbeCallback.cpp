/*
 * Hosts a DeviceProbe on a device: a fresh probe is made from the factory each time the device
 * starts, then fed every block. The ready flag keeps the audio thread away from the probe until it
 * exists.
 */
#include "DeviceProbeCallback.h"

DeviceProbeCallback::DeviceProbeCallback (Factory makeProbe)
    : factory (std::move (makeProbe))
{
}

void DeviceProbeCallback::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    // A restarted device starts the probe afresh: what it heard before may be cut.
    ready = false;
    sampleRate = device->getCurrentSampleRate();
    probe = factory (sampleRate);
    ready = probe != nullptr;
}

void DeviceProbeCallback::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                            int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    // All outputs are silenced first. Channels the probe does not write, and the first channel
    // when it writes nothing, therefore play silence.
    for (int ch = 0; ch < numOutputs; ++ch)
        if (outputs[ch] != nullptr)
            juce::FloatVectorOperations::clear (outputs[ch], numSamples);

    if (ready.load())
        probe->process (numInputs > 0 ? inputs[0] : nullptr, numOutputs > 0 ? outputs[0] : nullptr, numSamples);
}

void DeviceProbeCallback::audioDeviceStopped()
{
}

bool DeviceProbeCallback::isFinished() const noexcept
{
    return ready.load() && probe->isFinished();
}
