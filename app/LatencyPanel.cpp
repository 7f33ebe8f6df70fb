/*
 * Runs one latency measurement at a time on the open audio device and reports it in a status
 * label. start checks for an open device and stopped clicks, adds a DeviceProbeCallback wrapping a
 * LatencyProbe or a TapCalibration, and starts a 50 ms timer. The timer either passes a finished
 * probe to finish or gives up after a deadline. keep stores a found round trip for the device and
 * has the reporter apply it, while showRoundTripInUse describes the round trip the engine uses
 * now. A non-null probe is what marks the panel busy.
 */
#include "LatencyPanel.h"
#include "DeviceLatencyReporter.h"
#include "engine/LatencyProbe.h"
#include "engine/MetronomeProcessor.h"
#include "engine/TapCalibration.h"

namespace
{
    // A probe whose device stops calling back is given up on after its own length and this.
    constexpr double giveUpAfterSeconds = 5.0;
    // The same value goes to the real probe and to the one built only to time the signal, so the
    // deadline also covers this silence.
    constexpr double silenceBeforeSeconds = 0.5;
}

LatencyPanel::LatencyPanel (juce::AudioDeviceManager& manager, MetronomeProcessor& processor, DeviceLatencies& measured,
                            DeviceLatencyReporter& latencyReporter)
    : deviceManager (manager), engine (processor), latencies (measured), reporter (latencyReporter)
{
    // The translated text's "..." is replaced afterwards, so translations keep the plain three-dot
    // form.
    measureButton = std::make_unique<juce::TextButton> (TRANS ("Measure latency...").replace ("...", juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))));
    measureButton->setTooltip (TRANS ("Connect the output to the input (a cable, or on JACK Tocksley:out_1 to Tocksley:in_1), then measure the round trip."));
    measureButton->onClick = [this] { measureLoopback(); };
    addAndMakeVisible (*measureButton);

    tapButton = std::make_unique<juce::TextButton> (TRANS ("Calibrate by tapping...").replace ("...", juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))));
    tapButton->setTooltip (TRANS ("Plays 16 clicks: tap along on your instrument or the microphone."));
    tapButton->onClick = [this] { calibrateByTapping(); };
    addAndMakeVisible (*tapButton);

    statusLabel = std::make_unique<juce::Label>();
    statusLabel->setJustificationType (juce::Justification::topLeft);
    statusLabel->setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (*statusLabel);

    // Fills the label before any measurement, so the round trip in use shows from the start.
    showRoundTripInUse();
    setSize (400, 76);
}

LatencyPanel::~LatencyPanel()
{
    stopProbe();
}

void LatencyPanel::resized()
{
    auto area = getLocalBounds();
    auto buttons = area.removeFromTop (26);
    // Example: at 400 wide, the measure button gets 400 / 2 − 3 = 197, leaving 203; the tap button
    // takes 203 − 6 = 197 from the right, so a 6-pixel gap separates two equal buttons.
    measureButton->setBounds (buttons.removeFromLeft (buttons.getWidth() / 2 - 3));
    tapButton->setBounds (buttons.removeFromRight (buttons.getWidth() - 6));
    statusLabel->setBounds (area.withTrimmedTop (4));
}

// The refresh is skipped while busy, so the measurement's progress text is not overwritten.
void LatencyPanel::visibilityChanged()
{
    // The device may have changed while the page was away.
    if (isVisible() && ! isBusy())
        showRoundTripInUse();
}

void LatencyPanel::measureLoopback()
{
    start (Method::loopback);
}

void LatencyPanel::calibrateByTapping()
{
    start (Method::taps);
}

void LatencyPanel::start (Method which)
{
    // A second press while a probe runs is ignored; the buttons are also disabled then.
    if (isBusy())
        return;

    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        statusLabel->setText (TRANS ("No audio device is open: choose one above first."), juce::dontSendNotification);
        return;
    }

    if (engine.isRunning())
    {
        statusLabel->setText (TRANS ("Stop the clicks first: they would be in what the input hears."), juce::dontSendNotification);
        return;
    }

    method = which;
    double seconds = 0.0;

    if (method == Method::loopback)
    {
        probe = std::make_unique<DeviceProbeCallback> ([] (double rate) { return std::make_unique<LatencyProbe> (rate, silenceBeforeSeconds); });
        // The length is read from a throwaway probe at 1000 Hz, where its size in samples divided
        // by 1000 is seconds: for example, 2500 samples give 2.5 s.
        seconds = LatencyProbe (1000.0, silenceBeforeSeconds).getSignal().size() / 1000.0;
        statusLabel->setText (TRANS ("Measuring the round trip from the output to the input..."), juce::dontSendNotification);
    }
    else
    {
        probe = std::make_unique<DeviceProbeCallback> ([] (double rate) { return std::make_unique<TapCalibration> (rate); });
        // The clicks plus two more beats, each 60 / bpm seconds long: for example, 16 clicks at
        // 120 BPM would give 18 × 0.5 = 9 s.
        seconds = (TapCalibration::numClicks + 2) * 60.0 / TapCalibration::bpm;
        statusLabel->setText (TRANS ("Tap along with the 16 clicks, on your instrument or the microphone..."), juce::dontSendNotification);
    }

    measureButton->setEnabled (false);
    tapButton->setEnabled (false);
    // The deadline is the expected length plus five seconds, on the same high-resolution
    // millisecond counter that timerCallback compares against.
    deadline = juce::Time::getMillisecondCounterHiRes() + (seconds + giveUpAfterSeconds) * 1000.0;
    // The probe is added as a callback beside the player's and is removed only in stopProbe.
    deviceManager.addAudioCallback (probe.get());
    startTimer (50);
}

