#include "panel/SoundFileChooser.h"

#include <gtest/gtest.h>

// The dialog in which a sound file is picked: where it opens, what it lists, that it
// can be read, and that a file is heard before it is chosen.

namespace
{
    double luminance (juce::Colour c)
    {
        const auto linear = [] (float v) { return v <= 0.03928f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }
}

TEST (SoundFileChooser, OpensInAFolderThatExistsListsSoundsOrAllFilesAndIsLegible)
{
    const auto dir = juce::File::createTempFile ("sounds");
    ASSERT_TRUE (dir.createDirectory());

    EXPECT_EQ (SoundFileChooser::folderToOpen (dir), dir);
    EXPECT_EQ (SoundFileChooser::folderToOpen (dir.getChildFile ("gone")), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (SoundFileChooser::folderToOpen ({}), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    std::vector<juce::File> heard;
    bool chosen = false;
    SoundFileChooser chooser (dir, [&heard] (const juce::File& f) { heard.push_back (f); return juce::Result::ok(); },
                              [&chosen] (const juce::File&) { chosen = true; });

    EXPECT_EQ (chooser.getBrowser().getRoot(), dir);
    ASSERT_EQ (chooser.getFilterChoice().getNumItems(), 2);
    EXPECT_EQ (chooser.getFilterChoice().getItemText (1), "All files");

    // Dark text on a light ground, in the list and in the path box: at least the 4.5:1 of legible text.
    const auto ground = chooser.findColour (juce::ListBox::backgroundColourId);
    EXPECT_GE (contrast (chooser.findColour (juce::DirectoryContentsDisplayComponent::textColourId), ground), 4.5);
    EXPECT_GE (contrast (chooser.findColour (juce::FileBrowserComponent::currentPathBoxTextColourId),
                         chooser.findColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId)), 4.5);
    EXPECT_GE (contrast (chooser.findColour (juce::Label::textColourId), chooser.findColour (juce::ResizableWindow::backgroundColourId)), 4.5);

    // Nothing selected: nothing heard, nothing chosen, and said.
    chooser.getListenButton().triggerClick();
    chooser.getChooseButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (heard.empty());
    EXPECT_FALSE (chosen);
    EXPECT_TRUE (chooser.getProblem().getText().isNotEmpty());

    dir.deleteRecursively();
}
