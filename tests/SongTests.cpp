/*
 * Checks Song sections, whole songs and setlists against their rules, their text forms and their
 * value trees. The validation tests edit a fresh valid section one field at a time and match part
 * of the message. The round-trip tests send trees through XML text and compare songs, trees and
 * bytes, including attributes and children the song does not know. The clamping tests feed damaged
 * or random trees and require a song that validates. The last tests cover setlist editing and
 * typed field editing, where a refused edit must leave the section unchanged.
 */
#include "RandomSong.h"
#include "engine/Setlist.h"
#include "engine/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
    // Eight bars of 4/4 at a constant 120 BPM, so each bar lasts 4 × 0.5 s = 2 s; every case
    // starts from a fresh copy so only one field is ever wrong.
    Song::Section validSection()
    {
        Song::Section s;
        s.label = "verse_1";
        s.bars = 8;
        s.meter = Song::TimeSignature { 4, 4 };
        s.tempo = Song::Tempo::constant (120.0);
        return s;
    }

    juce::String faultOf (const Song::Section& s)
    {
        return s.validate().getErrorMessage();
    }

    /** A tree through the preset file's text and back. */
    juce::ValueTree throughXml (const juce::ValueTree& tree)
    {
        // XML attributes come back as text, so readers must parse numbers from strings rather than
        // expect the var types they were written with.
        return juce::ValueTree::fromXml (tree.toXmlString());
    }

    // Wraps one section in an otherwise empty song and writes only that section's XML; used just
    // to make failure messages readable.
    std::string sectionText (const Song::Section& s)
    {
        Song song;
        song.sections = { s };
        return song.toValueTree().getChild (0).toXmlString().toStdString();
    }

    // Adds content at both levels: a song attribute, a non-section child inserted at index 1, and
    // an attribute plus a child on the first section.
    juce::ValueTree treeWithUnknownContent()
    {
        auto song = RandomSong::song (11, { 3 }).toValueTree();
        song.setProperty ("colour", "#ff8800", nullptr);
        song.addChild (juce::ValueTree ("lyrics").setProperty ("text", "la la", nullptr), 1, nullptr);
        song.getChild (0).setProperty ("swing", 0.6, nullptr);
        song.getChild (0).appendChild (juce::ValueTree ("automation").setProperty ("points", "0 1 2", nullptr), nullptr);
        return song;
    }
}

