/*
 * Builds the transport controls and keeps them in step from three sources: the selector, the
 * JackTransport's onChange and the device manager's change messages, which tell the transport
 * whether the open device is JACK. A 200 ms timer polls the engine, turning JACK transport off
 * when LINK is on and copying LINK's start/stop setting into the toggle. Each path ends in
 * showTransport, the only writer of the selector and the status.
 */
#include "TransportOptions.h"
#include "panel/PanelWidgets.h"

using namespace PanelWidgets;

TransportOptions::TransportOptions (MetronomeProcessor& engineToTime, JackTransport& jackTransport,
                                    juce::AudioDeviceManager& manager)
    : engine (engineToTime),
      transport (jackTransport),
      deviceManager (manager)
{
    // Whether START is shared is set once and left: it lives with the setup, not on the panel.
    linkStartStopButton = withId (addVisible<juce::ToggleButton> (*this, TRANS ("LINK: start and stop with the session")),
                                  "linkStartStopButton");
    // The timer writes the toggle back without notification, so it never fires this handler.
    linkStartStopButton->onClick = [this] { engine.setLinkStartStopSync (linkStartStopButton->getToggleState()); };

    jackLabel = withId (addVisible<juce::Label> (*this, "JACK transport label", TRANS ("JACK transport:")), "jackTransportLabel");

    jackChoice = withId (addVisible<juce::ComboBox> (*this, "JACK transport"), "jackTransportChoice");
    // Item IDs are the Mode plus one because a ComboBox reserves 0 for no selection; onChange and
    // showTransport apply the same offset.
    jackChoice->addItem (TRANS ("off"), 1 + (int) JackTransport::Mode::off);
    jackChoice->addItem (TRANS ("follow"), 1 + (int) JackTransport::Mode::follow);
    jackChoice->addItem (TRANS ("lead"), 1 + (int) JackTransport::Mode::lead);
    jackChoice->setTooltip (TRANS ("Follow JACK transport's master (Ardour, Hydrogen, klick -T), or lead it: "
                                   "its tempo, bars and START for every JACK program."));
    jackChoice->onChange = [this] { chooseJackTransport ((JackTransport::Mode) (jackChoice->getSelectedId() - 1)); };

    jackStatus = withId (addVisible<juce::Label> (*this, "JACK transport status"), "jackTransportStatus");
    jackStatus->setFont (juce::Font (13.0f));
    jackStatus->setMinimumHorizontalScale (1.0f);

    transport.onChange = [this] { showTransport(); };
    deviceManager.addChangeListener (this);
    // Called once here so that the device type and status are set before any change message
    // arrives.
    changeListenerCallback (&deviceManager);
    startTimer (200);
    setSize (560, 128);
}

TransportOptions::~TransportOptions()
{
    // Both objects are held only by reference, so their calls into this component are ended here.
    transport.onChange = nullptr;
    deviceManager.removeChangeListener (this);
}

void TransportOptions::chooseJackTransport (JackTransport::Mode mode)
{
    // An earlier notice is dropped so that the status speaks only of this choice.
    notice.clear();

    if (mode != JackTransport::Mode::off && engine.isLinkOn())
    {
        engine.setLinkOn (false);
        notice = TRANS ("LINK is off now: JACK transport gives the beat.");
    }

    transport.setMode (mode);
    showTransport();
}

void TransportOptions::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    transport.setDeviceIsJack (device != nullptr && device->getTypeName() == "JACK");
    showTransport();
}

void TransportOptions::timerCallback()
{
    // LINK switched on from the panel takes the beat from JACK transport.
    if (engine.isLinkOn() && transport.getMode() != JackTransport::Mode::off)
    {
        // Only this path also reports through onNotice; the selector's path shows its notice in
        // the status alone.
        transport.setMode (JackTransport::Mode::off);
        notice = TRANS ("JACK transport is off now: LINK gives the beat.");
        showTransport();
        juce::NullCheckedInvocation::invoke (onNotice, notice);
    }

    linkStartStopButton->setToggleState (engine.isLinkStartStopSyncOn(), juce::dontSendNotification);
}

void TransportOptions::showTransport()
{
    jackChoice->setSelectedId (1 + (int) transport.getMode(), juce::dontSendNotification);

    auto* device = deviceManager.getCurrentAudioDevice();
    const auto deviceIsJack = device != nullptr && device->getTypeName() == "JACK";
    const auto said = transport.describe();

    // A notice goes before the transport's words. With no notice, the transport's words are shown,
    // or a hint to open JACK when they are empty and the device is not JACK.
    jackStatus->setText (notice.isNotEmpty() ? notice + " " + said
                                             : said.isNotEmpty() || deviceIsJack ? said
                                                                                 : TRANS ("Needs the JACK audio device."),
                         juce::dontSendNotification);
}

void TransportOptions::resized()
{
    auto area = getLocalBounds();
    linkStartStopButton->setBounds (area.removeFromTop (36).withWidth (320));
    area.removeFromTop (6);
    auto row = area.removeFromTop (28);
    jackLabel->setBounds (row.removeFromLeft (120));
    jackChoice->setBounds (row.removeFromLeft (120));
    area.removeFromTop (4);
    jackStatus->setBounds (area);
}
