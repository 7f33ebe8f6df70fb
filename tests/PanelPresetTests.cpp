/*
 * Tests the panel's preset frame on a real engine: the list built from the engine's preset tree,
 * the add, delete, rename, save-into and undo commands, how hand-edited or damaged preset files
 * are shown, and what gets written back. The fixtures fill the engine's presets or write a file
 * before the panel exists, since the panel takes its list and selection at construction. The name
 * dialog is replaced by a requester that records each question and returns a scripted answer.
 * After each action, dispatchMessages runs the message loop briefly so posted work is done before
 * the checks.
 */
#include "engine/MetronomeProcessor.h"
#include "panel/MetronomeComponent.h"
#include "panel/PresetNameDialog.h"
#include "PanelControls.h"

#include <gtest/gtest.h>

// The preset frame of the panel on a real engine; the name dialog answered by the test.

namespace
{
    constexpr const char* presetComboIndex = "presetCombo", * addButtonIndex = "addPresetButton", * deleteButtonIndex = "deletePresetButton";

    // Builds a minimal preset node holding only a name and a tempo.
    juce::ValueTree preset (const juce::String& name, float bpm)
    {
        juce::ValueTree p ("preset");
        p.setProperty ("name", name, nullptr);
        p.setProperty ("bpm", bpm, nullptr);
        return p;
    }

    // Runs the message loop for 30 ms so that messages posted by clicks and list changes are
    // handled before the test goes on.
    void dispatchMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    struct PresetPanel
    {
        // Presets are appended and the zero-based active index set before the panel is made, so
        // its start-up sees them. Active 2 selects the third item, whose ID is 3.
        explicit PresetPanel (std::initializer_list<std::pair<const char*, float>> stored, int active)
        {
            for (const auto& [name, bpm] : stored)
                engine.presets.appendChild (preset (name, bpm), nullptr);
            engine.presets.setProperty ("active", active, nullptr);

            panel = std::make_unique<MetronomeComponent> (engine);
            // The requester records the title and starting name, then returns whatever answer
            // holds at the time of the call, so a test can change the answer between actions.
            // std::nullopt acts as a cancelled dialog.
            panel->setPresetNameRequester ([this] (const juce::String& title, const juce::String& initialName)
            {
                asked.add (title + ": " + initialName);
                return answer;
            });
            dispatchMessages();
        }

        juce::ComboBox& list()     { return PanelControls::find<juce::ComboBox> (*panel, presetComboIndex); }

        // Collects the names in list order, so the expectations compare the whole list at once.
        juce::StringArray items()
        {
            juce::StringArray names;
            for (int i = 0; i < list().getNumItems(); ++i)
                names.add (list().getItemText (i));
            return names;
        }

        void press (const char* button)
        {
            PanelControls::click (PanelControls::find<juce::Button> (*panel, button));
            dispatchMessages();
        }

        // Declared before panel, so the panel is destroyed first and the engine it was built on
        // outlives it.
        MetronomeProcessor engine { juce::File() };
        std::unique_ptr<MetronomeComponent> panel;
        std::optional<juce::String> answer;
        juce::StringArray asked;    // each dialog's title and the name it started with
    };
}

TEST (PanelPresets, StartUpSelectsAndAppliesTheCurrentPreset)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 }, { "C", 133 } }, 2);

    EXPECT_EQ (p.items(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (p.list().getSelectedId(), 3);
    EXPECT_EQ (p.engine.getBpm(), 133.0f);
}

TEST (PanelPresets, AddingListsTheNewPresetFirstAndMakesItCurrent)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 }, { "C", 133 } }, 2);
    // The tempo is set after start-up, so the new preset captures 77 rather than the chosen
    // preset's 133.
    p.engine.setParameter (MetronomeProcessor::bpmParameter, 77.0f);

    p.answer = "X";
    p.press (addButtonIndex);

    // The new preset goes to the front, as ID 1 and program 0, and the tempo that plays is
    // unchanged.
    EXPECT_EQ (p.items(), juce::StringArray ({ "X", "A", "B", "C" }));
    EXPECT_EQ (p.list().getSelectedId(), 1);
    EXPECT_EQ (p.engine.getCurrentProgram(), 0);
    EXPECT_EQ (p.engine.getBpm(), 77.0f);

    // Duplicate names are both listed.
    p.press (addButtonIndex);
    EXPECT_EQ (p.items(), juce::StringArray ({ "X", "X", "A", "B", "C" }));
}