TEST (Song, AValidSectionPassesAndEachFieldOutOfRangeIsNamedInWords)
{
    EXPECT_TRUE (validSection().validate().wasOk());

    // words is a substring of the expected message, so a case pins only the wording it lists and
    // leaves the rest free to change.
    struct Case { std::function<void (Song::Section&)> change; const char* words; };

    // The per-beat cases follow from 8 bars × 4 beats = 32 tempi; perBeat[6] is reported as beat
    // 7, counting from one; a pattern needs one symbol per beat of the meter, here 4.
    const Case cases[] = {
        { [] (auto& s) { s.label = "two words"; },                   "label" },
        { [] (auto& s) { s.label = "caf\xc3\xa9"; },                   "label" },
        { [] (auto& s) { s.bars = 0; },                               "number of bars must be 1 to 999, not 0" },
        { [] (auto& s) { s.bars = 1000; },                            "number of bars must be 1 to 999, not 1000" },
        { [] (auto& s) { s.meter->beatsPerBar = 17; },                "beats per bar must be 1 to 16, not 17" },
        { [] (auto& s) { s.meter->beatsPerBar = 0; },                 "beats per bar" },
        { [] (auto& s) { s.meter->beatValue = 16; },                  "note value must be 2, 4 or 8, not 16" },
        { [] (auto& s) { s.tempo = Song::Tempo::constant (19.5); },   "tempo must be 20 to 400 BPM, not 19.5" },
        { [] (auto& s) { s.tempo = Song::Tempo::constant (std::nan ("")); }, "tempo must be 20 to 400 BPM" },
        { [] (auto& s) { s.tempo = Song::Tempo::ramp (120, 401); },   "ramp's last tempo must be 20 to 400 BPM, not 401" },
        { [] (auto& s) { s.tempo = Song::Tempo::ramp (0, 100); },     "ramp's first tempo" },
        { [] (auto& s) { s.tempo = Song::Tempo::eachBeat (std::vector<double> (31, 100.0)); }, "needs 32 tempi (8 bars of 4), not 31" },
        { [] (auto& s) { s.tempo = Song::Tempo::eachBeat (std::vector<double> (32, 100.0)); s.tempo.perBeat[6] = 500; },
                                                                      "beat 7's tempo must be 20 to 400 BPM, not 500" },
        { [] (auto& s) { s.tempo = Song::Tempo::eachBeat (std::vector<double> (32, 100.0)); s.meter.reset(); },
                                                                      "a tempo for each beat needs the section's own meter" },
        { [] (auto& s) { s.pattern = { BeatLevel::accent, BeatLevel::normal }; }, "one symbol a beat: 4, not 2" },
        { [] (auto& s) { s.pattern.assign (4, BeatLevel::soft); s.meter.reset(); }, "pattern needs the section's own meter" },
        { [] (auto& s) { s.volume = 1.01; },                          "volume must be 0 to 1, not 1.01" },
        { [] (auto& s) { s.volume = -0.5; },                          "volume must be 0 to 1, not -0.5" },
        { [] (auto& s) { s.subdivisionIndex = 5; },                   "subdivision must be 0 to 4, not 5" },
    };

    for (const auto& c : cases)
    {
        auto s = validSection();
        c.change (s);
        // faultOf is called again only to print the actual message when the check fails.
        EXPECT_TRUE (faultOf (s).contains (c.words)) << "expected \"" << c.words << "\", got \"" << faultOf (s) << "\"";
    }

    // The edges themselves are in range.
    auto edges = validSection();
    edges.label = "A-z_09";
    edges.bars = 999;
    // 16/8 uses the largest allowed beats per bar together with the largest allowed note value.
    edges.meter = Song::TimeSignature { 16, 8 };
    // A ramp from 20 to 400 touches both tempo bounds at once.
    edges.tempo = Song::Tempo::ramp (20, 400);
    edges.volume = 0.0;
    edges.subdivisionIndex = 4;
    // Sixteen silent symbols match the 16 beats of the 16/8 meter above.
    edges.pattern.assign (16, BeatLevel::silent);
    EXPECT_TRUE (edges.validate().wasOk()) << faultOf (edges);
}

TEST (Song, ASongNamesTheSectionAtFault)
{
    Song song;
    EXPECT_EQ (song.validate().getErrorMessage(), "the song has no sections");

    song.sections = { validSection(), validSection(), validSection() };
    song.sections[2].label = "Chorus";
    song.sections[2].bars = 0;
    // Sections are numbered from one, and the label appears in parentheses only when it is set.
    EXPECT_EQ (song.validate().getErrorMessage(), "section 3 (Chorus): the number of bars must be 1 to 999, not 0");

    song.sections[2].label = {};
    EXPECT_TRUE (song.validate().getErrorMessage().startsWith ("section 3: "));

    song.sections[2].bars = 3;
    EXPECT_TRUE (song.validate().wasOk());
    // 8 + 8 + 3 = 19 bars, each 2 s at 120 BPM in 4/4, which gives the 38 s checked next.
    EXPECT_EQ (song.lengthInBars(), 19);
    EXPECT_DOUBLE_EQ (song.lengthInSeconds ({}), 19 * 2.0);
}

