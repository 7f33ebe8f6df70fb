/*
 * Builds the sound-file dialog: a browser that lists sound files or all files, a Listen button
 * that passes the selected file to the audition callback and shows any refusal in red, and Choose
 * and Cancel. launch wraps a new chooser in an asynchronous dialog window that owns it. Choose and
 * Cancel both close that window by ending its modal state. Only Choose, and only with an existing
 * file selected, calls the chosen callback.
 */
#include "SoundFileChooser.h"

namespace
{
    // These are the filter combo's item IDs. A ComboBox treats ID 0 as no selection, so both IDs
    // start at 1.
    constexpr int soundFilesId = 1, allFilesId = 2;
}

SoundFileChooser::SoundFileChooser (const juce::File& startFolder, Audition audition, std::function<void (const juce::File&)> chosen)
    : hear (std::move (audition)),
      onChosen (std::move (chosen))
{
    // The dialog draws with its own light scheme whatever the window's look. The destructor unsets
    // it again.
    setLookAndFeel (&legible);

    // The filename box is read-only, so a file is picked only by selecting it in the list. The
    // browser keeps a pointer to the filter it is given. Both filters are members declared before
    // the browser, so they outlive it.
    browser = std::make_unique<juce::FileBrowserComponent> (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                                                | juce::FileBrowserComponent::filenameBoxIsReadOnly,
                                                            folderToOpen (startFolder), &soundFiles, nullptr);
    addAndMakeVisible (*browser);

    filterChoice.addItem (TRANS ("Sound files (wav, flac, ogg)"), soundFilesId);
    filterChoice.addItem (TRANS ("All files"), allFilesId);
    filterChoice.setSelectedId (soundFilesId, juce::dontSendNotification);
    // Switches the browser between the two member filters. Any ID other than allFilesId, 0
    // included, falls back to sound files.
    filterChoice.onChange = [this] { browser->setFileFilter (filterChoice.getSelectedId() == allFilesId ? &allFiles : &soundFiles); };
    addAndMakeVisible (filterChoice);

    listenButton.setTooltip (TRANS ("Hear the file selected"));
    listenButton.onClick = [this]
    {
        const auto file = browser->getSelectedFile (0);
        // A folder or a missing file gets the refusal without the audition being called.
        const auto result = file.existsAsFile() ? hear (file) : juce::Result::fail (TRANS ("select a file first"));
        // A successful audition clears the label. A failure names the file before the reason.
        problem.setText (result.wasOk() ? juce::String() : file.getFileName() + ": " + result.getErrorMessage(), juce::dontSendNotification);
    };

    chooseButton.onClick = [this] { choose(); };
    cancelButton.onClick = [this] { close(); };

    problem.setColour (juce::Label::textColourId, juce::Colours::darkred);
    problem.setMinimumHorizontalScale (0.8f);

    for (auto* child : std::initializer_list<juce::Component*> { &listenButton, &chooseButton, &cancelButton, &problem })
        addAndMakeVisible (child);

    setSize (600, 460);
}

SoundFileChooser::~SoundFileChooser()
{
    setLookAndFeel (nullptr);
}

juce::File SoundFileChooser::folderToOpen (const juce::File& wanted)
{
    return wanted.isDirectory() ? wanted : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void SoundFileChooser::launch (juce::Component& over, const juce::String& title, const juce::File& startFolder, Audition audition,
                               std::function<void (const juce::File&)> chosen)
{
    juce::DialogWindow::LaunchOptions options;
    // The window owns the new chooser. launchAsync returns at once, so a file arrives only through
    // the chosen callback.
    options.content.setOwned (new SoundFileChooser (startFolder, std::move (audition), std::move (chosen)));
    options.dialogTitle = title;
    options.dialogBackgroundColour = juce::Colours::white;
    options.componentToCentreAround = &over;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;
    options.launchAsync();
}

void SoundFileChooser::choose()
{
    const auto file = browser->getSelectedFile (0);

    // A folder, or no selection, is refused in the problem label and the dialog stays open.
    if (! file.existsAsFile())
    {
        problem.setText (TRANS ("Select a file first."), juce::dontSendNotification);
        return;
    }

    // The callback is moved into a local before the window closes, so calling it does not rely on
    // this component. A second choose finds onChosen empty, and the invocation below skips an
    // empty function.
    auto done = std::move (onChosen);
    close();
    juce::NullCheckedInvocation::invoke (done, file);
}

void SoundFileChooser::close()
{
    // Does nothing when the chooser sits in no DialogWindow, as when it is built directly rather
    // than through launch.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void SoundFileChooser::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void SoundFileChooser::resized()
{
    // Rows are laid out from the bottom up inside an 8-pixel margin: 28 for the buttons, a gap of
    // 4, 22 for the problem label, 26 for the filter row, another 4, and the rest for the browser.
    // At 600 by 460 the browser gets 584 by 360.
    auto area = getLocalBounds().reduced (8);
    auto buttons = area.removeFromBottom (28);
    area.removeFromBottom (4);
    problem.setBounds (area.removeFromBottom (22));
    auto filterRow = area.removeFromBottom (26);
    area.removeFromBottom (4);
    browser->setBounds (area);

    // The filter combo takes the right 240 pixels of its row. Cancel is at the far right, Choose 6
    // pixels to its left, and Listen at the left end.
    filterChoice.setBounds (filterRow.removeFromRight (240));
    cancelButton.setBounds (buttons.removeFromRight (90));
    buttons.removeFromRight (6);
    chooseButton.setBounds (buttons.removeFromRight (90));
    listenButton.setBounds (buttons.removeFromLeft (90));
}
