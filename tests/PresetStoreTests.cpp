/*
 * Tests how MetronomeProcessor loads and saves its presets through PresetFile, run against a file
 * two directories below a fresh temporary directory. Each test writes the file's text or bytes,
 * builds an engine on it, and checks the presets it sees and the text it writes back, often byte
 * for byte. Changes are written at once, and one more write happens when an engine is destroyed.
 * Broken, oversized or non-UTF-8 files are copied aside next to the file and never replaced, while
 * unknown elements, attributes and songs survive every rewrite.
 */
#include "engine/MetronomeProcessor.h"

#include <gtest/gtest.h>

// The preset file on disk, in a fresh temporary directory per test.

namespace
{
    // CRLF line endings and a wrapped attribute list: the writer must give back exactly this
    // layout.
    const char* const exampleFile =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<presets active=\"1\">\r\n"
        "  <preset name=\"Waltz\" bpm=\"90\" beatsPerBarIndex=\"3\" beatsValueIndex=\"1\"\r\n"
        "          sound=\"0\" gain=\"1\" accent=\"1\" subDivIndex=\"1\" mute=\"0\"/>\r\n"
        "  <preset name=\"Groove\" bpm=\"120\" beatsPerBarIndex=\"4\" beatsValueIndex=\"1\"\r\n"
        "          sound=\"1\" gain=\"1\" accent=\"0\" subDivIndex=\"2\" mute=\"0\"/>\r\n"
        "</presets>\r\n";

    class PresetStore : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            directory = juce::File::createTempFile ("presets");
            ASSERT_TRUE (directory.createDirectory());
            // The two missing parent directories mean the first save has to create them.
            file = directory.getChildFile ("Orlavane/Tocksley/preset.dat");
        }

        void TearDown() override
        {
            directory.deleteRecursively();
        }

        void writeFile (const juce::String& text)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // The null line-ending argument makes JUCE write the text's own line endings, so CRLF
            // lands on disk unchanged.
            ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
        }

        juce::String readFile() const   { return file.loadFileAsString(); }

        juce::File directory, file;
    };
}

TEST_F (PresetStore, NoFileGivesAnEmptyListAndTheFirstSaveCreatesTheDirectory)
{
    {
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 0);
        EXPECT_EQ (engine.getCurrentProgram(), 0);
        EXPECT_EQ (engine.getProgramName (0), "");
        // Building an engine on a missing file reads nothing and creates nothing.
        EXPECT_FALSE (file.exists());
    }

    // The write on destruction gives an empty presets document in the standard layout.
    EXPECT_EQ (readFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<presets/>\r\n");
}

TEST_F (PresetStore, TheExampleLayoutIsWrittenBackByteForByte)
{
    writeFile (exampleFile);

    {
        MetronomeProcessor engine (file);
        ASSERT_EQ (engine.getNumPrograms(), 2);
        // active="1" on the root makes program 1 current.
        EXPECT_EQ (engine.getCurrentProgram(), 1);
        EXPECT_EQ (engine.getProgramName (0), "Waltz");

        engine.setCurrentProgram (1);
        EXPECT_EQ (engine.getBpm(), 120.0f);
        // subDivIndex="2" gives two ticks per beat.
        EXPECT_EQ (engine.ticksPerBeat.load(), 2.0f);
        EXPECT_EQ (engine.getSoundIndex(), 1);
    }

    EXPECT_EQ (readFile(), exampleFile);
}

