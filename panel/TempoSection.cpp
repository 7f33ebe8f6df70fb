#include "TempoSection.h"
#include "PanelWidgets.h"
#include "TempoMarkings.h"


using namespace PanelWidgets;

namespace
{
    /** The top of the bar's range: the stepper and the number reach 400. */
    constexpr double barMaximumBpm = 240.0;

    juce::Font bigBold()    { return { juce::Font::getDefaultSansSerifFontName(), 36.0f, juce::Font::bold }; }
}

TempoSection::TempoSection (MetronomeController& c)
    : controller (c),
      engine (c.getEngine())
{
    using J = juce::Justification;
    const auto& tempo = MetronomeSettings::bpm;

    bpmGroup = withId (makeGroup (*this, TRANS ("Beats Per Minute"), juce::Colour (0xff00ffff)), "bpmGroup");

    bpmSlider = withId (addVisible<TempoBar> (*this), "bpmSlider");
    bpmSlider->setRange (tempo.minimum, barMaximumBpm, tempo.step);
    bpmSlider->setSliderStyle (juce::Slider::LinearBar);
    bpmSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    colourBar (*bpmSlider);
    bpmSlider->onValueChange = [this] { tempoChosen ((float) bpmSlider->getValue()); };
    bpmSlider->onNudge = [this] (float delta)
    {
        controller.nudgeTempo (delta);
        showBpm (engine.getBpm());
    };

    bpmStepper = withId (makeSlider (*this, tempo.minimum, tempo.maximum, tempo.step, juce::Slider::IncDecButtons), "bpmStepper");
    bpmStepper->onValueChange = [this] { tempoChosen ((float) bpmStepper->getValue()); };

    tapButton = withId (makeButton<juce::TextButton> (*this, "new button", TRANS ("TAP"), TRANS ("Tap BPM")), "tapButton");
    tapButton->onClick = [this]
    {
        controller.tap();
        showBpm (engine.getBpm());
    };

    bpmLabel = withId (styleLabel (addVisible<TempoNumber> (*this), bigBold(), J::centred), "bpmLabel");
    bpmLabel->setTooltip (TRANS ("Double-click to set BPM."));
    bpmLabel->setEditable (false, true, false);
    bpmLabel->setColour (juce::Label::textColourId, juce::Colours::azure);
    bpmLabel->setColour (juce::Label::outlineColourId, juce::Colour (0xfff7931d));
    bpmLabel->onTextChange = [this]
    {
        // Text that is no number is a typo: the tempo playing stays, and is shown again.
        if (const auto typed = tempoTyped (bpmLabel->getText()))
            tempoChosen (*typed);
        else
            showBpm (engine.getBpm());
    };
    typeInLabelsOwnColour (*bpmLabel);

    listenButton = withId (makeButton<juce::ToggleButton> (*this, "new toggle button", TRANS ("LISTEN"),
                                                           TRANS ("Estimate BPM from input audio. It takes a few seconds to detect on a new tempo.")),
                           "listenButton");
    listenButton->onClick = [this]
    {
        engine.setParameter (MetronomeProcessor::listenParameter, listenButton->getToggleState() ? 1.0f : 0.0f);
        juce::NullCheckedInvocation::invoke (onFollowingChanged);
    };

    tempoMarkingCombo = withId (makeCombo (*this, J::centredLeft, {}), "tempoMarkingCombo");

    for (int index = 1; index <= TempoMarkings::numMarkings; ++index)
    {
        int lowestBpm = 0;
        tempoMarkingCombo->addItem (*TempoMarkings::getTempoMarking (index, lowestBpm), index);
    }

    tempoMarkingCombo->onChange = [this]
    {
        int lowestBpm = 0;
        if (TempoMarkings::getTempoMarking (tempoMarkingCombo->getSelectedId(), lowestBpm))
            tempoChosen ((float) lowestBpm);
    };

    // SYNC sits on the frame, beside the LISTEN it refines.
    syncButton = withId (makeButton<juce::ToggleButton> (*bpmGroup, "sync button", TRANS ("SYNC"),
                                                         TRANS ("While LISTEN hears a beat, place the clicks on the beats of the music.")),
                         "syncButton");
    syncButton->onClick = [this] { engine.setSyncOn (syncButton->getToggleState()); };

    // LINK shares the tempo, so it sits on the same frame, the session's peers beside it.
    linkButton = withId (makeButton<juce::ToggleButton> (*bpmGroup, "link button", TRANS ("LINK"),
                                                         TRANS ("Share the tempo and the beat with Ableton Link programs on the network.")),
                         "linkButton");
    linkButton->onClick = [this]
    {
        engine.setLinkOn (linkButton->getToggleState());
        linkPeersLabel->setVisible (linkButton->getToggleState());
        juce::NullCheckedInvocation::invoke (onFollowingChanged);
        controller.update();
        showBpm (engine.getBpm());
        showLinkPeers();
    };

    linkPeersLabel = withId (makeLabel (*bpmGroup, {}, juce::Font (13.0f), J::centredLeft), "linkPeersLabel");
    linkPeersLabel->setColour (juce::Label::textColourId, juce::Colour (0xff00ffff));
    linkPeersLabel->setColour (juce::Label::backgroundColourId, background);
    linkPeersLabel->setBorderSize ({ 0, 4, 0, 4 });
    linkPeersLabel->setVisible (false);

    // The bar is reached with Tab too, and then moves with the arrow keys.
    bpmSlider->setWantsKeyboardFocus (true);

    // Clicks between the controls fall through to the panel, which leaves the focus where it is.
    setInterceptsMouseClicks (false, true);
}

