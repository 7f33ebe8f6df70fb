/*
 * Builds the Sound frame: the pack combo, the MUTE toggle and the volume bar. Each writes its
 * engine parameter as soon as it changes. showEngine reads the same parameters back without
 * notifications, so showing a value never sends it to the engine again.
 */
#include "SoundSection.h"
#include "PanelWidgets.h"

using namespace PanelWidgets;

SoundSection::SoundSection (MetronomeProcessor& e)
    : engine (e)
{
    soundGroup = withId (makeGroup (*this, TRANS ("Sound"), juce::Colour (0xfffff8dc)), "soundGroup");

    soundPackLabel = withId (makeLabel (*this, TRANS ("Sound Pack"), { 15.0f, juce::Font::plain }, juce::Justification::centredLeft),
                             "soundPackLabel");
    soundPackLabel->setColour (juce::Label::textColourId, juce::Colours::azure);

    // Combo IDs are one above the sound parameter's values: ID 3 is sent as 2.0, and showEngine
    // adds the one back.
    soundCombo = withId (makeCombo (*this, juce::Justification::centredLeft, choicesOf (MetronomeSettings::sound)), "soundCombo");
    soundCombo->onChange = [this]
    {
        engine.setParameter (MetronomeProcessor::soundParameter, (float) (soundCombo->getSelectedId() - 1));
    };

    muteButton = withId (makeButton<juce::ToggleButton> (*this, "mute button", TRANS ("MUTE")), "muteButton");
    muteButton->onClick = [this]
    {
        // Mute goes to the engine as 1 when toggled on and 0 when off.
        engine.setParameter (MetronomeProcessor::muteParameter, muteButton->getToggleState() ? 1.0f : 0.0f);
    };

    const auto& gain = MetronomeSettings::gain;
    // The bar's range and step are the gain setting's, so every value it sends lies within them.
    volumeSlider = withId (makeSlider (*this, gain.minimum, gain.maximum, gain.step, juce::Slider::LinearBar), "volumeSlider");
    volumeSlider->setTooltip (TRANS ("Adjust Output Volume."));
    colourBar (*volumeSlider);
    volumeSlider->onValueChange = [this]
    {
        engine.setParameter (MetronomeProcessor::gainParameter, (float) volumeSlider->getValue());
    };

    // Reached with Tab too, and then moved with the arrow keys.
    volumeSlider->setWantsKeyboardFocus (true);
    // Clicks between the controls pass through to the panel behind, while the children still
    // receive their own.
    setInterceptsMouseClicks (false, true);
}

SoundSection::~SoundSection() = default;

void SoundSection::showEngine()
{
    const auto none = juce::dontSendNotification;
    // Without notifications, onChange and onValueChange stay quiet, so reading the engine never
    // writes it back.
    soundCombo->setSelectedId ((int) engine.getParameter (MetronomeProcessor::soundParameter) + 1, none);
    volumeSlider->setValue ((double) engine.getParameter (MetronomeProcessor::gainParameter), none);

    // A preset can switch mute on; the button shows what the engine does.
    muteButton->setToggleState (engine.isMuteOn(), none);
}

void SoundSection::resized()
{
    // The frame's rectangle in the panel is 8, 368, 408, 128.
    soundGroup->setBounds (getLocalBounds());
    // Positions are relative to the frame, which fills the section.
    soundPackLabel->setBounds (24, 32, 142, 24);
    soundCombo->setBounds (192, 24, 200, 40);
    muteButton->setBounds (16, 80, 104, 40);
    volumeSlider->setBounds (136, 80, 256, 40);
}
