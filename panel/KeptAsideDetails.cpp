/*
 * Builds a call-out body naming a kept-aside file: a bold heading joining what happened with the
 * file name, the folder's full path in a wrapped read-only box, and two buttons. Copy hands the
 * file's full path, not only its folder, to copyText; Open reveals the file itself.
 */
#include "KeptAsideDetails.h"

KeptAsideDetails::KeptAsideDetails (const juce::String& whatHappened, const juce::File& keptAside)
    : file (keptAside)
{
    heading.setText (whatHappened + ": " + keptAside.getFileName(), juce::dontSendNotification);
    heading.setFont ({ 15.0f, juce::Font::bold });
    folderCaption.setText (TRANS ("In the folder:"), juce::dontSendNotification);

    // Read-only but selectable, and wrapped rather than cut: the whole path can be read and copied.
    folderText.setMultiLine (true, true);
    folderText.setReadOnly (true);
    folderText.setCaretVisible (false);
    folderText.setScrollbarsShown (false);
    folderText.setText (keptAside.getParentDirectory().getFullPathName(), false);

    // copyText is looked up at click time, so a replacement assigned after construction is the one
    // used.
    copyButton.onClick = [this] { copyText (file.getFullPathName()); };
    openButton.onClick = [this] { file.revealToUser(); };

    for (auto* child : std::initializer_list<juce::Component*> { &heading, &folderCaption, &folderText, &copyButton, &openButton })
        addAndMakeVisible (child);

    setSize (380, 176);
}

void KeptAsideDetails::resized()
{
    auto area = getLocalBounds().reduced (8);
    heading.setBounds (area.removeFromTop (24));
    folderCaption.setBounds (area.removeFromTop (20));
    // The button row is cut from the bottom before the path box takes what remains, so the box
    // grows with the height while the buttons keep 28 pixels, split in halves.
    auto buttons = area.removeFromBottom (28);
    folderText.setBounds (area.reduced (0, 4));
    copyButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2).reduced (4, 0));
    openButton.setBounds (buttons.reduced (4, 0));
}
