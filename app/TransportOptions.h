#pragma once

#include "JackTransport.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The foot of the Audio Setup page: how Tocksley keeps time with other
    programs. LINK's START and STOP shared with the session; JACK transport
    off, followed or led, which needs the JACK audio device open; and, in
    words, what the transport does and what a choice changed.

    LINK and JACK transport both give the beat, so they exclude each other:
    choosing JACK transport switches LINK off, and LINK switched on switches
    JACK transport off, each said here and through onNotice.
*/
class TransportOptions : public juce::Component,
                         private juce::ChangeListener,
                         private juce::Timer
{
public:
    TransportOptions (MetronomeProcessor& engine, JackTransport& transport, juce::AudioDeviceManager& deviceManager);
    ~TransportOptions() override;

    /** Chooses how JACK transport is used, as the selector does. */
    void chooseJackTransport (JackTransport::Mode);

    /** Words for the musician where they are: LINK switched on turned JACK transport off. */
    std::function<void (const juce::String&)> onNotice;

    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void showTransport();

    MetronomeProcessor& engine;
    JackTransport& transport;
    juce::AudioDeviceManager& deviceManager;

    std::unique_ptr<juce::ToggleButton> linkStartStopButton;
    std::unique_ptr<juce::Label> jackLabel;
    std::unique_ptr<juce::ComboBox> jackChoice;
    std::unique_ptr<juce::Label> jackStatus;
    juce::String notice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportOptions)
};