TEST (Song, TempoAndMeterTextReadBackExactly)
{
    // Values that have no short decimal form, such as 0.1 + 0.2 or the long ramp ends, must still
    // read back equal, so toText has to write enough digits.
    for (const auto& tempo : { Song::Tempo::constant (120.0), Song::Tempo::ramp (133.33333333333334, 20.000000000000004),
                               Song::Tempo::eachBeat ({ 0.1 + 0.2, 400.0, 97.5 }) })
        EXPECT_EQ (Song::Tempo::fromText (tempo.toText()), tempo) << tempo.toText();

    // A constant tempo is written as one number, a ramp joins its ends with '-', a per-beat list
    // uses ','; formatNumber writes plain decimals with no exponent.
    EXPECT_EQ (Song::Tempo::constant (120.0).toText(), "120");
    EXPECT_EQ (Song::Tempo::ramp (120.5, 80).toText(), "120.5-80");
    EXPECT_EQ (Song::Tempo::eachBeat ({ 120.0, 121.25 }).toText(), "120,121.25");
    EXPECT_EQ (Song::formatNumber (1.0e-7), "0.0000001");

    // Empty text, words, dangling separators, mixed separators, non-finite values and trailing
    // units are all refused.
    for (const auto* bad : { "", "fast", "120-", "-", "120,,130", "1,2-3", "nan", "inf", "120 bpm" })
        EXPECT_FALSE (Song::Tempo::fromText (bad).has_value()) << bad;

    EXPECT_EQ (Song::TimeSignature::fromText ("6/8"), (Song::TimeSignature { 6, 8 }));
    // "9999999999/4" exceeds an int, so an overflowing count must be refused rather than wrapped.
    for (const auto* bad : { "", "6", "6/", "/8", "6/8/4", "six/8", "-6/8", "9999999999/4" })
        EXPECT_FALSE (Song::TimeSignature::fromText (bad).has_value()) << bad;
}

TEST (Song, RandomSongsSurviveTheirTreeAndThePresetFilesText)
{
    for (int seed = 1; seed <= 20; ++seed)
    {
        const auto song = RandomSong::song (seed);
        ASSERT_TRUE (song.validate().wasOk()) << song.validate().getErrorMessage();

        // Fields are compared section by section first so a failure names the seed, the section
        // and both XML texts before the whole song is compared.
        const auto back = Song::fromValueTree (throughXml (song.toValueTree()));
        ASSERT_EQ (back.sections.size(), song.sections.size());
        for (size_t i = 0; i < song.sections.size(); ++i)
            ASSERT_EQ (back.sections[i], song.sections[i]) << "seed " << seed << ", section " << i << ": "
                                                           << sectionText (back.sections[i]) << " read back from " << sectionText (song.sections[i]);
        ASSERT_EQ (back, song) << "seed " << seed;
        // Writing the read-back song must give a tree equivalent to the first one, not just an
        // equal Song.
        ASSERT_TRUE (back.toValueTree().isEquivalentTo (song.toValueTree()));
    }
}

TEST (Song, UnknownAttributesAndChildrenAreKept)
{
    const auto original = treeWithUnknownContent();
    const auto song = Song::fromValueTree (throughXml (original));
    const auto written = song.toValueTree();

    EXPECT_EQ (written["colour"].toString(), "#ff8800");
    EXPECT_EQ (written.getChildWithName ("lyrics")["text"].toString(), "la la");
    EXPECT_EQ ((double) written.getChild (0)["swing"], 0.6);
    EXPECT_EQ (written.getChild (0).getChildWithName ("automation")["points"].toString(), "0 1 2");
    // An equal child count shows the unknown children were neither dropped nor written twice.
    EXPECT_EQ (written.getNumChildren(), original.getNumChildren());

    // And again: what one read and write gives, the next keeps byte for byte.
    EXPECT_EQ (Song::fromValueTree (throughXml (written)).toValueTree().toXmlString(), written.toXmlString());

    // A copy of a song writes its own copy of them.
    auto copy = song;
    // Changing the tree written from the copy must not change what the original writes, so the
    // unknown content is not shared between copies or handed out live.
    auto copyTree = copy.toValueTree();
    copyTree.getChildWithName ("lyrics").setProperty ("text", "changed", nullptr);
    EXPECT_EQ (song.toValueTree().getChildWithName ("lyrics")["text"].toString(), "la la");
}

