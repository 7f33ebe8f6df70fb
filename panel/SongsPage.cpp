/*
 * Edits the engine's setlist: the songs, their order, the repeat and play-on switches, and each
 * song's sections through a SectionTable. Every edit goes through `changeSet`, which copies the
 * setlist, changes the copy, hands it back to the engine, then redraws the song list and the
 * chosen song's sections. The song that plays is chosen through `controller.chooseSong`. A
 * DisplayRefresh calls `refresh` every 50 ms while the page is showing, so the list selection,
 * switches and position texts follow songs the engine or the keys choose. The file and name
 * dialogs are reached through the replaceable `requestFile` and `requestName` functions.
 */
#include "SongsPage.h"
#include "PanelWidgets.h"
#include "PresetNameDialog.h"
#include "SongPositionText.h"
#include "engine/KlickTempoMap.h"

using namespace PanelWidgets;

namespace
{
    // Set frame colour, sections frame colour, and the orange used for problem messages and the
    // bar display's outline.
    const juce::Colour setGroupColour { 0xff6495ed }, sectionsGroupColour { 0xff7fff00 }, problemColour { 0xfff7931d };

    // Makes a page text button and also gives it `id` as its component ID.
    std::unique_ptr<juce::TextButton> makePageButton (juce::Component& parent, const juce::String& id, const juce::String& text,
                                                      const juce::String& tooltip)
    {
        return withId (makeButton<juce::TextButton> (parent, id, text, tooltip), id);
    }

    /** Where an index lands when the song at `from` moves to `to`, the others closing up behind it. */
    int indexAfterMove (int index, int from, int to)
    {
        // Used for both moves and deletions. Moving from 1 to 3 gives: index 1 becomes 3, indexes
        // 2 and 3 become 1 and 2, index 0 stays. For a deletion the caller passes the new set size
        // as `to`, so every later song moves down one.
        if (index == from)
            return to;

        if (from < index && index <= to)
            return index - 1;

        if (to <= index && index < from)
            return index + 1;

        return index;
    }
}