TEST_F (PresetStore, AddedPresetsAreWrittenAtOnceWithTheirNumbersInFull)
{
    MetronomeProcessor engine (file);
    // The float nearest 0.7 is written with all its digits, as the expected text below shows.
    engine.setParameter (MetronomeProcessor::gainParameter, 0.7f);
    engine.addPreset ("A");

    // Written without waiting for the exit, so a crash loses nothing.
    EXPECT_EQ (readFile(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<presets>\r\n"
               "  <preset name=\"A\" bpm=\"120\" beatsPerBarIndex=\"4\" beatsValueIndex=\"1\" sound=\"0\"\r\n"
               "          gain=\"0.69999998807907104492\" accent=\"0\" subDivIndex=\"1\" mute=\"0\"/>\r\n"
               "</presets>\r\n");

    // Each new preset goes to the front, so B lands before A in the file.
    engine.addPreset ("B");
    engine.setCurrentProgram (1);
    EXPECT_TRUE (readFile().contains ("<presets active=\"1\">"));
    EXPECT_LT (readFile().indexOf ("\"B\""), readFile().indexOf ("\"A\""));

    // Removing a child straight from the presets tree also rewrites the file, without going
    // through the engine.
    engine.presets.removeChild (0, nullptr);
    EXPECT_FALSE (readFile().contains ("\"B\""));
    EXPECT_TRUE (readFile().contains ("\"A\""));

    // Deleting leaves "active" as it was: it now designates the preset that followed.
    EXPECT_EQ (engine.getCurrentProgram(), 1);
}

TEST_F (PresetStore, NamesWithMarkupAndForeignLettersRoundTrip)
{
    // Markup characters, non-ASCII letters given as UTF-8 bytes, and control and punctuation
    // characters.
    const juce::String names[] = { "Rock & Roll", "\"Quoted\" <tag>", juce::CharPointer_UTF8 ("Valse \xc3\xa0 Z\xc3\xbcrich \xe2\x99\xa9"),
                                   "caret^tick`", "tab\there" };
    {
        MetronomeProcessor engine (file);
        for (const auto& name : names)
            engine.addPreset (name);
    }

    // Markup characters come out as entities, non-ASCII letters as numeric character references.
    EXPECT_TRUE (readFile().contains ("Rock &amp; Roll"));
    EXPECT_TRUE (readFile().contains ("&quot;Quoted&quot; &lt;tag&gt;"));
    EXPECT_TRUE (readFile().contains ("Valse &#224; Z&#252;rich &#9833;"));

    MetronomeProcessor engine (file);
    ASSERT_EQ (engine.getNumPrograms(), 5);
    // New presets go first, so names[0] ends at index 4 and names[4] at index 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (engine.getProgramName (4 - i), names[i]);
}

TEST_F (PresetStore, AMalformedFileIsKeptAsideAndNeverOverwritten)
{
    const juce::String broken = "<presets><preset name=\"Half\" bpm=\"9";
    writeFile (broken);

    {
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 0);
        // The broken file is copied aside under the same name with ".bad" added.
        EXPECT_EQ (engine.getPresetFile().getKeptAsideFile(), file.getSiblingFile ("preset.dat.bad"));
        engine.addPreset ("New");
    }

    // The copy aside keeps the broken text exactly, and the file itself is written fresh with the
    // new preset.
    EXPECT_EQ (file.getSiblingFile ("preset.dat.bad").loadFileAsString(), broken);
    EXPECT_TRUE (readFile().contains ("New"));

    // A second broken file goes beside the first without touching it.
    writeFile ("not xml at all");
    {
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 0);
    }
    EXPECT_EQ (file.getSiblingFile ("preset.dat.bad").loadFileAsString(), broken);
    // With ".bad" taken, the second broken file goes to ".bad2".
    EXPECT_EQ (file.getSiblingFile ("preset.dat.bad2").loadFileAsString(), "not xml at all");
}

TEST_F (PresetStore, EmptyHugeAndDeeplyNestedFilesAreKeptAside)
{
    // Writes the text, starts an engine, and checks that no presets were read and that the copy
    // aside has exactly the bytes written; it deletes the copy so each case again uses the ".bad"
    // name.
    const auto keptAsideAfterStart = [this] (const juce::String& text)
    {
        writeFile (text);
        MetronomeProcessor engine (file);
        const auto keptAside = engine.getPresetFile().getKeptAsideFile();
        const bool ok = engine.getNumPrograms() == 0 && keptAside.existsAsFile() && keptAside.getSize() == (juce::int64) text.getNumBytesAsUTF8();
        keptAside.deleteFile();
        return ok;
    };

    EXPECT_TRUE (keptAsideAfterStart (""));
    // 200000 nested open tags, far too deep to parse.
    EXPECT_TRUE (keptAsideAfterStart (juce::String::repeatedString ("<a>", 200000)));
    EXPECT_TRUE (keptAsideAfterStart (juce::String::repeatedString ("<a x=\"/>\">", 100000)));   // quotes do not hide depth
    EXPECT_TRUE (keptAsideAfterStart ("<p x=y\"" + juce::String::repeatedString ("<a>", 100000)));    // nor a stray one
    EXPECT_TRUE (keptAsideAfterStart ("<?xml version=\"1.0\"?><presets><?pi?>text</presets>"));       // the parser would never return
    EXPECT_TRUE (keptAsideAfterStart ("<presets><p a-->b=\"x<!-c=\"1\"<?xml v=\"1\"?>\"/></presets>"));   // nor here
    EXPECT_TRUE (keptAsideAfterStart ("<presets><preset name=\"R &amp; B\"/></presets>&#xA"));                // it would read past the end
    EXPECT_TRUE (keptAsideAfterStart ("<presets><preset name=\"R & B\"/></presets>"));

    // Bytes that are not UTF-8 after valid markup: the framework's text handling would read past them.
    const char notUtf8[] = "<presets active=\"1\"><preset name=\"\xbe\xff\xff\xff\"/></presets>";
    // sizeof minus one drops the literal's terminating NUL, so only the markup and its bad bytes
    // reach the file.
    ASSERT_TRUE (file.replaceWithData (notUtf8, sizeof (notUtf8) - 1));
    {
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 0);
        EXPECT_EQ (engine.getPresetFile().getKeptAsideFile().getSize(), (juce::int64) sizeof (notUtf8) - 1);
    }

    // Overlong forms and NUL bytes are not UTF-8 either: read and written back they would change.
    const char overlong[] = "<presets><preset name=\"\xc1\xb1\"/></presets>";
    // The embedded \0 is part of the literal, and sizeof counts the bytes after it, so the NUL
    // goes into the file.
    const char withNul[] = "<presets><preset name=\"a\0b\"/></presets>";

    for (const auto& [bytes, size] : { std::pair (overlong, sizeof (overlong) - 1), std::pair (withNul, sizeof (withNul) - 1) })
    {
        ASSERT_TRUE (file.replaceWithData (bytes, size));
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 0);
        EXPECT_EQ (engine.getPresetFile().getKeptAsideFile().getSize(), (juce::int64) size);
        engine.getPresetFile().getKeptAsideFile().deleteFile();
    }

    juce::String huge ("<presets>");
    const juce::String preset ("<preset name=\"p\" bpm=\"120\"/>");
    // Only ASCII is appended, so length() equals the byte count; the loop stops once it passes
    // maxFileBytes.
    while (huge.length() <= PresetFile::maxFileBytes)
        huge << juce::String::repeatedString (preset, 10000);
    EXPECT_TRUE (keptAsideAfterStart (huge + "</presets>"));
}