TEST (Song, AnUntrustedTreeIsClampedIntoASongThatValidates)
{
    auto tree = juce::ValueTree (Song::songType).setProperty ("name", "Damaged", nullptr);
    const auto add = [&tree] (std::initializer_list<std::pair<const char*, juce::var>> attributes)
    {
        juce::ValueTree s (Song::sectionType);
        for (const auto& [name, value] : attributes)
            s.setProperty (name, value, nullptr);
        tree.appendChild (s, nullptr);
    };

    // First section: every value is past its upper bound, plus a label with a space and a '!'
    // character.
    add ({ { "bars", 0 }, { "meter", "17/16" }, { "tempo", "1000" }, { "volume", "2" }, { "subDivIndex", 9 }, { "label", "a b!" } });
    add ({ { "bars", "many" }, { "meter", "x/y" }, { "tempo", "nan" }, { "volume", "nan" }, { "pattern", "Xo.x" } });
    add ({ { "bars", 2 }, { "meter", "3/4" }, { "tempo", "100,110" }, { "pattern", "Xo.x.x" } });
    add ({ { "bars", 1e300 }, { "tempo", "10-1e9" }, { "pattern", "Xx" }, { "subDivIndex", -3 } });
    add ({ { "tempo", "120,130" } });

    const auto song = Song::fromValueTree (tree);
    ASSERT_EQ (song.sections.size(), 5u);
    EXPECT_TRUE (song.validate().wasOk()) << song.validate().getErrorMessage();

    const auto& s = song.sections;
    // Bars 0 becomes 1, 17/16 becomes 16/8 (each half clamped), tempo 1000 becomes 400, volume 2
    // becomes 1, index 9 becomes 4, and the disallowed characters are dropped from the label.
    EXPECT_EQ (s[0].bars, 1);
    EXPECT_EQ (s[0].meter, (Song::TimeSignature { 16, 8 }));
    EXPECT_EQ (s[0].tempo, Song::Tempo::constant (400.0));
    EXPECT_EQ (s[0].volume, 1.0);
    EXPECT_EQ (s[0].subdivisionIndex, 4);
    EXPECT_EQ (s[0].label, "ab");

    // Unreadable bars give 4, an unreadable meter leaves the meter open for the defaults, and a
    // NaN tempo gives constant 120.
    EXPECT_EQ (s[1].bars, 4);
    EXPECT_FALSE (s[1].meter.has_value());
    EXPECT_EQ (s[1].tempo, Song::Tempo::constant (120.0));
    EXPECT_TRUE (s[1].pattern.empty());     // a pattern needs the section's own meter

    // 2 bars of 3/4 need 6 tempi, so "100,110" is padded by repeating its last value; the
    // six-symbol pattern is cut to its first three: accent, soft, silent.
    EXPECT_EQ (s[2].tempo.perBeat, (std::vector<double> { 100, 110, 110, 110, 110, 110 }));
    EXPECT_EQ (s[2].pattern, (std::vector<BeatLevel> { BeatLevel::accent, BeatLevel::soft, BeatLevel::silent }));

    // Bars of 1e300 become 999, the ramp 10-1e9 is clamped at both ends to 20-400, and index -3
    // becomes 0.
    EXPECT_EQ (s[3].bars, 999);
    EXPECT_EQ (s[3].tempo, Song::Tempo::ramp (20.0, 400.0));
    EXPECT_EQ (s[3].subdivisionIndex, 0);

    // A per-beat list in a section with no meter of its own becomes a constant 120.
    EXPECT_EQ (s[4].tempo, Song::Tempo::constant (120.0));
}

TEST (Song, RandomTreesNeverGiveASectionThatFailsToValidate)
{
    // The fixed seed makes all 3000 trials the same on every run.
    juce::Random random (99);
    const char* names[] = { "label", "bars", "meter", "tempo", "pattern", "volume", "subDivIndex", "other" };
    const char* texts[] = { "", "0", "-1", "7", "999", "1000", "4/4", "16/8", "0/0", "120", "20-400", "1,2,3", "nan", "inf",
                            "1e308", "Xx.o", "X", "..", "0.5", "-0", "1e-320", "   12  ", "\xff\xfe", "12/08" };

    for (int trial = 0; trial < 3000; ++trial)
    {
        juce::ValueTree s (Song::sectionType);

        // Six draws per trial can repeat a name, so later values overwrite earlier ones; "other"
        // adds an attribute the song does not know.
        for (int i = 0; i < 6; ++i)
        {
            const auto* name = names[random.nextInt (8)];
            if (random.nextBool())
                s.setProperty (name, texts[random.nextInt ((int) std::size (texts))], nullptr);
            else
                s.setProperty (name, random.nextDouble() * 2000.0 - 500.0, nullptr);
        }

        juce::ValueTree tree (Song::songType);
        tree.appendChild (s, nullptr);
        const auto song = Song::fromValueTree (tree);

        ASSERT_EQ (song.sections.size(), 1u);
        ASSERT_TRUE (song.validate().wasOk()) << song.validate().getErrorMessage() << " from " << s.toXmlString();

        const TempoMap map (song, {}, 48000.0);
        // Beyond validating, the clamped song must give the tempo map a finite, positive length at
        // 48 kHz.
        ASSERT_TRUE (std::isfinite (map.getLengthInSamples()) && map.getLengthInSamples() > 0.0);
    }
}

