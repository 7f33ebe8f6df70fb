#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The dialog in which a musician picks a sound file: the folder used last (else
    the home folder), the sound files in it or, as a choice, all files, a button that
    plays the file selected before it is chosen, and legible colours of its own
    whatever the window's look.
*/
class SoundFileChooser : public juce::Component
{
public:
    /** Plays a file once; gives the reason when it cannot. */
    using Audition = std::function<juce::Result (const juce::File&)>;

    SoundFileChooser (const juce::File& startFolder, Audition audition, std::function<void (const juce::File&)> chosen);
    ~SoundFileChooser() override;

    /** Opens the dialog over the component; `chosen` receives the file, or nothing when cancelled. */
    static void launch (juce::Component& over, const juce::String& title, const juce::File& startFolder, Audition audition,
                        std::function<void (const juce::File&)> chosen);

    /** The folder a chooser opens in: the one asked for if it exists, else the home folder. */
    static juce::File folderToOpen (const juce::File& wanted);

    void resized() override;
    void paint (juce::Graphics&) override;

    juce::FileBrowserComponent& getBrowser() noexcept   { return *browser; }
    juce::ComboBox& getFilterChoice() noexcept          { return filterChoice; }
    juce::Button& getListenButton() noexcept            { return listenButton; }
    juce::Button& getChooseButton() noexcept            { return chooseButton; }
    juce::Label& getProblem() noexcept                  { return problem; }

private:
    void choose();
    void close();

    juce::LookAndFeel_V4 legible { juce::LookAndFeel_V4::getLightColourScheme() };
    juce::WildcardFileFilter soundFiles { "*.wav;*.wave;*.flac;*.ogg;*.oga", "*", TRANS ("Sound files") };
    juce::WildcardFileFilter allFiles { "*", "*", TRANS ("All files") };
    std::unique_ptr<juce::FileBrowserComponent> browser;
    juce::ComboBox filterChoice;
    juce::TextButton listenButton { TRANS ("Listen") }, chooseButton { TRANS ("Choose") }, cancelButton { TRANS ("Cancel") };
    juce::Label problem;
    Audition hear;
    std::function<void (const juce::File&)> onChosen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundFileChooser)
};
