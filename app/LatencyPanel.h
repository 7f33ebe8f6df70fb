#pragma once

#include "engine/DeviceLatencies.h"
#include "engine/DeviceProbeCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DeviceLatencyReporter;
class MetronomeProcessor;

/**
    The latency row of the Audio Setup page: "Measure latency…" (a loopback from
    the output to the input, measured to the sample), "Calibrate by tapping…"
    (16 clicks to tap along with), and in words the round trip TIMING uses for
    the device open now, or why a measurement gave none.

    A round trip found is kept for the device in the latency file and used at
    once. Either runs only while the clicks are stopped: they would be in what
    it hears.
*/
class LatencyPanel : public juce::Component,
                     private juce::Timer
{
public:
    LatencyPanel (juce::AudioDeviceManager&, MetronomeProcessor&, DeviceLatencies&, DeviceLatencyReporter&);
    ~LatencyPanel() override;

    void resized() override;
    void visibilityChanged() override;

    void measureLoopback();
    void calibrateByTapping();

    /** True while a measurement or calibration runs. */
    bool isBusy() const noexcept                { return probe != nullptr; }

    juce::TextButton& getMeasureButton()        { return *measureButton; }
    juce::TextButton& getTapButton()            { return *tapButton; }
    juce::Label& getStatusLabel()               { return *statusLabel; }

private:
    enum class Method { loopback, taps };

    void start (Method);
    void finish();
    void stopProbe();
    void timerCallback() override;
    void showRoundTripInUse();
    void keep (int roundTripSamples, const juce::String& words);

    juce::AudioDeviceManager& deviceManager;
    MetronomeProcessor& engine;
    DeviceLatencies& latencies;
    DeviceLatencyReporter& reporter;

    std::unique_ptr<juce::TextButton> measureButton, tapButton;
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<DeviceProbeCallback> probe;
    Method method = Method::loopback;
    double deadline = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyPanel)
};