//==============================================================================
TEST (Setlist, AddRenameDuplicateRemoveAndMove)
{
    Setlist set;
    const auto song = [] (const char* name) { auto s = RandomSong::song (3, { 2 }); s.name = name; return s; };

    // add appends and returns the new song's index.
    EXPECT_EQ (set.add (song ("One")), 0);
    EXPECT_EQ (set.add (song ("Two")), 1);
    EXPECT_EQ (set.add (song ("Three")), 2);

    // Surrounding spaces are trimmed, a blank name is refused, and index 3 is past the end of
    // three songs.
    EXPECT_TRUE (set.rename (1, "  Deux ").wasOk());
    EXPECT_EQ (set[1].name, "Deux");
    EXPECT_EQ (set.rename (1, "   ").getErrorMessage(), "a song needs a name");
    EXPECT_TRUE (set.rename (3, "Four").failed());

    // The duplicate is inserted right after its source, named with " copy" added, and a bad index
    // returns -1.
    EXPECT_EQ (set.duplicate (0), 1);
    EXPECT_EQ (set[1].name, "One copy");
    EXPECT_EQ (set[1].sections, set[0].sections);
    EXPECT_EQ (set.duplicate (9), -1);

    const auto names = [&set]
    {
        juce::StringArray n;
        for (int i = 0; i < set.size(); ++i)
            n.add (set[i].name);
        return n.joinIntoString (",");
    };

    EXPECT_EQ (names(), "One,One copy,Deux,Three");
    // moveDown (0) swaps the first two songs and moveUp (3) swaps the last two, giving the order
    // checked next; moves off either end or from -1 return false.
    EXPECT_TRUE (set.moveDown (0));
    EXPECT_TRUE (set.moveUp (3));
    EXPECT_EQ (names(), "One copy,One,Three,Deux");
    EXPECT_FALSE (set.moveUp (0));
    EXPECT_FALSE (set.moveDown (3));
    EXPECT_FALSE (set.moveUp (-1));
    EXPECT_FALSE (set.moveDown (-1));

    // Removing index 2 drops "Three"; index 3 is past the end of the three songs left.
    EXPECT_TRUE (set.remove (2));
    EXPECT_FALSE (set.remove (3));
    EXPECT_FALSE (set.remove (-1));
    EXPECT_EQ (names(), "One copy,One,Deux");
}

TEST (Setlist, TheSetSurvivesItsTreeKeepingUnknownContent)
{
    Setlist set;
    for (int seed = 1; seed <= 5; ++seed)
        set.add (RandomSong::song (seed, { 10 }));

    auto tree = set.toValueTree();
    EXPECT_EQ (tree.getType(), Setlist::type);
    tree.setProperty ("chosen", 2, nullptr);
    // The unknown child goes in at index 2, between songs, to check that the reader skips it
    // without losing it or shifting the songs.
    tree.addChild (juce::ValueTree ("gig").setProperty ("venue", "The Crown", nullptr), 2, nullptr);
    tree.getChild (0).setProperty ("key", "E minor", nullptr);

    const auto back = Setlist::fromValueTree (throughXml (tree));
    // back carries unknown content that set lacks, yet the two compare equal, so equality looks
    // only at the setlist's own data.
    EXPECT_EQ (back, set);

    const auto written = back.toValueTree();
    EXPECT_EQ ((int) written["chosen"], 2);
    EXPECT_EQ (written.getChildWithName ("gig")["venue"].toString(), "The Crown");
    EXPECT_EQ (written.getChild (0)["key"].toString(), "E minor");
    EXPECT_EQ (Setlist::fromValueTree (written).toValueTree().toXmlString(), written.toXmlString());

    // An invalid tree gives an empty set rather than a failure.
    EXPECT_TRUE (Setlist::fromValueTree (juce::ValueTree()).isEmpty());
}

