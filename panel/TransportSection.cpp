/*
 * Builds the transport row, a large beat number and a START toggle, and mirrors the engine into
 * them whenever showEngine is called. The toggle writes the engine's start parameter on click,
 * while showEngine reads the running state and beat back without sending notifications, so the
 * readback never fires onClick again.
 */
#include "TransportSection.h"
#include "PanelWidgets.h"

using namespace PanelWidgets;

TransportSection::TransportSection (MetronomeProcessor& e)
    : engine (e)
{
    beatLabel = withId (makeLabel (*this, TRANS ("1"), juce::Font ("Consolas", 64.0f, juce::Font::bold), juce::Justification::centred),
                        "beatLabel");
    beatLabel->setColour (juce::Label::textColourId, juce::Colours::yellow);
    beatLabel->setColour (juce::Label::outlineColourId, juce::Colour (0xfff7931d));

    startButton = withId (makeButton<juce::ToggleButton> (*this, "new toggle button", TRANS ("START")), "startButton");
    startButton->onClick = [this]
    {
        engine.setParameter (MetronomeProcessor::startParameter, startButton->getToggleState() ? 1.0f : 0.0f);
    };

    // The row itself lets clicks pass through, but its children (the START toggle) still receive
    // them.
    setInterceptsMouseClicks (false, true);
}

TransportSection::~TransportSection() = default;

void TransportSection::showEngine()
{
    // A song's bars have their own meters: the engine says which beat plays.
    const auto beat = engine.getSongPosition().song >= 0 ? engine.getCurrentBeat()
                                                         : (int) ((float) (engine.tickCounter - 1) / engine.ticksPerBeat + 1.0f);
    // Outside a song the beat comes from the tick count: with ticksPerBeat 4 and tickCounter 5, (5
    // − 1) / 4 + 1 = 2, and the int cast truncates any fraction.
    beatLabel->setText (juce::String (beat), juce::dontSendNotification);

    // The Practice page's START is this same switch.
    startButton->setToggleState (engine.isRunning(), juce::dontSendNotification);
}

void TransportSection::resized()
{
    // The row's rectangle in the panel is 16, 600, 392, 72.
    beatLabel->setBounds (0, 0, 112, 72);
    startButton->setBounds (128, 0, 264, 72);
}
