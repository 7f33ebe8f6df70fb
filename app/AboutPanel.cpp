/*
 * Builds the about overlay from labels and buttons made by two helpers that add each child and,
 * for buttons, register the panel as their listener; clicks and Escape then either hide the panel
 * or open the web site. The update check is started last in the constructor and answers through a
 * callback that sets the notice text and the update button's visibility. The layout is fixed from
 * the panel's size: the key table takes its ideal height, and the credits take what is left above
 * the close button.
 */
#include "AboutPanel.h"

namespace
{
    // Gives every label the panel makes the same look: azure text, and no editing by click or
    // double-click.
    void styleLabel (juce::Label& label, float fontHeight, juce::Justification justification)
    {
        label.setFont (juce::Font (fontHeight, juce::Font::plain));
        label.setJustificationType (justification);
        label.setEditable (false, false, false);
        label.setColour (juce::Label::textColourId, juce::Colours::azure);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    }
}

// The returned button is already a child and already reports to buttonClicked; the caller only has
// to keep it.
std::unique_ptr<juce::TextButton> AboutPanel::makeButton (const juce::String& text)
{
    auto button = std::make_unique<juce::TextButton> ("new button");
    button->setButtonText (text);
    addAndMakeVisible (*button);
    button->addListener (this);
    return button;
}

std::unique_ptr<juce::Label> AboutPanel::makeLabel (float fontHeight, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> ("new label");
    styleLabel (*label, fontHeight, justification);
    addAndMakeVisible (*label);
    return label;
}

AboutPanel::AboutPanel (const juce::String& name, const juce::String& server)
    : applicationName (name),
      serverAddress (server)
{
    // Every child must exist before setSize below, because setSize calls resized, which
    // dereferences each of them.
    closeButton = makeButton (TRANS ("CLOSE"));
    aboutLabel = makeLabel (16.0f, juce::Justification::centred);
    updateButton = makeButton (TRANS ("Update"));
    updateLabel = makeLabel (15.0f, juce::Justification::centredLeft);
    keyTable = std::make_unique<KeyTable>();
    addAndMakeVisible (*keyTable);
    creditsLabel = makeLabel (13.0f, juce::Justification::topLeft);
    creditsLabel->setText (credits(), juce::dontSendNotification);
    setWantsKeyboardFocus (true);

    setSize (400, 400);

    aboutLabel->setText (juce::String ("Tocksley") + " v" + TOCKSLEY_VERSION_STRING + " by Orlavane" + "\n\n",
                         juce::dontSendNotification);
    // Starts with an empty notice and the update button hidden, which stays so unless the check
    // answers true.
    showUpdateNotice (false);

    // The answer arrives later, on the message thread; until then there is no notice.
    updateCheck = std::make_unique<UpdateCheck> (getUpdateFile (serverAddress, applicationName),
                                                 [this] (bool available) { showUpdateNotice (available); });
}

// The update check, declared last, goes first: no answer can reach a half-deleted panel.
AboutPanel::~AboutPanel() = default;

juce::URL AboutPanel::getUpdateFile (const juce::String& server, const juce::String& name)
{
    // The whole string is lower-cased, server part included: the name "Foo" gives the server's
    // address followed by "foo.txt", so the server must end in a slash.
    return juce::URL ((server + name + ".txt").toLowerCase());
}

juce::URL AboutPanel::getWebSite (const juce::String& server)
{
    // Drops one trailing slash only; an address without one is used as it is.
    return juce::URL (server.endsWithChar ('/') ? server.dropLastCharacters (1) : server);
}

void AboutPanel::showUpdateNotice (bool available)
{
    updateAvailable = available;
    updateLabel->setText (available ? TRANS ("Update Available, please download the latest version.") : juce::String(),
                          juce::dontSendNotification);
    updateButton->setVisible (available);
}

void AboutPanel::showKeys (const std::vector<KeyLine>& commands)
{
    auto lines = commands;
    lines.push_back ({ TRANS ("Tab, Shift+Tab"), TRANS ("Next / previous control") });
    lines.push_back ({ TRANS ("Return"), TRANS ("Presses the control in focus, ends typing") });
    lines.push_back ({ TRANS ("Escape"), TRANS ("Closes this panel") });

    keyTable->setRows (std::move (lines));
    // Called because the table's ideal height changes with its rows, and the credits are placed
    // just below the table.
    resized();
}

juce::String AboutPanel::credits()
{
    return TRANS ("Tocksley is free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later).") + "\n"
         + TRANS ("Built on JUCE (GPL-3.0), aubio (GPL-3.0-or-later) and Ableton Link (GPL-2.0-or-later).");
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xe94e4e4e));
    g.setColour (juce::Colours::coral);
    g.drawRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 10.0f, 8.0f);
}

void AboutPanel::resized()
{
    closeButton->setBounds (getWidth() - 80, getHeight() - 38, 64, 24);
    aboutLabel->setBounds (8, 16, getWidth() - 16, 24);
    updateButton->setBounds (getWidth() - 96, 48, 80, 24);
    updateLabel->setBounds (8, 48, getWidth() - 128, 24);

    // The table is capped at the height minus 160; at 400 high it ends at 324 at most, and the
    // credits fill 330 to 356, above the close button at 362.
    keyTable->setBounds (16, 84, getWidth() - 32, juce::jmin (getHeight() - 160, keyTable->getIdealHeight()));
    creditsLabel->setBounds (16, keyTable->getBottom() + 6, getWidth() - 32, getHeight() - 44 - keyTable->getBottom() - 6);
}

void AboutPanel::buttonClicked (juce::Button* button)
{
    // Closing only hides the panel, which stays owned and can be shown again.
    if (button == closeButton.get())
        setVisible (false);
    else if (button == updateButton.get())
        getWebSite (serverAddress).launchInDefaultBrowser();
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false and pass on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;

    setVisible (false);
    return true;
}

void AboutPanel::visibilityChanged()
{
    // Shown, it takes the keys, so that Escape reaches it.
    if (isShowing())
        grabKeyboardFocus();
}
