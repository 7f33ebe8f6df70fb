#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Where an unreadable preset file was kept, in a form a musician can use: the
    file's name, its folder written out whole, a button that copies the full path
    and one that opens the folder. Shown in a call-out from the preset frame's notice.
*/
class KeptAsideDetails : public juce::Component
{
public:
    KeptAsideDetails (const juce::String& whatHappened, const juce::File& keptAside);

    void resized() override;

    /** Where "Copy full path" puts the path: the system's clipboard. */
    std::function<void (const juce::String&)> copyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };

    juce::TextEditor& getFolderText() noexcept      { return folderText; }
    juce::Button& getCopyButton() noexcept          { return copyButton; }

private:
    juce::File file;
    juce::Label heading, folderCaption;
    juce::TextEditor folderText;
    juce::TextButton copyButton { TRANS ("Copy full path") }, openButton { TRANS ("Open folder") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeptAsideDetails)
};