// By default files come from an asynchronous FileChooser and names from the "Song Name" dialog;
// both defaults can be replaced through these members.
SongsPage::SongsPage (MetronomeController& c, std::function<void()> startSwitch)
    : controller (c),
      engine (c.getEngine()),
      pressStart (std::move (startSwitch)),
      requestFile ([this] (bool saving, std::function<void (const juce::File&)> done) { launchFileChooser (saving, std::move (done)); }),
      requestName ([] (const juce::String& current) { return PresetNameDialog::ask (TRANS ("Song Name"), current); })
{
    setGroup = withId (makeGroup (*this, TRANS ("Set"), setGroupColour), "setGroup");
    sectionsGroup = withId (makeGroup (*this, TRANS ("Sections"), sectionsGroupColour), "sectionsGroup");

    songList.setComponentID ("songList");
    songList.setRowHeight (24);
    songList.setColour (juce::ListBox::backgroundColourId, background);
    songList.setColour (juce::ListBox::outlineColourId, setGroupColour);
    songList.setOutlineThickness (1);
    songList.setTooltip (TRANS ("The songs in the order they are played; a double click renames one."));
    addAndMakeVisible (songList);

    newSongButton = makePageButton (*this, "newSongButton", TRANS ("New"), TRANS ("Add a song of one section at the end of the set."));
    newSongButton->onClick = [this] { addSong(); };
    renameSongButton = makePageButton (*this, "renameSongButton", TRANS ("Rename"), TRANS ("Give the chosen song another name."));
    renameSongButton->onClick = [this] { renameSong(); };
    copySongButton = makePageButton (*this, "copySongButton", TRANS ("Copy"), TRANS ("Put a copy of the chosen song after it."));
    // The copy goes right after the chosen song, so the selection moves on to it.
    copySongButton->onClick = [this]
    {
        const auto index = getSelectedSong();
        changeSet ([index] (Setlist& set) { set.duplicate (index); });
        selectSong (index + 1);
    };
    deleteSongButton = makePageButton (*this, "deleteSongButton", TRANS ("Delete"), TRANS ("Delete the chosen song from the set."));
    deleteSongButton->onClick = [this]
    {
        const auto index = getSelectedSong();
        // The chosen song is read before the set changes, so its old index can be mapped onto the
        // new order.
        const auto chosen = engine.getSongPosition().song;
        changeSet ([index] (Setlist& set) { set.remove (index); });

        // The song playing keeps playing; the one deleted, if it was that one, gives way to none.
        if (chosen >= 0)
            controller.chooseSong (chosen == index ? -1 : indexAfterMove (chosen, index, engine.getSetlist().size()));

        // The selection stays at the deleted index, or falls back to the new last song. An emptied
        // set gives -1, which clears the selection.
        selectSong (juce::jmin (index, engine.getSetlist().size() - 1));
    };

    // Moves the chosen song one place (by = -1 or 1). A target outside the set, such as the first
    // song going up, does nothing.
    const auto moveSong = [this] (int by)
    {
        const auto index = getSelectedSong();
        const auto to = index + by;

        if (! juce::isPositiveAndBelow (to, engine.getSetlist().size()))
            return;

        const auto chosen = engine.getSongPosition().song;
        // A one-step move is a swap with the neighbour, which `indexAfterMove` maps correctly. For
        // example, moving 2 to 3 while song 3 plays makes the playing song index 2.
        changeSet ([index, by] (Setlist& set) { by < 0 ? set.moveUp (index) : set.moveDown (index); });

        if (chosen >= 0)
            controller.chooseSong (indexAfterMove (chosen, index, to));

        selectSong (to);
    };

    songUpButton = makePageButton (*this, "songUpButton", TRANS ("Up"), TRANS ("Play the chosen song earlier in the set."));
    songUpButton->onClick = [moveSong] { moveSong (-1); };
    songDownButton = makePageButton (*this, "songDownButton", TRANS ("Down"), TRANS ("Play the chosen song later in the set."));
    songDownButton->onClick = [moveSong] { moveSong (1); };
    importButton = makePageButton (*this, "importButton", TRANS ("Import..."), TRANS ("Add a song from a klick tempo map."));
    importButton->onClick = [this] { importMap(); };
    exportButton = makePageButton (*this, "exportButton", TRANS ("Export..."), TRANS ("Write the chosen song as a klick tempo map."));
    exportButton->onClick = [this] { exportMap(); };

    songButton = withId (makeButton<juce::ToggleButton> (*this, "song", TRANS ("SONG"),
                                                         TRANS ("Play the chosen song instead of the first tab's bar (Ctrl+Left, Ctrl+Right: another song).")),
                         "songButton");
    // Switching SONG off chooses no song (-1), so the first tab's bar plays. Switching it on with
    // an empty set is refused and the switch flips back. Otherwise the selected song is chosen, or
    // the first one when none is selected.
    songButton->onClick = [this]
    {
        if (! songButton->getToggleState())
        {
            controller.chooseSong (-1);
        }
        else if (engine.getSetlist().isEmpty())
        {
            songButton->setToggleState (false, juce::dontSendNotification);
            say (TRANS ("There is no song to play yet: New or Import... makes one."), true);
        }
        else
        {
            controller.chooseSong (juce::jmax (0, getSelectedSong()));
        }

        // The switches and texts are updated at once rather than on the next timer tick.
        refresh();
    };

    repeatButton = withId (makeButton<juce::ToggleButton> (*this, "repeat", TRANS ("REPEAT"), TRANS ("Start the song again at its end, on time.")),
                           "repeatButton");
    repeatButton->onClick = [this]
    {
        const auto on = repeatButton->getToggleState();
        // Repeat and play-on are stored in the setlist itself, so they reach the engine through
        // `changeSet` like any other edit.
        changeSet ([on] (Setlist& set) { set.repeat = on; });
    };

    playOnButton = withId (makeButton<juce::ToggleButton> (*this, "playOn", TRANS ("PLAY ON"),
                                                           TRANS ("At a song's end, go on into the next song at the bar line.")),
                           "playOnButton");
    playOnButton->onClick = [this]
    {
        const auto on = playOnButton->getToggleState();
        changeSet ([on] (Setlist& set) { set.playOn = on; });
    };

    sectionTable = withId (addVisible<SectionTable> (*this), "sectionTable");
    // The table's edits are checked and stored by `sectionEdited`; its result decides whether the
    // cell keeps the typed text.
    sectionTable->onEdit = [this] (int row, Song::Section::Field field, const juce::String& text) { return sectionEdited (row, field, text); };

    newSectionButton = makePageButton (*this, "newSectionButton", TRANS ("New"), TRANS ("Add a section after the chosen one."));
    // A new section starts at a constant tempo: the last tempo of the selected section (the end of
    // a ramp), or the engine's BPM in an empty song. It goes right after the selected section; for
    // example, with 3 sections and row 1 selected, it is inserted at 2 and becomes the selection.
    // With no row selected, it takes the first section's tempo and goes to index 0.
    newSectionButton->onClick = [this]
    {
        const auto bpm = (double) engine.getBpm();
        changeSection ([bpm] (std::vector<Song::Section>& sections, int& selected)
        {
            Song::Section section;
            section.tempo = sections.empty() ? Song::Tempo::constant (bpm) : Song::Tempo::constant (sections[(size_t) juce::jmax (0, selected)].tempo.last);
            selected = juce::jlimit (0, (int) sections.size(), selected + 1);
            sections.insert (sections.begin() + selected, section);
        });
    };

    copySectionButton = makePageButton (*this, "copySectionButton", TRANS ("Copy"), TRANS ("Put a copy of the chosen section after it."));
    // Does nothing while no section is selected; otherwise the copy goes after the original and
    // becomes the selection.
    copySectionButton->onClick = [this]
    {
        changeSection ([] (std::vector<Song::Section>& sections, int& selected)
        {
            if (juce::isPositiveAndBelow (selected, (int) sections.size()))
            {
                sections.insert (sections.begin() + selected + 1, sections[(size_t) selected]);
                ++selected;
            }
        });
    };

    removeSectionButton = makePageButton (*this, "removeSectionButton", TRANS ("Remove"), TRANS ("Remove the chosen section."));
    // A song's last section cannot be removed; the check runs before `changeSection`, so the set
    // is left unchanged.
    removeSectionButton->onClick = [this]
    {
        if (const auto index = getSelectedSong(); index >= 0 && engine.getSetlist()[index].sections.size() <= 1)
        {
            say (TRANS ("A song keeps at least one section: Delete removes the whole song."), true);
            return;
        }

        changeSection ([] (std::vector<Song::Section>& sections, int& selected)
        {
            if (juce::isPositiveAndBelow (selected, (int) sections.size()))
            {
                sections.erase (sections.begin() + selected);
                // The selection stays on the same index, which is now the following section, or
                // falls back to the new last one.
                selected = juce::jmin (selected, (int) sections.size() - 1);
            }
        });
    };

    // Swaps the selected section with its neighbour; both positions must lie in the song, and the
    // selection follows the moved section.
    const auto moveSection = [this] (int by)
    {
        changeSection ([by] (std::vector<Song::Section>& sections, int& selected)
        {
            if (juce::isPositiveAndBelow (selected, (int) sections.size()) && juce::isPositiveAndBelow (selected + by, (int) sections.size()))
            {
                std::swap (sections[(size_t) selected], sections[(size_t) (selected + by)]);
                selected += by;
            }
        });
    };

    sectionUpButton = makePageButton (*this, "sectionUpButton", TRANS ("Up"), TRANS ("Play the chosen section earlier."));
    sectionUpButton->onClick = [moveSection] { moveSection (-1); };
    sectionDownButton = makePageButton (*this, "sectionDownButton", TRANS ("Down"), TRANS ("Play the chosen section later."));
    sectionDownButton->onClick = [moveSection] { moveSection (1); };

    lengthLabel = withId (makeLabel (*this, {}, { 15.0f, juce::Font::plain }, juce::Justification::centredLeft), "lengthLabel");
    lengthLabel->setColour (juce::Label::textColourId, juce::Colours::azure);
    messageLabel = withId (makeLabel (*this, {}, { 14.0f, juce::Font::plain }, juce::Justification::topLeft), "messageLabel");
    messageLabel->setMinimumHorizontalScale (0.8f);
    positionLabel = withId (makeLabel (*this, {}, { 15.0f, juce::Font::plain }, juce::Justification::centredLeft), "positionLabel");
    positionLabel->setColour (juce::Label::textColourId, juce::Colours::yellow);
    positionLabel->setMinimumHorizontalScale (0.7f);

    // The large bar number of the song that plays; it is left empty while no song is chosen.
    barLabel = withId (makeLabel (*this, {}, juce::Font ("Consolas", 40.0f, juce::Font::bold), juce::Justification::centred), "barLabel");
    barLabel->setColour (juce::Label::textColourId, juce::Colours::yellow);
    barLabel->setColour (juce::Label::outlineColourId, juce::Colour (0xfff7931d));
    barLabel->setTooltip (TRANS ("The bar of the song playing."));

    startButton = withId (makeButton<juce::ToggleButton> (*this, "start", TRANS ("START"), TRANS ("Start / stop (Space)")), "startButton");
    // The panel's START decides; this switch only shows what the engine does.
    startButton->setClickingTogglesState (false);
    // Clicking does not flip the switch; `pressStart` runs the panel's START, then `refresh` sets
    // the switch to whether the engine runs.
    startButton->onClick = [this] { if (pressStart != nullptr) pressStart(); refresh(); };

    // A click on the page itself does not take the keyboard focus away from the component that has
    // it.
    setMouseClickGrabsKeyboardFocus (false);
    setSize (432, 680);
    refresh();
    // The first song is selected when there is one, so its sections show at once.
    selectSong (engine.getSetlist().isEmpty() ? -1 : 0);
    // Updates every 50 ms, and only while the page is on screen.
    refresher = std::make_unique<DisplayRefresh> (*this, 50, [this] { if (isShowing()) refresh(); });
}