TEST_F (PresetStore, ForeignRootsAndOddValuesAreTakenAsTheyAre)
{
    // A root named settings, a negative active, a comment, stray text, a fractional bpm, a bpm
    // that is no number, an out-of-range gain and a nested element.
    writeFile ("<?xml version=\"1.0\"?>\n<settings active=\"-3\">\n<!-- a comment -->\n<preset name=\"x\" bpm=\"97.5\"/>"
               "text between<preset name=\"y\" bpm=\"fast\" gain=\"7\"><extra/></preset></settings>");
    {
        MetronomeProcessor engine (file);
        ASSERT_EQ (engine.getNumPrograms(), 2);
        // A negative active gives program 0.
        EXPECT_EQ (engine.getCurrentProgram(), 0);

        engine.setCurrentProgram (0);
        EXPECT_EQ (engine.getBpm(), 97.5f);

        engine.setCurrentProgram (1);
        // The bpm that is no number gives 20, and gain 7 gives 1.
        EXPECT_EQ (engine.getBpm(), 20.0f);
        EXPECT_EQ (engine.getGain(), 1.0f);
    }

    // The rewrite keeps the foreign root name and its nested element, and active becomes 1 from
    // the last setCurrentProgram.
    EXPECT_TRUE (readFile().contains ("<settings active=\"1\">"));
    EXPECT_TRUE (readFile().contains ("<extra/>"));
}

TEST_F (PresetStore, AnUnwritableLocationLosesNothingAndDoesNotCrash)
{
    // The directory cannot be created where a file stands in its way.
    ASSERT_TRUE (directory.getChildFile ("Orlavane").replaceWithText ("in the way"));

    {
        MetronomeProcessor engine (file);
        // isBehind turns true only after a failed write, not at start.
        EXPECT_FALSE (engine.getPresetFile().isBehind()) << "nothing has been tried yet";
        engine.addPreset ("Lost?");
        EXPECT_EQ (engine.getNumPrograms(), 1);
        EXPECT_TRUE (engine.getPresetFile().isBehind()) << "the panel tells the musician from this";
    }

    // The file standing in the way is left untouched.
    EXPECT_EQ (directory.getChildFile ("Orlavane").loadFileAsString(), "in the way");

    // Once the way is clear, the next change catches up.
    directory.getChildFile ("Orlavane").deleteFile();
    {
        MetronomeProcessor engine (file);
        engine.addPreset ("Kept");
        // The write succeeds now, so isBehind is false again.
        EXPECT_FALSE (engine.getPresetFile().isBehind());
    }
    EXPECT_TRUE (readFile().contains ("name=\"Kept\""));
    // Removes both created directory levels, so the next case starts with no path at all.
    file.getParentDirectory().getParentDirectory().deleteRecursively();

    // A directory where the file should be is neither read nor replaced.
    directory.getChildFile ("Orlavane").deleteFile();
    // Creating a child of file makes file itself a directory.
    ASSERT_TRUE (file.getChildFile ("keep.txt").create());
    {
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 0);
        engine.addPreset ("P");
    }
    // The directory and its content survive both the read and the write attempts.
    EXPECT_TRUE (file.getChildFile ("keep.txt").existsAsFile());
}