void LatencyPanel::stopProbe()
{
    // Stops the timer, takes the probe off the device and enables the buttons again, but leaves
    // probe itself set: callers reset or move it, and that is what ends isBusy.
    stopTimer();

    if (probe != nullptr)
        deviceManager.removeAudioCallback (probe.get());

    measureButton->setEnabled (true);
    tapButton->setEnabled (true);
}

void LatencyPanel::timerCallback()
{
    // Runs only while probe is set: start sets it before starting the timer, and both paths here
    // stop the timer.
    if (probe->isFinished())
    {
        finish();
        return;
    }

    if (juce::Time::getMillisecondCounterHiRes() > deadline)
    {
        stopProbe();
        probe.reset();
        statusLabel->setText (TRANS ("No round trip: the device stopped playing before the measurement was done."), juce::dontSendNotification);
    }
}

void LatencyPanel::finish()
{
    // Judged once the device no longer calls the probe.
    stopProbe();
    // Moving the probe out clears the member, so the panel is no longer busy while the result is
    // read; the moved-out probe is deleted when finish returns.
    const auto finished = std::move (probe);

    if (method == Method::loopback)
    {
        // The cast relies on method: a loopback run was built with a LatencyProbe, and a tap run
        // with a TapCalibration.
        const auto result = static_cast<const LatencyProbe*> (finished->getProbe())->measure();

        if (result.found)
            keep (result.roundTripSamples, TRANS ("Round trip") + " " + juce::String (result.roundTripSamples) + " " + TRANS ("samples")
                                               + " (" + juce::String (result.roundTripMs, 2) + " ms), " + TRANS ("measured by loopback."));
        else
            statusLabel->setText (TRANS ("No round trip:") + " " + result.problem, juce::dontSendNotification);

        return;
    }

    const auto result = static_cast<const TapCalibration*> (finished->getProbe())->measure();

    if (result.accepted)
        keep (result.roundTripSamples, result.words);
    else
        statusLabel->setText (TRANS ("Not calibrated:") + " " + result.words, juce::dontSendNotification);
}

void LatencyPanel::keep (int roundTripSamples, const juce::String& words)
{
    const auto device = reporter.getCurrentDevice();

    if (! device)
    {
        statusLabel->setText (TRANS ("The device closed before the round trip could be kept."), juce::dontSendNotification);
        return;
    }

    // Stored with the method that found it, which showRoundTripInUse reads back to choose its
    // wording. set returns whether the file was written, and the round trip is applied either way.
    const auto saved = latencies.set (*device, { roundTripSamples, method == Method::loopback ? "loopback" : "taps" });
    reporter.apply();
    statusLabel->setText (words + (saved ? juce::String() : " " + TRANS ("(Kept until Tocksley ends: the latency file could not be written.)")),
                          juce::dontSendNotification);
}

void LatencyPanel::showRoundTripInUse()
{
    const auto device = reporter.getCurrentDevice();

    if (! device)
    {
        statusLabel->setText (TRANS ("No audio device is open."), juce::dontSendNotification);
        return;
    }

    // The samples come from the engine; find decides only the wording.
    const auto samples = engine.getRoundTripLatency();
    // A sample rate of zero or below shows 0 ms instead of dividing by it; for example, 480
    // samples at 48000 Hz give 10.0 ms.
    const auto ms = device->sampleRate > 0.0 ? samples * 1000.0 / device->sampleRate : 0.0;
    const auto measured = latencies.find (*device);
    statusLabel->setText (TRANS ("TIMING takes off a round trip of") + " " + juce::String (samples) + " " + TRANS ("samples") + " ("
                              + juce::String (ms, 1) + " ms), "
                              + (measured ? (measured->method == "taps" ? TRANS ("calibrated by tapping.") : TRANS ("measured by loopback."))
                                          : TRANS ("as the device reports it.")),
                          juce::dontSendNotification);
}