SongsPage::~SongsPage() = default;

//==============================================================================
int SongsPage::getNumRows()
{
    return engine.getSetlist().size();
}

// The right 92 pixels show the song's length in bars and time, and the left 14 pixels hold the
// play sign. The name gets what is left and is shortened with an ellipsis when too long.
void SongsPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& set = engine.getSetlist();

    if (! juce::isPositiveAndBelow (row, set.size()))
        return;

    const auto& song = set[row];
    const auto chosen = engine.getSongPosition().song == row;

    g.fillAll (selected ? juce::Colour (0xff2a4a70) : background);
    g.setFont (juce::Font (15.0f));

    auto area = juce::Rectangle<int> (0, 0, width, height).reduced (6, 0);
    const auto length = juce::String (song.lengthInBars()) + " " + TRANS ("bars") + ", "
                      + SongPositionText::minutesAndSeconds (song.lengthInSeconds (engine.getSongDefaults()));

    g.setColour (juce::Colours::azure.withAlpha (0.8f));
    g.drawText (length, area.removeFromRight (92), juce::Justification::centredRight, false);

    // The song that plays (or waits for START) is marked with a play sign, in the display's yellow.
    g.setColour (chosen ? juce::Colours::yellow : juce::Colours::azure);
    auto mark = area.removeFromLeft (14).toFloat().withSizeKeepingCentre (8.0f, 10.0f);

    if (chosen)
    {
        juce::Path play;
        play.addTriangle (mark.getTopLeft(), mark.getBottomLeft(), { mark.getRight(), mark.getCentreY() });
        g.fillPath (play);
    }

    g.drawText (song.name, area, juce::Justification::centredLeft, true);
}

