#include "MetronomeComponent.h"
#include "MeterSection.h"
#include "PanelWidgets.h"
#include "PresetSection.h"
#include "SoundSection.h"
#include "TempoSection.h"
#include "TransportSection.h"

using namespace PanelWidgets;

MetronomeComponent::MetronomeComponent (MetronomeProcessor& p)
    : processor (&p),
      controller (p)
{
    tempo = addVisible<TempoSection> (*this, controller);
    tempo->onFollowingChanged = [this] { updateRefreshOffWindow(); };
    meter = addVisible<MeterSection> (*this, p);
    sound = addVisible<SoundSection> (*this, p);
    presets = addVisible<PresetSection> (*this, p);
    presets->onPresetApplied = [this] { updateControlsFromProcessor(); };
    transport = addVisible<TransportSection> (*this, p);

    aboutButton = withId (makeButton<juce::TextButton> (*this, "new button", TRANS ("ABOUT")), "aboutButton");
    aboutButton->onClick = [this] { aboutPanel->setVisible (true); };

    aboutPanel = withId (std::make_unique<AboutPanel> ("Tocksley"), "aboutPanel");
    addChildComponent (*aboutPanel);

    // A click on the background leaves the focus where it is rather than handing it to ABOUT.
    setMouseClickGrabsKeyboardFocus (false);

    setSize (432, 680);
    refreshPresetList();

    // Behind another tab or in a minimised window nothing is drawn; LISTEN still adopts, LINK still follows.
    refresher = std::make_unique<DisplayRefresh> (*this, 50, [this]
    {
        if (isShowing() || controller.needsUpdates())
            timerCallback();
    });
}

MetronomeComponent::~MetronomeComponent() = default;

//==============================================================================
float MetronomeComponent::tempoFromText (const juce::String& text)
{
    return TempoSection::tempoFromText (text);
}

void MetronomeComponent::applyBpm (float bpm)
{
    controller.setTempo (bpm);
    showBpm (processor->getBpm());
}

void MetronomeComponent::showBpm (float bpm)
{
    tempo->showBpm (bpm);
}

void MetronomeComponent::updateControlsFromProcessor()
{
    applyBpm (processor->getParameter (MetronomeProcessor::bpmParameter));
    meter->showEngine();
    sound->showEngine();
}

void MetronomeComponent::timerCallback()
{
    controller.update();
    showBpm (processor->getBpm());
    tempo->showLinkPeers();
    showSwitchesOfEngine();
}

void MetronomeComponent::showSwitchesOfEngine()
{
    // The Practice page's START and its beat 1 are these same settings.
    transport->showEngine();
    meter->showAccent();
}

void MetronomeComponent::updateRefreshOffWindow()
{
    refresher->setRunsWithoutDisplay (controller.needsUpdates());
}

void MetronomeComponent::press (juce::Button& button)
{
    // Off the window the panel is not refreshed: a key pressed on another page
    // switches from what the engine does, not from what the panel last showed.
    showSwitchesOfEngine();
    button.setToggleState (! button.getToggleState(), juce::sendNotificationSync);
}

void MetronomeComponent::pressStart()   { press (transport->getStartButton()); }
void MetronomeComponent::pressMute()    { press (sound->getMuteButton()); }
void MetronomeComponent::pressListen()  { press (tempo->getListenButton()); }
void MetronomeComponent::pressLink()    { press (tempo->getLinkButton()); }
void MetronomeComponent::pressAccent()  { press (meter->getAccentButton()); }
void MetronomeComponent::pressTap()     { tempo->getTapButton().onClick(); }

void MetronomeComponent::nudgeTempo (float deltaBpm)
{
    controller.nudgeTempo (deltaBpm);
    showBpm (processor->getBpm());
}

void MetronomeComponent::refreshPresetList()
{
    presets->refreshPresetList();
}

void MetronomeComponent::setPresetNameRequester (std::function<std::optional<juce::String>()> requester)
{
    presets->setPresetNameRequester (std::move (requester));
}

void MetronomeComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void MetronomeComponent::resized()
{
    // The sections at the rectangles of their frames; ABOUT and the about overlay follow the panel's size.
    tempo->setBounds (8, 40, 408, 184);
    meter->setBounds (8, 232, 408, 128);
    sound->setBounds (8, 368, 408, 128);
    presets->setBounds (8, 504, 408, 80);
    transport->setBounds (16, 600, 392, 72);
    aboutButton->setBounds (getWidth() - 104, 8, 86, 24);
    aboutPanel->setBounds (16, 16, getWidth() - 32, getHeight() - 32);
}