TempoSection::~TempoSection() = default;

std::optional<float> TempoSection::tempoTyped (const juce::String& text)
{
    if (const auto number = numberTyped (text))
        return (float) *number;

    return std::nullopt;
}

void TempoSection::tempoChosen (float bpm)
{
    controller.setTempo (bpm);
    showBpm (engine.getBpm());
}

void TempoSection::showBpm (float bpm)
{
    bpmSlider->setValue ((double) bpm, juce::dontSendNotification);
    bpmStepper->setValue ((double) bpm, juce::dontSendNotification);

    // Writing the label closes an editor open on it: never while the musician types.
    if (! bpmLabel->isBeingEdited())
        bpmLabel->setText (tempoText (bpm), juce::dontSendNotification);

    tempoMarkingCombo->setSelectedId (TempoMarkings::indexForBpm (bpm), juce::dontSendNotification);
}

void TempoSection::showLinkPeers()
{
    // LINK may be switched off elsewhere: JACK transport chosen on the Audio Setup page takes the beat.
    linkButton->setToggleState (engine.isLinkOn(), juce::dontSendNotification);
    linkPeersLabel->setVisible (engine.isLinkOn());

    if (! engine.isLinkOn())
        return;

    const auto peers = engine.getLinkPeers();
    linkPeersLabel->setText (juce::String (peers) + (peers == 1 ? TRANS (" peer") : TRANS (" peers")), juce::dontSendNotification);
}

void TempoSection::resized()
{
    // The frame's rectangle in the panel is 8, 40, 408, 184: the controls are placed relative to it.
    bpmGroup->setBounds (getLocalBounds());
    bpmSlider->setBounds (16, 128, 376, 48);
    bpmStepper->setBounds (144, 24, 120, 48);
    tapButton->setBounds (280, 24, 112, 96);
    bpmLabel->setBounds (16, 24, 112, 48);
    listenButton->setBounds (144, 80, 120, 40);
    tempoMarkingCombo->setBounds (16, 80, 112, 40);
    syncButton->setBounds (bpmGroup->getWidth() - 104, 0, 88, 22);
    linkButton->setBounds (bpmGroup->getWidth() - 232, 0, 64, 22);
    linkPeersLabel->setBounds (bpmGroup->getWidth() - 166, 1, 58, 20);
}