// A selection change always shows that song's sections. It changes the playing song only while one
// is already chosen, so with SONG off, selecting a song never starts song playback.
void SongsPage::selectedRowsChanged (int)
{
    showSelectedSong();

    // With SONG on, the song chosen in the list is the one that plays.
    if (const auto chosen = engine.getSongPosition().song; chosen >= 0 && getSelectedSong() >= 0 && chosen != getSelectedSong())
        controller.chooseSong (getSelectedSong());
}

void SongsPage::listBoxItemDoubleClicked (int, const juce::MouseEvent&)
{
    renameSong();
}

// `showSelectedSong` is called even when the row does not change, for example when the same index
// stays selected after a deletion, so the section table never shows a song that has gone.
void SongsPage::selectSong (int index)
{
    if (index < 0)
        songList.deselectAllRows();
    else
        songList.selectRow (index);

    showSelectedSong();
}

//==============================================================================
void SongsPage::changeSet (const std::function<void (Setlist&)>& edit)
{
    // The setlist is edited as a copy and handed back whole. `updateContent` is needed because an
    // edit can change the number of songs.
    auto set = engine.getSetlist();
    edit (set);
    engine.setSetlist (set);
    songList.updateContent();
    songList.repaint();
    showSelectedSong();
}

// Refuses, with a message, while no song is selected. `selected` is passed by reference so that
// the edit can move the section selection, which is applied after `changeSet` has rebuilt the
// table; a successful edit clears any earlier message.
void SongsPage::changeSection (const std::function<void (std::vector<Song::Section>&, int&)>& edit)
{
    const auto index = getSelectedSong();

    if (index < 0)
    {
        say (TRANS ("Choose a song first, or make one with New."), true);
        return;
    }

    auto selected = sectionTable->getSelectedRow();
    changeSet ([&] (Setlist& set) { edit (set[index].sections, selected); });
    sectionTable->selectRow (selected);
    say ({}, false);
}