TEST (PanelPresets, CancelAndBlankNamesStoreNothing)
{
    PresetPanel p ({ { "A", 90 } }, 0);

    p.answer = std::nullopt;
    p.press (addButtonIndex);
    // A cancelled dialog adds nothing, and the engine keeps its one preset.
    EXPECT_EQ (p.engine.getNumPrograms(), 1);

    // nameFromResult takes the dialog's result code and the typed text. Result 0, or text that is
    // empty once trimmed, yields nothing. An accepted name is kept as typed, spaces included.
    EXPECT_EQ (PresetNameDialog::nameFromResult (1, "   "), std::nullopt);
    EXPECT_EQ (PresetNameDialog::nameFromResult (1, ""), std::nullopt);
    EXPECT_EQ (PresetNameDialog::nameFromResult (0, "Named"), std::nullopt);
    EXPECT_EQ (PresetNameDialog::nameFromResult (1, " Swing "), juce::String (" Swing "));
}

TEST (PanelPresets, DeletingTheSelectedPreset)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 }, { "C", 133 } }, 1);
    // Active index 1 makes B, at 100 BPM, the preset that plays.
    ASSERT_EQ (p.engine.getBpm(), 100.0f);

    // The preset that followed moves into the deleted one's place and is applied.
    p.press (deleteButtonIndex);
    EXPECT_EQ (p.items(), juce::StringArray ({ "A", "C" }));
    EXPECT_EQ (p.list().getSelectedId(), 2);
    EXPECT_EQ (p.engine.getBpm(), 133.0f);

    // Deleting the last of the list leaves nothing selected ...
    p.press (deleteButtonIndex);
    EXPECT_EQ (p.items(), juce::StringArray ({ "A" }));
    // C was last, so nothing follows it: the selected ID drops to 0 while the engine's current
    // program reads 0.
    EXPECT_EQ (p.list().getSelectedId(), 0);
    EXPECT_EQ (p.engine.getCurrentProgram(), 0);

    // ... and the next rebuild selects the first again.
    p.press (deleteButtonIndex);
    // With nothing selected, the delete removes no preset. A is then selected and its 90 BPM
    // applied.
    EXPECT_EQ (p.items(), juce::StringArray ({ "A" }));
    EXPECT_EQ (p.list().getSelectedId(), 1);
    EXPECT_EQ (p.engine.getBpm(), 90.0f);
}

namespace
{
    /** Runs the command of the preset selector's menu whose text starts so; false when it is not there or not enabled. */
    bool runMenuItem (PresetSection& section, const juce::String& start)
    {
        // The menu is built fresh on each call so it reflects the current presets. Items are
        // matched on the fixed start of their text.
        const auto menu = section.makePresetMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (auto& item = it.getItem(); item.text.startsWith (start) && item.isEnabled && item.action != nullptr)
            {
                // The item's action runs directly, and its posted work is then handled, as
                // choosing it from the open menu would do.
                item.action();
                dispatchMessages();
                return true;
            }

        return false;
    }
}

