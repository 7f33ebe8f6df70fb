#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TocksleyPluginProcessor;
class KeyboardCommands;
class MetronomeComponent;
class TimingRun;
class PracticeLog;

/**
    The plug-in's window: the application's pages (the panel, Practice, Songs
    and Timing) without the Audio Setup page, since the host owns the audio
    device. The keyboard commands work on every page.
*/
class TocksleyPluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit TocksleyPluginEditor (TocksleyPluginProcessor&);
    ~TocksleyPluginEditor() override;

    /** Shows the engine's settings again after the host changed them. */
    void showEngineSettings();

    MetronomeComponent& getPanel() noexcept;
    juce::TabbedComponent& getTabs() noexcept       { return *tabs; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    TocksleyPluginProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> panelEditor;
    std::unique_ptr<TimingRun> timingRun;           // before the tabs: the Timing page shows it
    std::unique_ptr<PracticeLog> practiceLog;       // the app's own, whose chart the Timing page shows
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<KeyboardCommands> commands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TocksleyPluginEditor)
};