// The text is parsed into a copy of the section. If `setFromText` fails, the set is not touched,
// the reason is shown, and false makes the cell show its old value again.
bool SongsPage::sectionEdited (int row, Song::Section::Field field, const juce::String& text)
{
    const auto index = getSelectedSong();

    if (index < 0 || ! juce::isPositiveAndBelow (row, (int) engine.getSetlist()[index].sections.size()))
        return false;

    auto section = engine.getSetlist()[index].sections[(size_t) row];

    if (const auto result = section.setFromText (field, text); result.failed())
    {
        say (TRANS ("Not taken:") + " " + result.getErrorMessage() + ".", true);
        return false;
    }

    changeSet ([index, row, &section] (Setlist& set) { set[index].sections[(size_t) row] = section; });
    say ({}, false);
    return true;
}

// The new song is named after the set's size, so with 2 songs it is "Song 3". It has one section
// labelled "A" at the engine's current BPM, and it is added at the end and selected.
void SongsPage::addSong()
{
    Song song;
    song.name = TRANS ("Song") + " " + juce::String (engine.getSetlist().size() + 1);

    Song::Section section;
    section.label = "A";
    section.tempo = Song::Tempo::constant ((double) engine.getBpm());
    song.sections.push_back (section);

    changeSet ([&song] (Setlist& set) { set.add (song); });
    selectSong (engine.getSetlist().size() - 1);
}

// An empty optional from `requestName` means the dialog was cancelled, and nothing changes. A name
// the setlist refuses is reported through its error message.
void SongsPage::renameSong()
{
    const auto index = getSelectedSong();

    if (index < 0)
        return;

    if (const auto name = requestName (engine.getSetlist()[index].name))
        changeSet ([&] (Setlist& set)
        {
            if (const auto result = set.rename (index, *name); result.failed())
                say (result.getErrorMessage(), true);
        });
}

// The chooser answers later, so the page is held through a SafePointer and the callback does
// nothing if the page is gone. An empty File means the dialog was cancelled. A map that fails to
// load adds nothing to the set.
void SongsPage::importMap()
{
    juce::Component::SafePointer<SongsPage> page (this);

    requestFile (false, [page] (const juce::File& file)
    {
        if (page == nullptr || file == juce::File())
            return;

        const auto import = KlickTempoMap::load (file);

        if (! import.wasOk())
        {
            page->say (file.getFileName() + ": " + import.result.getErrorMessage() + ". " + TRANS ("Nothing was imported."), true);
            return;
        }

        page->changeSet ([&import] (Setlist& set) { set.add (import.song); });
        page->selectSong (page->engine.getSetlist().size() - 1);
        page->say (TRANS ("Imported") + " " + file.getFileName() + ": " + juce::String ((int) import.song.sections.size()) + " "
                   + TRANS ("sections."), false);
    });
}

// The song index is taken now and checked again when the chooser answers, because the set may have
// shrunk meanwhile.
void SongsPage::exportMap()
{
    const auto index = getSelectedSong();

    if (index < 0)
    {
        say (TRANS ("Choose the song to export first."), true);
        return;
    }

    juce::Component::SafePointer<SongsPage> page (this);

    requestFile (true, [page, index] (const juce::File& file)
    {
        if (page == nullptr || file == juce::File() || index >= page->engine.getSetlist().size())
            return;

        const auto& song = page->engine.getSetlist()[index];

        if (const auto result = KlickTempoMap::save (song, page->engine.getSongDefaults(), file); result.failed())
            page->say (TRANS ("Cannot write") + " " + file.getFullPathName() + ": " + result.getErrorMessage(), true);
        else
            page->say (TRANS ("Exported to") + " " + file.getFullPathName(), false);
    });
}

// An empty message clears the line; problems are shown in orange, everything else in azure.
void SongsPage::say (const juce::String& message, bool isProblem)
{
    messageLabel->setColour (juce::Label::textColourId, isProblem ? problemColour : juce::Colours::azure);
    messageLabel->setText (message, juce::dontSendNotification);
}