TEST (PanelPresets, SavingIntoTheChosenPresetKeepsItsNamePlaceAndWhatElseItHolds)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 }, { "C", 133 } }, 1);
    // presetAt gives a juce::ValueTree that shares the stored node, so the properties set on
    // chosen change the stored preset B.
    auto chosen = p.engine.presetAt (1);
    chosen.setProperty ("fromANewerTocksley", "kept", nullptr);
    chosen.appendChild (juce::ValueTree ("extra"), nullptr);
    chosen.setProperty ("swing", 66.7, nullptr);    // practice settings the live ones no longer have go

    p.engine.setParameter (MetronomeProcessor::bpmParameter, 117.0f);
    // The practice settings are read, changed and written back whole. countInBars 2 is later saved
    // as the preset's countIn.
    auto practice = p.engine.getPracticeSettings();
    practice.countInBars = 2;
    p.engine.setPracticeSettings (practice);

    // The item is matched by its start: the fixed words, the escaped UTF-8 bytes and then the
    // preset's name, B.
    ASSERT_TRUE (runMenuItem (p.panel->getPresets(), juce::String ("Save settings into ") + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + "B"));

    EXPECT_EQ (p.items(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_EQ (p.engine.presetAt (1).getProperty ("name").toString(), "B");
    // Only B changes. Its name and position stay, bpm and countIn take the live values, and A
    // keeps its 90.
    EXPECT_EQ ((double) p.engine.presetAt (1).getProperty ("bpm"), 117.0);
    EXPECT_EQ ((int) p.engine.presetAt (1).getProperty ("countIn"), 2);
    EXPECT_FALSE (p.engine.presetAt (1).hasProperty ("swing"));
    EXPECT_EQ (p.engine.presetAt (1).getProperty ("fromANewerTocksley").toString(), "kept");
    EXPECT_TRUE (p.engine.presetAt (1).getChildWithName ("extra").isValid());
    EXPECT_EQ ((double) p.engine.presetAt (0).getProperty ("bpm"), 90.0);

    // Chosen again later, it plays what was saved.
    p.list().setSelectedId (1, juce::sendNotificationSync);
    p.list().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getBpm(), 117.0f);
    EXPECT_EQ (p.engine.getPracticeSettings().countInBars, 2);
}

TEST (PanelPresets, RenamingChangesOnlyTheName)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 } }, 1);
    p.engine.setParameter (MetronomeProcessor::bpmParameter, 150.0f);   // changed since B was chosen

    p.answer = std::nullopt;
    // The first attempt is cancelled. The dialog is asked once, titled with the preset's current
    // name, and nothing changes.
    ASSERT_TRUE (runMenuItem (p.panel->getPresets(), "Rename "));
    EXPECT_EQ (p.asked, juce::StringArray ({ "Rename Preset: B" }));
    EXPECT_EQ (p.items(), juce::StringArray ({ "A", "B" }));

    p.answer = "Ballad";
    // The second rename is called directly, skipping the menu. The answer Ballad replaces the name
    // and nothing else.
    p.panel->getPresets().renameChosenPreset();
    dispatchMessages();
    EXPECT_EQ (p.items(), juce::StringArray ({ "A", "Ballad" }));
    EXPECT_EQ (p.list().getText(), "Ballad");
    EXPECT_EQ (p.engine.getProgramName (1), "Ballad");
    EXPECT_EQ ((double) p.engine.presetAt (1).getProperty ("bpm"), 100.0);
    EXPECT_EQ (p.engine.getBpm(), 150.0f);    // what plays is left alone
}

TEST (PanelPresets, TheLastDeletionCanBeUndone)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 }, { "C", 133 } }, 1);
    // Before any deletion the undo item is absent or disabled, so runMenuItem returns false.
    EXPECT_FALSE (runMenuItem (p.panel->getPresets(), "Undo delete"));

    p.press (deleteButtonIndex);
    ASSERT_EQ (p.items(), juce::StringArray ({ "A", "C" }));

    ASSERT_TRUE (runMenuItem (p.panel->getPresets(), "Undo delete of "));
    EXPECT_EQ (p.items(), juce::StringArray ({ "A", "B", "C" }));
    // Undo puts B back at its old position, ID 2, selects it and applies its 100 BPM.
    EXPECT_EQ (p.list().getSelectedId(), 2);
    EXPECT_EQ (p.engine.getBpm(), 100.0f);

    // Only the last deletion, once.
    EXPECT_FALSE (runMenuItem (p.panel->getPresets(), "Undo delete"));
    // A is chosen and deleted, which leaves B selected at the top. Deleting B then makes B the one
    // deletion that can be undone.
    p.list().setSelectedId (1, juce::sendNotificationSync);
    p.press (deleteButtonIndex);
    p.press (deleteButtonIndex);
    p.panel->getPresets().undoDelete();
    dispatchMessages();
    EXPECT_EQ (p.items(), juce::StringArray ({ "B", "C" }));   // B back; A, deleted first, is gone
}

TEST (PanelPresets, AnEmptyListStaysEmpty)
{
    PresetPanel p ({}, 0);
    // With an empty tree, delete has nothing to remove and the engine still holds no programs.
    p.press (deleteButtonIndex);
    EXPECT_EQ (p.list().getNumItems(), 0);
    EXPECT_EQ (p.engine.getNumPrograms(), 0);
}