TEST_F (PresetStore, DefaultLocationIsBelowTheApplicationDataDirectory)
{
    // The preset file sits at a fixed relative path below the user application data directory.
    EXPECT_EQ (PresetFile::getDefaultFile().getFullPathName(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                   + "/Orlavane/Tocksley/preset.dat");
}

//==============================================================================
TEST_F (PresetStore, WhatANewerTocksleyWroteIsKeptAndIsNoPreset)
{
    // Unknown attributes on the list and on a preset, unknown elements beside and inside the
    // presets: all read, none of them a preset, all written back as they were.
    const char* const newer =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<presets active=\"1\" theme=\"dark\">\r\n"
        "  <preset name=\"Waltz\" bpm=\"90\" beatsPerBarIndex=\"3\" swing=\"62\"/>\r\n"
        "  <drumKit name=\"Brushes\" pads=\"12\"/>\r\n"
        "  <preset name=\"Groove\" bpm=\"120\">\r\n"
        "    <automation lane=\"1\"/>\r\n"
        "  </preset>\r\n"
        "</presets>\r\n";

    // The root has an unknown attribute, one preset has an unknown attribute, an unknown element
    // sits between presets, and a preset holds an unknown child.
    writeFile (newer);

    {
        MetronomeProcessor engine (file);
        // Only preset elements count, so drumKit does not shift Groove from index 1.
        ASSERT_EQ (engine.getNumPrograms(), 2);
        EXPECT_EQ (engine.getProgramName (0), "Waltz");
        EXPECT_EQ (engine.getProgramName (1), "Groove");

        engine.setCurrentProgram (1);
        EXPECT_EQ (engine.getBpm(), 120.0f);
    }

    // With nothing changed, the rewrite matches the newer file byte for byte.
    EXPECT_EQ (readFile(), newer);

    // Deleting and adding presets leaves the rest where it was.
    {
        MetronomeProcessor engine (file);
        // Deleting Waltz and adding New at the front leaves Groove at index 1.
        engine.deletePreset (0);
        engine.addPreset ("New");
        ASSERT_EQ (engine.getNumPrograms(), 2);
        EXPECT_EQ (engine.getProgramName (1), "Groove");
    }

    // The unknown root attribute, sibling element and nested child all outlive the edits.
    const auto xml = juce::parseXML (readFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("theme"), "dark");
    EXPECT_NE (xml->getChildByName ("drumKit"), nullptr);
    EXPECT_TRUE (readFile().contains ("<automation lane=\"1\"/>"));
}

TEST_F (PresetStore, SongsAreStoredAfterThePresetsAndTheFileSaysItsVersion)
{
    writeFile (exampleFile);

    Song song;
    song.name = "Ballad";
    Song::Section verse;
    verse.label = "verse";
    verse.bars = 8;
    // An eight-bar verse whose tempo ramps from 72 to 80 bpm.
    verse.tempo = Song::Tempo::ramp (72.0, 80.0);
    song.sections.push_back (verse);

    {
        MetronomeProcessor engine (file);
        Setlist set;
        set.add (song);
        set.playOn = true;
        // Setting the setlist writes the file at once.
        engine.setSetlist (set);
    }

    const auto text = readFile();
    // Once songs are stored, the root gains version="2" and the songs follow the presets.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<presets active=\"1\" version=\"2\">\r\n")) << text;
    EXPECT_LT (text.indexOf ("Groove"), text.indexOf ("<songs"));

    // Read back: the presets as they were, the set whole.
    {
        MetronomeProcessor engine (file);
        EXPECT_EQ (engine.getNumPrograms(), 2);
        ASSERT_EQ (engine.getSetlist().size(), 1);
        // The song compares equal to the one stored, and both setlist flags read back as set.
        EXPECT_EQ (engine.getSetlist()[0], song);
        EXPECT_TRUE (engine.getSetlist().playOn);
        EXPECT_FALSE (engine.getSetlist().repeat);

        // Without its songs, the file is the one it was before them, byte for byte.
        engine.setSetlist ({});
    }

    // Without songs, the version attribute and songs element go, and the original text returns.
    EXPECT_EQ (readFile(), exampleFile);
}