//==============================================================================
TEST (SongEditing, TypedFieldsAreTakenOrRefusedInWordsLeavingTheSectionAsItWas)
{
    using Field = Song::Section::Field;
    Song::Section section;
    section.bars = 4;
    section.tempo = Song::Tempo::constant (120.0);

    const auto refused = [&section] (Field field, const char* text, const char* said)
    {
        // A refused edit must also leave the section exactly as it was, not just report an error.
        const auto before = section;
        const auto result = section.setFromText (field, text);
        EXPECT_TRUE (result.failed()) << text;
        EXPECT_TRUE (result.getErrorMessage().contains (said)) << text << ": " << result.getErrorMessage();
        EXPECT_EQ (section, before) << text;
    };

    refused (Field::bars, "0", "1 to 999");
    refused (Field::bars, "1000", "1 to 999");
    refused (Field::bars, "2.5", "not a number of bars");
    refused (Field::bars, "12O", "not a number of bars");
    refused (Field::tempo, "500", "20 to 400");
    refused (Field::tempo, "fast", "not a tempo");
    // The section has no meter of its own yet, so a tempo for each beat is refused.
    refused (Field::tempo, "120,130", "needs the section's own meter");
    refused (Field::meter, "5/3", "2, 4 or 8");
    refused (Field::meter, "17/4", "1 to 16");
    refused (Field::meter, "four", "not a meter");
    refused (Field::pattern, "Xx", "own meter");
    refused (Field::volume, "1.5", "0 to 1");
    refused (Field::volume, "nan", "not a volume");
    refused (Field::label, "verse 2", "letters, digits");
    refused (Field::subdivision, "quintuplets", "not a subdivision");

    EXPECT_TRUE (section.setFromText (Field::meter, "3/4").wasOk());
    EXPECT_TRUE (section.setFromText (Field::pattern, "X.o").wasOk());
    EXPECT_EQ (section.toText (Field::pattern), "X.o");

    // A wrong number of accents is refused; a new meter keeps the accents it has beats for.
    refused (Field::pattern, "Xxxx", "one symbol a beat");
    // A longer meter keeps the three symbols it had and shows the new beats as 'x'; a shorter one
    // cuts the pattern to its first two.
    EXPECT_TRUE (section.setFromText (Field::meter, "5/8").wasOk());
    EXPECT_EQ (section.toText (Field::pattern), "X.oxx");
    EXPECT_TRUE (section.setFromText (Field::meter, "2/8").wasOk());
    EXPECT_EQ (section.toText (Field::pattern), "X.");

    EXPECT_TRUE (section.setFromText (Field::tempo, " 60-140 ").wasOk());
    EXPECT_EQ (section.toText (Field::tempo), "60-140");
    // Eight tempi fit 4 bars of 2/8; changing to 5 bars would need 10, so that edit is refused.
    EXPECT_TRUE (section.setFromText (Field::tempo, "60,70,80,90,100,110,120,130").wasOk());
    refused (Field::bars, "5", "tempi");
    // The name is accepted in lower case and written back capitalised.
    EXPECT_TRUE (section.setFromText (Field::subdivision, "triplets").wasOk());
    EXPECT_EQ (section.toText (Field::subdivision), "Triplets");
    EXPECT_TRUE (section.setFromText (Field::volume, "0.25").wasOk());
    EXPECT_EQ (section.toText (Field::volume), "0.25");
    EXPECT_TRUE (section.setFromText (Field::label, "Chorus_2").wasOk());

    // Empty text gives back the panel's choice where the section may leave it open.
    EXPECT_TRUE (section.setFromText (Field::subdivision, "").wasOk());
    EXPECT_FALSE (section.subdivisionIndex.has_value());
    // The tempo is made constant before the meter is cleared, since a tempo for each beat needs
    // the section's own meter, as the validation cases show.
    EXPECT_TRUE (section.setFromText (Field::tempo, "100").wasOk());
    EXPECT_TRUE (section.setFromText (Field::meter, "").wasOk());
    EXPECT_FALSE (section.meter.has_value());
    // Clearing the meter also drops the pattern, which needs the section's own meter.
    EXPECT_TRUE (section.pattern.empty());
    EXPECT_TRUE (section.validate().wasOk());
}