TEST (PanelPresets, ChoosingAPresetAppliesIt)
{
    PresetPanel p ({ { "A", 90 }, { "B", 100 } }, 0);
    // ID 2 is program 1: the combo's IDs are the engine's program indices plus one.
    p.list().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.engine.getBpm(), 100.0f);
    EXPECT_EQ (p.engine.getCurrentProgram(), 1);
}

//==============================================================================
namespace
{
    constexpr const char* beatLabelIndex = "beatLabel", * beatsPerBarComboIndex = "beatsPerBarCombo",
                        * beatValueComboIndex = "beatValueCombo", * soundComboIndex = "soundCombo",
                        * subdivisionComboIndex = "subdivisionCombo";

    // Hand-edited: values that no selector of the panel lists.
    const char* const handEditedFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<presets active=\"0\">\n"
        "  <preset name=\"Odd\" bpm=\"120\" beatsPerBarIndex=\"50\" beatsValueIndex=\"1\" sound=\"7\"\n"
        "          gain=\"1\" accent=\"0\" subDivIndex=\"-3\" mute=\"0\"/>\n"
        "  <preset name=\"Odder\" bpm=\"120\" beatsPerBarIndex=\"-2\" beatsValueIndex=\"9\" sound=\"-5\"\n"
        "          gain=\"1\" accent=\"0\" subDivIndex=\"12\" mute=\"0\"/>\n"
        "</presets>\n";

    struct HandEditedPresets
    {
        HandEditedPresets()
        {
            // createTempFile only names a path. The directory is created here, and the file
            // written into it, before the engine is built on that file.
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithText (handEditedFile, false, false, nullptr));
            engine = std::make_unique<MetronomeProcessor> (file);
            panel = std::make_unique<MetronomeComponent> (*engine);
            dispatchMessages();
        }

        // The panel goes before the engine because it refers to it; then the temporary folder and
        // its file are removed.
        ~HandEditedPresets()
        {
            panel.reset();
            engine.reset();
            directory.deleteRecursively();
        }

        juce::ComboBox& combo (const char* id)  { return PanelControls::find<juce::ComboBox> (*panel, id); }
        juce::String shown (const char* id)     { return combo (id).getText(); }

        // Re-reads the file from disk on each call, so it reports what was written rather than the
        // engine's tree. presetIndex is the element's position among the root's children.
        juce::String storedValue (int presetIndex, const char* name)
        {
            return juce::parseXML (file)->getChildElement (presetIndex)->getStringAttribute (name);
        }

        // Declared before file, which is made from it in its own initializer.
        juce::File directory { juce::File::createTempFile ("presets") };
        juce::File file { directory.getChildFile ("preset.dat") };
        std::unique_ptr<MetronomeProcessor> engine;
        std::unique_ptr<MetronomeComponent> panel;
    };
}

