#pragma once

#include "DisplayRefresh.h"
#include "SectionTable.h"
#include "engine/MetronomeController.h"

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The fourth tab: the set and its songs. Above, the songs in the order they
    are played, with their lengths, and what to do with them (new, rename, copy,
    delete, move, import and export klick tempo maps); SONG plays the song
    chosen in the list instead of the first tab's bar, REPEAT starts it again at
    its end, PLAY ON goes on into the next. Below, the chosen song's sections, a
    row each, every field typed into in place; a value out of range is refused
    there, in words. At the bottom, where the song stands and START.

    Every change goes to the engine at once, which stores it.
*/
class SongsPage : public juce::Component,
                  private juce::ListBoxModel
{
public:
    /** Asks for a klick map to read (saving false) or a file to write one to (saving
        true), then calls back with it; with no file if cancelled. */
    using FileRequester = std::function<void (bool saving, std::function<void (const juce::File&)>)>;

    /** Asks for a name, given the one it has; nothing if cancelled. */
    using NameRequester = std::function<std::optional<juce::String> (const juce::String& current)>;

    SongsPage (MetronomeController& controller, std::function<void()> pressStart);
    ~SongsPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the engine's set, the song chosen and where it stands. */
    void refresh();

    /** The song whose sections are shown: the one selected in the list; -1 for none. */
    int getSelectedSong() const                 { return songList.getSelectedRow(); }
    void selectSong (int index);

    /** Replaces the file chooser and the name dialog (for tests). */
    void setFileRequester (FileRequester requester)     { requestFile = std::move (requester); }
    void setNameRequester (NameRequester requester)     { requestName = std::move (requester); }

    SectionTable& getSectionTable() noexcept            { return *sectionTable; }

    /** What the page last said: a refusal, an import that failed, where a map went. */
    juce::String getMessage() const                     { return messageLabel->getText(); }

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    /** Changes the set as the function says and hands it to the engine, which stores it. */
    void changeSet (const std::function<void (Setlist&)>& edit);
    void changeSection (const std::function<void (std::vector<Song::Section>&, int& selected)>& edit);
    bool sectionEdited (int row, Song::Section::Field, const juce::String& text);

    void addSong();
    void renameSong();
    void importMap();
    void exportMap();
    void say (const juce::String& message, bool isProblem);
    void showSelectedSong();
    void launchFileChooser (bool saving, std::function<void (const juce::File&)> done);

    MetronomeController& controller;
    MetronomeProcessor& engine;
    std::function<void()> pressStart;
    FileRequester requestFile;
    NameRequester requestName;
    std::unique_ptr<juce::FileChooser> fileChooser;
    int shownChosenSong = -2;

    std::unique_ptr<juce::GroupComponent> setGroup, sectionsGroup;
    juce::ListBox songList { "songs", this };
    std::unique_ptr<juce::TextButton> newSongButton, renameSongButton, copySongButton, deleteSongButton,
                                      songUpButton, songDownButton, importButton, exportButton;
    std::unique_ptr<juce::ToggleButton> songButton, repeatButton, playOnButton;
    std::unique_ptr<SectionTable> sectionTable;
    std::unique_ptr<juce::TextButton> newSectionButton, copySectionButton, removeSectionButton, sectionUpButton, sectionDownButton;
    std::unique_ptr<juce::Label> lengthLabel, messageLabel, positionLabel, barLabel;
    std::unique_ptr<juce::ToggleButton> startButton;
    std::unique_ptr<DisplayRefresh> refresher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongsPage)
};
