#pragma once

#include "engine/PresetFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

class MetronomeProcessor;
class MetronomeAudioProcessor;
class MetronomeComponent;
class KeyboardCommands;
class FocusRing;
class DeviceLatencyReporter;
class DeviceReconnector;
class JackTransport;
class TransportOptions;
class TimingRun;
class TimingPage;
class LatencyPanel;
class DeviceLatencies;
class PracticeLog;
class PracticeRecorder;

/**
    The window's content: owns the audio device, the engine and the player that
    connects them, and shows the engine's editor, the audio setup page, the
    Practice page and the Songs page in four tabs. The keyboard commands work on every tab.
*/
class MainComponent : public juce::Component
{
public:
    /** The window's content; its presets live in the given file, the latency file and
        the practice log beside it (for tests: a default-constructed File keeps them
        all in memory only). */
    explicit MainComponent (const juce::File& presetFile = PresetFile::getDefaultFile());
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    /** For tests: the device manager and the engine it plays. */
    juce::AudioDeviceManager& getDeviceManager() noexcept   { return deviceManager; }
    MetronomeProcessor& getProcessor() noexcept;
    juce::TabbedComponent& getTabs() noexcept               { return *tabs; }
    MetronomeComponent& getPanel() noexcept;
    KeyboardCommands& getKeyboardCommands() noexcept        { return *commands; }
    LatencyPanel& getLatencyPanel() noexcept                { return *latencyPanel; }

    /** JACK transport, followed or led: what the Audio Setup page chooses. */
    JackTransport& getJackTransport() noexcept              { return *jackTransport; }
    TransportOptions& getTransportOptions() noexcept        { return *transportOptions; }

    enum TabIndex { panelTab = 0, audioSetupTab, practiceTab, songsTab, timingTab };

private:
    void showNoticeAtLink (const juce::String&);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<MetronomeAudioProcessor> processor;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<JackTransport> jackTransport;
    std::unique_ptr<TransportOptions> transportOptions;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<KeyboardCommands> commands;
    std::unique_ptr<FocusRing> focusRing;
    std::unique_ptr<DeviceLatencies> latencies;
    std::unique_ptr<PracticeLog> practiceLog;
    std::unique_ptr<DeviceLatencyReporter> latencyReporter;
    std::unique_ptr<LatencyPanel> latencyPanel;
    std::unique_ptr<DeviceReconnector> reconnector;
    std::unique_ptr<juce::BubbleMessageComponent> notice;
    std::unique_ptr<TimingRun> timingRun;       // before the tabs: the Timing page shows it
    std::unique_ptr<PracticeRecorder> recorder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