TEST (PanelPresets, ValuesOutsideThePanelsListsAreShownAndPlayedAsTheNearestChoice)
{
    HandEditedPresets p;

    // 50 beats, pack 7 and subdivision -3: the most beats a bar holds, the pack the engine plays, the first subdivision.
    EXPECT_EQ (p.shown (beatsPerBarComboIndex), "16");
    EXPECT_EQ (p.engine->getBeatsPerBar(), 16);
    EXPECT_EQ (p.shown (soundComboIndex), "Classic");
    EXPECT_EQ (p.engine->getSoundIndex(), 0);
    EXPECT_EQ (p.shown (subdivisionComboIndex), "1/2 Notes");
    EXPECT_EQ (p.engine->ticksPerBeat.load(), 0.5f);
    // beatsValueIndex 1 lies within the list and shows as "4".
    EXPECT_EQ (p.shown (beatValueComboIndex), "4");

    // The beat number counts the bar the panel shows: a click every two beats, the ninth is beat 9 of 16.
    p.engine->prepareToPlay (48000.0, 512);
    p.engine->setParameter (MetronomeProcessor::startParameter, 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Renders 512-sample blocks while the count is at most 192000, four seconds at 48 kHz: 376
    // blocks in all.
    for (int rendered = 0; rendered <= 4 * 48000; rendered += buffer.getNumSamples())
        p.engine->processBlock (buffer, midi);

    p.panel->timerCallback();
    // With half a tick a beat, beat 9 is tick 5, since floor((5 - 1) / 0.5) + 1 = 9.
    EXPECT_EQ (PanelControls::find<juce::Label> (*p.panel, beatLabelIndex).getText(), "9");

    // The other way out of the lists: -2 beats, beat value 9 (past the last choice, the dotted
    // quarter), pack -5, subdivision 12 (a dotted beat's sixteenths, six a beat).
    p.combo (presetComboIndex).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.shown (beatsPerBarComboIndex), "1");
    EXPECT_EQ (p.engine->getBeatsPerBar(), 1);
    EXPECT_EQ (p.shown (beatValueComboIndex), "4.");
    EXPECT_TRUE (p.engine->isDottedBeat());
    EXPECT_EQ (p.shown (soundComboIndex), "Classic");
    EXPECT_EQ (p.engine->getSoundIndex(), 0);
    EXPECT_EQ (p.shown (subdivisionComboIndex), "1/16 Notes");
    // The dotted beat with a 1/16 subdivision plays six ticks a beat.
    EXPECT_EQ (p.engine->ticksPerBeat.load(), 6.0f);

    // A preset stored from here holds what plays.
    p.engine->addPreset ("Kept");
    EXPECT_EQ ((int) p.engine->presets.getChild (0).getProperty ("beatsPerBarIndex"), 1);
    EXPECT_EQ ((int) p.engine->presets.getChild (0).getProperty ("sound"), 0);
}

TEST (PanelPresets, ApplyingAHandEditedPresetLeavesTheFileAsItWas)
{
    HandEditedPresets p;

    // Chosen at start and chosen again: the file is not written.
    p.combo (presetComboIndex).onChange();
    dispatchMessages();
    // The file is compared character for character with what was written, so any rewrite, even of
    // equal values, would fail this check.
    EXPECT_EQ (p.file.loadFileAsString(), juce::String (handEditedFile));

    // Choosing the other one stores the choice, and every preset keeps its own values.
    p.combo (presetComboIndex).setSelectedId (2, juce::sendNotificationSync);
    // Changing the choice does write the file, yet each preset's out-of-range values stay as
    // stored, not as shown.
    EXPECT_EQ (p.storedValue (0, "beatsPerBarIndex"), "50");
    EXPECT_EQ (p.storedValue (0, "sound"), "7");
    EXPECT_EQ (p.storedValue (0, "subDivIndex"), "-3");
    EXPECT_EQ (p.storedValue (1, "beatsPerBarIndex"), "-2");
    EXPECT_EQ (p.storedValue (1, "beatsValueIndex"), "9");
}

//==============================================================================
namespace
{
    constexpr const char* presetGroupIndex = "presetGroup";

    /** The panel on an engine whose preset file, in the given directory, holds the text. */
    struct PresetFilePanel
    {
        PresetFilePanel (const juce::File& dir, const juce::String& contents)
            : file (dir.getChildFile ("preset.dat"))
        {
            // The directory is created and the file written before the engine, so the engine
            // starts from this file's text.
            EXPECT_TRUE (dir.createDirectory());
            EXPECT_TRUE (file.replaceWithText (contents, false, false, nullptr));
            engine = std::make_unique<MetronomeProcessor> (file);
            panel = std::make_unique<MetronomeComponent> (*engine);
            dispatchMessages();
        }

        /** The visible labels that the preset frame holds. */
        juce::Array<juce::Label*> notices()
        {
            juce::Array<juce::Label*> labels;

            // Collects only the visible labels directly inside the preset group, where the file
            // notices appear.
            for (auto* child : PanelControls::find (*panel, presetGroupIndex).getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isVisible())
                    labels.add (label);

            return labels;
        }

        juce::File file;
        std::unique_ptr<MetronomeProcessor> engine;
        std::unique_ptr<MetronomeComponent> panel;
    };

    struct TemporaryDirectory
    {
        // Removes the folder and all that was written into it. Declared first in each test, it
        // outlives the panel and the engine.
        ~TemporaryDirectory()   { directory.deleteRecursively(); }
        juce::File directory { juce::File::createTempFile ("presets") };
    };
}