//==============================================================================
void SongsPage::refresh()
{
    const auto& set = engine.getSetlist();
    const auto position = engine.getSongPosition();

    // The engine moves on to the next song at a song's end, and the keys choose songs too.
    if (position.song != shownChosenSong)
    {
        shownChosenSong = position.song;

        if (position.song >= 0 && position.song != getSelectedSong())
            selectSong (position.song);

        songList.repaint();
    }

    songButton->setToggleState (position.song >= 0, juce::dontSendNotification);
    repeatButton->setToggleState (set.repeat, juce::dontSendNotification);
    playOnButton->setToggleState (set.playOn, juce::dontSendNotification);

    const auto where = SongPositionText::where (set, position);
    positionLabel->setText (where.isEmpty() ? TRANS ("No song chosen: the first tab's bar plays.")
                                            : where + "   " + SongPositionText::next (set, position),
                            juce::dontSendNotification);
    // The bar number is shown counted from one.
    barLabel->setText (position.song >= 0 ? juce::String (position.barInSong + 1) : juce::String(), juce::dontSendNotification);
    startButton->setToggleState (engine.isRunning(), juce::dontSendNotification);
}

// With no valid selection the table is emptied, and the length line explains how to make a song
// only when the set is empty.
void SongsPage::showSelectedSong()
{
    const auto index = getSelectedSong();
    const auto& set = engine.getSetlist();

    if (! juce::isPositiveAndBelow (index, set.size()))
    {
        sectionTable->showSections ({});
        lengthLabel->setText (set.isEmpty() ? TRANS ("No songs yet: New makes one, Import... reads a klick tempo map.") : juce::String(),
                              juce::dontSendNotification);
        return;
    }

    const auto& song = set[index];
    sectionTable->showSections (song.sections);
    lengthLabel->setText (song.name + ": " + juce::String ((int) song.sections.size()) + " " + TRANS ("sections") + ", "
                              + juce::String (song.lengthInBars()) + " " + TRANS ("bars") + ", "
                              + SongPositionText::minutesAndSeconds (song.lengthInSeconds (engine.getSongDefaults())),
                          juce::dontSendNotification);
}

// The chooser is kept in a member so that it outlives this call while it runs asynchronously.
// `canSelectFiles` is added in both modes. Its result, an empty File when cancelled, goes to
// `done`.
void SongsPage::launchFileChooser (bool saving, std::function<void (const juce::File&)> done)
{
    fileChooser = std::make_unique<juce::FileChooser> (saving ? TRANS ("Export the song as a klick tempo map")
                                                              : TRANS ("Import a klick tempo map"),
                                                       juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.txt;*.map;*");

    const auto flags = saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                              : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    fileChooser->launchAsync (flags | juce::FileBrowserComponent::canSelectFiles,
                              [done = std::move (done)] (const juce::FileChooser& chooser) { done (chooser.getResult()); });
}

//==============================================================================
void SongsPage::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

// A fixed layout for the 432 by 680 page. The eight set buttons stack 25 pixels apart from y 30,
// the last starting at 205. The five section buttons sit 80 pixels apart from x 20, the last
// ending at 414.
void SongsPage::resized()
{
    setGroup->setBounds (8, 8, 416, 240);
    songList.setBounds (20, 30, 300, 170);

    const std::initializer_list<juce::Component*> setButtons { newSongButton.get(), renameSongButton.get(), copySongButton.get(),
                                                               deleteSongButton.get(), songUpButton.get(), songDownButton.get(),
                                                               importButton.get(), exportButton.get() };
    auto y = 30;
    for (auto* button : setButtons)
    {
        button->setBounds (328, y, 84, 22);
        y += 25;
    }

    songButton->setBounds (20, 208, 88, 30);
    repeatButton->setBounds (114, 208, 100, 30);
    playOnButton->setBounds (220, 208, 100, 30);

    sectionsGroup->setBounds (8, 256, 416, 296);
    sectionTable->setBounds (20, 278, 392, 200);

    auto x = 20;
    for (auto* button : { newSectionButton.get(), copySectionButton.get(), removeSectionButton.get(), sectionUpButton.get(),
                          sectionDownButton.get() })
    {
        button->setBounds (x, 484, 74, 24);
        x += 80;
    }

    messageLabel->setBounds (20, 512, 392, 36);
    lengthLabel->setBounds (16, 556, 400, 20);
    positionLabel->setBounds (16, 576, 400, 20);
    barLabel->setBounds (16, 600, 112, 72);
    startButton->setBounds (144, 600, 264, 72);
}
