/*
 * Implements the latency command. It reads an optional --wait-seconds, opens an audio device, and
 * runs a LatencyProbe through ProbeCallback until the probe reports finished or a deadline passes.
 * The callback creates the probe when the device starts and feeds it channel 0 in and out on each
 * block. The main thread polls isFinished, then removes the callback and closes the device before
 * reading measure(). It exits with 2 for bad options, 1 when no measurement is made, and 0 after
 * printing samples and milliseconds.
 */
#include "LatencyCommand.h"
#include "CommandLineOptions.h"
#include "engine/LatencyProbe.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <iostream>
#include <thread>

namespace
{
    /** Plays the probe through the device's first output and records its first input. */
    class ProbeCallback : public juce::AudioIODeviceCallback
    {
    public:
        explicit ProbeCallback (double silenceBefore) : silenceBeforeSeconds (silenceBefore) {}

        // Each time the device starts, a new probe replaces the old one, sized to the rate the
        // device actually runs at.
        void audioDeviceAboutToStart (juce::AudioIODevice* device) override
        {
            // Made before the callbacks begin, for the device's own rate.
            probe = std::make_unique<LatencyProbe> (device->getCurrentSampleRate(), silenceBeforeSeconds);
        }

        void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            // Every output channel from 1 upward is silenced, so only channel 0 carries the probe.
            for (int ch = 1; ch < numOutputs; ++ch)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);

            if (probe != nullptr)
                probe->process (numInputs > 0 ? inputs[0] : nullptr, numOutputs > 0 ? outputs[0] : nullptr, numSamples);
        }

        void audioDeviceStopped() override {}

        // Stays false until the device has started and created the probe.
        bool isFinished() const noexcept    { return probe != nullptr && probe->isFinished(); }
        const LatencyProbe* getProbe() const noexcept   { return probe.get(); }

    private:
        double silenceBeforeSeconds;
        std::unique_ptr<LatencyProbe> probe;
    };

    /** JACK where a server runs; otherwise the system's default device. */
    juce::String openDevice (juce::AudioDeviceManager& devices)
    {
        devices.initialise (1, 1, nullptr, false);

        for (auto* type : devices.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;

            // A scan is needed before getDeviceNames can list any JACK device.
            type->scanForDevices();

            if (! type->getDeviceNames().isEmpty())
            {
                devices.setCurrentAudioDeviceType ("JACK", true);
                auto setup = devices.getAudioDeviceSetup();
                // Enables only channel 0 each way, through setRange (0, 1, true), in place of the
                // default channel sets.
                setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
                setup.inputChannels.setRange (0, 1, true);
                setup.outputChannels.setRange (0, 1, true);
                // setAudioDeviceSetup returns an empty string on success, so success and failure
                // both come back as this function's result.
                return devices.setAudioDeviceSetup (setup, true);
            }
        }

        // Without a JACK device, whatever initialise opened is used.
        return devices.getCurrentAudioDevice() != nullptr ? juce::String() : TRANS ("no audio device could be opened");
    }
}

int LatencyCommand::run (const juce::StringArray& arguments)
{
    double waitSeconds = 1.0;

    try
    {
        const CommandLineOptions options (arguments, { "--wait-seconds" });
        waitSeconds = options.getNumber ("--wait-seconds", waitSeconds, 0.0, 60.0);
    }
    catch (const CommandLineOptions::Error& e)
    {
        std::cerr << "tocksley-cli latency: " << e.what() << std::endl;
        // Exit code 2 marks a usage error, kept apart from 1, which means the measurement failed.
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    juce::AudioDeviceManager devices;
    const auto error = openDevice (devices);
    auto* device = devices.getCurrentAudioDevice();

    if (error.isNotEmpty() || device == nullptr)
    {
        std::cout << "no round trip: " << (error.isNotEmpty() ? error : TRANS ("no audio device could be opened")) << std::endl;
        return 1;
    }

    // A device can open with no active channels in one direction, which would leave nothing to
    // play or record.
    if (device->getActiveInputChannels().isZero() || device->getActiveOutputChannels().isZero())
    {
        std::cout << "no round trip: " << device->getName() << " " << TRANS ("has no input or no output open") << std::endl;
        return 1;
    }

    ProbeCallback callback (waitSeconds);
    devices.addAudioCallback (&callback);

    // The probe runs a few seconds; a device that stops calling back is given up on.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + (waitSeconds + 10.0) * 1000.0;
    // The deadline is the wait plus ten seconds; with the default of 1 second, polling at 20 ms
    // stops after about 11 seconds.
    while (! callback.isFinished() && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    // Removing the callback before reading the probe means the audio thread no longer touches it
    // when measure() runs.
    devices.removeAudioCallback (&callback);
    devices.closeAudioDevice();

    if (! callback.isFinished())
    {
        std::cout << "no round trip: " << TRANS ("the device stopped playing before the measurement was done") << std::endl;
        return 1;
    }

    const auto result = callback.getProbe()->measure();

    if (! result.found)
    {
        std::cout << "no round trip: " << result.problem << std::endl;
        return 1;
    }

    // Prints the sample count and the milliseconds to three decimals, separated by a comma.
    std::cout << result.roundTripSamples << ',' << juce::String (result.roundTripMs, 3) << std::endl;
    return 0;
}