TEST (PanelPresets, AnUnreadablePresetFileIsNamedInThePresetFrame)
{
    TemporaryDirectory temp;
    // A file cut off inside an attribute cannot be parsed.
    PresetFilePanel p (temp.directory, "<presets><preset name=\"half a file");

    // An unreadable file is kept aside under its own path with ".bad" added.
    const auto keptAs = p.file.getFullPathName() + ".bad";
    ASSERT_EQ (p.engine->getPresetFile().getKeptAsideFile().getFullPathName(), keptAs);

    const auto notices = p.notices();
    ASSERT_EQ (notices.size(), 1);
    auto& notice = *notices.getFirst();
    // The notice shows just the file name, while its tooltip carries the full path.
    EXPECT_EQ (notice.getText(), "Presets unreadable; kept as preset.dat.bad");
    EXPECT_EQ (notice.getTooltip(), "Presets unreadable; kept as " + keptAs);

    // In the frame's top edge, right of its caption, clear of the list and its buttons.
    const auto frame = PanelControls::boundsIn (*p.panel, PanelControls::find (*p.panel, presetGroupIndex));
    const auto bounds = PanelControls::boundsIn (*p.panel, notice);
    EXPECT_TRUE (frame.contains (bounds)) << bounds.toString();
    // 528 is the top of the preset list, so the notice stays above it; an x of 80 or more keeps it
    // right of the caption.
    EXPECT_LE (bounds.getBottom(), 528);
    EXPECT_GE (bounds.getX(), 80);
    EXPECT_GE (notice.getFont().getHeight(), 15.0f);

    // Nothing else moved.
    EXPECT_EQ (frame, juce::Rectangle<int> (8, 504, 408, 80));
}

TEST (PanelPresets, PresetsRecoveredAreCountedAndTheKeptFilesFolderGivenWholeWithItsPathToCopy)
{
    TemporaryDirectory temp;
    auto deep = temp.directory;

    // Six long folder names give a path long enough that a shortened display would have to cut it.
    for (int i = 0; i < 6; ++i)
        deep = deep.getChildFile ("a rather long folder name " + juce::String (i));

    // Cut short in the third preset: the first two are whole.
    PresetFilePanel p (deep, "<presets active=\"1\">\n  <preset name=\"A\" bpm=\"90\"/>\n  <preset name=\"B\" bpm=\"111\"/>\n  <preset name=\"C\" b");
    const auto keptAs = p.file.getFullPathName() + ".bad";

    EXPECT_EQ (p.engine->getNumPrograms(), 2);
    EXPECT_EQ (p.engine->getProgramName (1), "B");

    const auto notices = p.notices();
    ASSERT_EQ (notices.size(), 1);
    auto& notice = *notices.getFirst();
    EXPECT_EQ (notice.getText(), "2 presets recovered; the file was kept as preset.dat.bad");
    EXPECT_EQ (notice.getTooltip(), "2 presets recovered; the file was kept as " + keptAs);

    const auto frame = PanelControls::boundsIn (*p.panel, PanelControls::find (*p.panel, presetGroupIndex));
    EXPECT_TRUE (frame.contains (PanelControls::boundsIn (*p.panel, notice)));

    // The details: the folder written out whole, never elided, and the full path copied.
    const auto details = p.panel->getPresets().makeKeptAsideDetails();
    EXPECT_EQ (details->getFolderText().getText(), deep.getFullPathName());
    EXPECT_FALSE (details->getFolderText().getText().contains ("..."));

    juce::String copied;
    // The copy hook is replaced so that the copied text is captured here.
    details->copyText = [&copied] (const juce::String& text) { copied = text; };
    // triggerClick posts the click, so the message loop runs before the check. The copied text is
    // the full path of the kept file, not just its folder.
    details->getCopyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (copied, keptAs);
}

TEST (PanelPresets, AReadablePresetFileGivesNoNotice)
{
    TemporaryDirectory temp;
    PresetFilePanel p (temp.directory, "<presets><preset name=\"A\" bpm=\"90\"/></presets>");

    // A readable file keeps nothing aside: the kept file is the default juce::File and the frame
    // shows no notice.
    EXPECT_EQ (p.engine->getPresetFile().getKeptAsideFile(), juce::File());
    EXPECT_TRUE (p.notices().isEmpty());
}
