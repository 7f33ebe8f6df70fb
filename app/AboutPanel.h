#pragma once

#include "KeyTable.h"
#include "UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The about overlay of the control panel: names the product, its version and
    its maker, and tells when the maker's server offers a newer version, with a
    button that opens the maker's web site; lists every key in two columns on an
    opaque backing, and credits the libraries it is built on with their licences.
    Hidden until the panel's ABOUT button shows it; its CLOSE button or Escape
    hides it again.
*/
class AboutPanel : public juce::Component,
                   public juce::Button::Listener
{
public:
    /** serverAddress is the maker's web server, ending in a slash: the update file
        is the lower-case application name with ".txt" below it. */
    explicit AboutPanel (const juce::String& applicationName,
                         const juce::String& serverAddress = TOCKSLEY_UPDATE_SERVER);
    ~AboutPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    /** True once the update check has found a newer version. */
    bool isUpdateAvailable() const noexcept     { return updateAvailable; }

    /** The file the update check asks for. */
    static juce::URL getUpdateFile (const juce::String& serverAddress, const juce::String& applicationName);

    /** The maker's web site: the server's address without its trailing slash. */
    static juce::URL getWebSite (const juce::String& serverAddress);

    juce::TextButton& getCloseButton() noexcept     { return *closeButton; }
    juce::TextButton& getUpdateButton() noexcept    { return *updateButton; }
    juce::Label& getAboutLabel() noexcept           { return *aboutLabel; }
    juce::Label& getUpdateLabel() noexcept          { return *updateLabel; }
    KeyTable& getKeyTable() noexcept                { return *keyTable; }
    juce::Label& getCreditsLabel() noexcept         { return *creditsLabel; }

    using KeyLine = KeyTable::Row;

    /** Lists the keys below the notices, one line each: the keys in the left column,
        what they do in the right, after them the keys of the window itself (Tab,
        Return, Escape). */
    void showKeys (const std::vector<KeyLine>& commands);

    /** The program's licence and those of the libraries it is built on. */
    static juce::String credits();

private:
    std::unique_ptr<juce::TextButton> makeButton (const juce::String& text);
    std::unique_ptr<juce::Label> makeLabel (float fontHeight, juce::Justification);
    void showUpdateNotice (bool available);

    juce::String applicationName;
    juce::String serverAddress;

    std::unique_ptr<juce::TextButton> closeButton;
    std::unique_ptr<juce::Label> aboutLabel;
    std::unique_ptr<juce::TextButton> updateButton;
    std::unique_ptr<juce::Label> updateLabel;
    std::unique_ptr<KeyTable> keyTable;
    std::unique_ptr<juce::Label> creditsLabel;

    bool updateAvailable = false;
    std::unique_ptr<UpdateCheck> updateCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
