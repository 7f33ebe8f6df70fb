// The framework's own cost, as a floor for bench/cpu_memory.sh: a window of
// Tocksley's size and name with nothing in it, and the default audio device
// playing silence. Whatever this costs, a JUCE window on that device costs.
#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
    // Writes zeros to every output channel on each callback and ignores any input, so the device
    // runs with silence alone.
    struct Silence : juce::AudioIODeviceCallback
    {
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                               int numSamples, const juce::AudioIODeviceCallbackContext&) override
        {
            for (int channel = 0; channel < numOutputs; ++channel)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        }

        // Nothing to prepare or release: the callback keeps no state.
        void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
        void audioDeviceStopped() override {}
    };

    struct Window : juce::DocumentWindow
    {
        Window() : juce::DocumentWindow ("Tocksley", juce::Colours::black, juce::DocumentWindow::allButtons, true)
        {
            setUsingNativeTitleBar (true);
            // The window owns the content component and deletes it with itself.
            auto* content = new juce::Component();
            content->setSize (432, 710);
            setContentOwned (content, true);
            centreWithSize (432, 710);
            setVisible (true);
        }

        // Quitting ends in shutdown, which tears down the audio and the window.
        void closeButtonPressed() override     { juce::JUCEApplication::quit(); }
    };

    struct BareWindowApplication : juce::JUCEApplication
    {
        const juce::String getApplicationName() override       { return "Tocksley"; }
        const juce::String getApplicationVersion() override    { return JUCE_APPLICATION_VERSION_STRING; }

        void initialise (const juce::String&) override
        {
            // Asks for 2 inputs and 2 outputs with no saved state, falling back to the default
            // device.
            deviceManager.initialise (2, 2, nullptr, true);
            deviceManager.addAudioCallback (&silence);
            window = std::make_unique<Window>();
        }

        void shutdown() override
        {
            // The callback is removed first because members are destroyed in reverse order, so
            // silence goes before deviceManager and could otherwise still be called after it is
            // gone.
            deviceManager.removeAudioCallback (&silence);
            window.reset();
        }

        juce::AudioDeviceManager deviceManager;
        Silence silence;
        std::unique_ptr<Window> window;
    };
}

START_JUCE_APPLICATION (BareWindowApplication)
