/*
 * Tests KlickTempoMap's reading, writing, loading and saving of klick's tempo-map text, and, where
 * klick is found on the PATH, uses KlickRunner to check that klick accepts and refuses the same
 * maps. Parsed songs are built into TempoMaps so that tick times, beat levels and volumes can be
 * compared, either between a song and its written-then-read copy or against a reference made by
 * oneClickABeat. Random songs from RandomSong and random byte strings drive the parser, which must
 * return either a valid song or a non-empty error with no sections. The manual's example map
 * serves the first and last tests.
 */
#include "KlickRunner.h"
#include "RandomSong.h"
#include "engine/KlickTempoMap.h"
#include "engine/TempoMap.h"

#include <gtest/gtest.h>

namespace
{
    // The example map of klick's manual, as it prints it.
    const char* const manualExample =
        "intro:    8 120           # play 8 measures at 120 bpm (4/4)\n"
        "verse1:   12 120 X.x.     # 12 measures at 120 bpm, playing only the 1st and 3rd beat\n"
        "          4 120-140 X.x.  # gradually increase tempo to 140 bpm\n"
        "chorus1:  16 140\n"
        "bridge:   8 3/4 140 0.5   # change to 3/4 time, reduce volume\n"
        "          8 3/4 140       # normal volume again\n"
        "verse2:   12 120          # back to 4/4 (implied)\n"
        "chorus2:  16 140          # jump to 140 bpm\n"
        "outro:    6 140\n"
        "          2 140-80        # ritardando over the last 2 bars\n";

    // Maps each character of a pattern to a beat level: X accent, x normal, o soft, and any other
    // character silent, so "X.x." gives accent, silent, normal, silent; an empty string gives an
    // empty vector.
    std::vector<BeatLevel> levels (const char* text)
    {
        std::vector<BeatLevel> result;
        for (const auto* c = text; *c != 0; ++c)
            result.push_back (*c == 'X' ? BeatLevel::accent : (*c == 'x' ? BeatLevel::normal : (*c == 'o' ? BeatLevel::soft : BeatLevel::silent)));
        return result;
    }

    /** Two maps play alike: the same ticks at the same exact times, with the same accents and volumes. */
    void expectPlaysAlike (const TempoMap& a, const TempoMap& b)
    {
        // The counts are asserted first because the loop below only stops on a's end, so b's walk
        // stays in range only when both maps have the same number of ticks.
        ASSERT_EQ (a.getNumTicks(), b.getNumTicks());

        for (auto x = a.tickAt (0), y = b.tickAt (0); ! x.isEnd; x = a.nextTick (x), y = b.nextTick (y))
        {
            // Exact equality: a tick a sample off, or off by a fraction of a sample, fails.
            ASSERT_EQ (x.exactSample, y.exactSample) << "tick " << x.index;
            ASSERT_EQ (x.beatLevel, y.beatLevel) << "tick " << x.index;
            // Each volume is read from the section its own tick falls in, so the two maps must
            // agree on volume tick by tick.
            ASSERT_EQ (a.getSection (x.position.section).volume, b.getSection (y.position.section).volume);
        }
    }

    /** The song with every section clicking once a beat, as klick plays it. */
    Song oneClickABeat (Song song, const Song::Defaults& defaults)
    {
        // Mirrors the subdivision the parser picks for each beat value: 2 gives index 0 and 4
        // gives 1, as the 3/2 and 4/4 cases below show, and any other value gives 2, as 6/8 does.
        for (auto& s : song.sections)
        {
            // A section with no meter of its own takes the defaults' meter, as it plays.
            const auto value = s.meter.value_or (defaults.meter).beatValue;
            s.subdivisionIndex = value == 2 ? 0 : (value == 4 ? 1 : 2);
        }

        // The song came in by value, so the caller's copy keeps its own subdivisions.
        return song;
    }
}

// Ten lines give ten sections, and their bars add up to 8+12+4+16+8+8+12+16+6+2 = 92.
TEST (KlickTempoMap, ReadsTheManualsExample)
{
    const auto import = KlickTempoMap::parse (juce::String (manualExample));
    ASSERT_TRUE (import.wasOk()) << import.result.getErrorMessage();

    const auto& s = import.song.sections;
    ASSERT_EQ (s.size(), 10u);
    EXPECT_EQ (s[0].label, "intro");
    EXPECT_EQ (s[0].bars, 8);
    EXPECT_EQ (s[0].meter, (Song::TimeSignature { 4, 4 }));
    EXPECT_EQ (s[0].tempo, Song::Tempo::constant (120.0));
    // With no pattern given, each beat is clicked with the first accented, so 3/4 gets "Xxx"
    // below.
    EXPECT_EQ (s[0].pattern, levels ("Xxxx"));        // klick's default: beat 1 accented
    EXPECT_EQ (s[0].subdivisionIndex, 1);             // one click a quarter-note beat
    EXPECT_EQ (s[1].pattern, levels ("X.x."));
    // A line without a label gives a section with an empty label.
    EXPECT_EQ (s[2].label, "");
    EXPECT_EQ (s[2].tempo, Song::Tempo::ramp (120.0, 140.0));
    EXPECT_EQ (s[4].meter, (Song::TimeSignature { 3, 4 }));
    // The volume holds only for its own line: the next section is back at 1.0.
    EXPECT_EQ (s[4].volume, 0.5);
    EXPECT_EQ (s[4].pattern, levels ("Xxx"));
    EXPECT_EQ (s[5].volume, 1.0);
    // A line without a meter is 4/4, not the meter of the line before.
    EXPECT_EQ (s[6].meter, (Song::TimeSignature { 4, 4 }));
    EXPECT_EQ (s[9].tempo, Song::Tempo::ramp (140.0, 80.0));
    EXPECT_EQ (import.song.lengthInBars(), 92);
}

TEST (KlickTempoMap, TheTempoCountsQuarterNotesAndTheBeatIsClickedOnce)
{
    // klick's tempo counts quarter notes while the song's tempo counts beats, so 120 in 6/8
    // becomes 240 eighths, 60 in 3/2 becomes 30 halves, and ramps and per-beat lists scale the
    // same way.
    const auto import = KlickTempoMap::parse (juce::String ("2 6/8 120\n1 3/2 60\n1 5/8 100-150 X.x.x\n1 3/8 120,130,140\n"));
    ASSERT_TRUE (import.wasOk()) << import.result.getErrorMessage();

    const auto& s = import.song.sections;
    EXPECT_EQ (s[0].tempo, Song::Tempo::constant (240.0));
    EXPECT_EQ (s[0].subdivisionIndex, 2);
    EXPECT_EQ (s[1].tempo, Song::Tempo::constant (30.0));
    EXPECT_EQ (s[1].subdivisionIndex, 0);
    EXPECT_EQ (s[2].tempo, Song::Tempo::ramp (200.0, 300.0));
    EXPECT_EQ (s[3].tempo, Song::Tempo::eachBeat ({ 240.0, 260.0, 280.0 }));

    // Eighths 12000 samples apart at 48 kHz, half notes 96000.
    const TempoMap map (import.song, {}, 48000.0);
    EXPECT_EQ (map.getSection (0).ticksPerBar, 6);
    // At 240 eighths a minute an eighth lasts 0.25 s, which is 12000 samples at 48 kHz.
    EXPECT_EQ (map.exactSampleOf (1), 12000.0);
    // Tick 12 opens the 3/2 section after 2 bars of 6; at 30 halves a minute each half lasts 2 s,
    // which is 96000 samples.
    EXPECT_EQ (map.exactSampleOf (13) - map.exactSampleOf (12), 96000.0);
}

TEST (KlickTempoMap, AcceptsWhatKlickAccepts)
{
    // Spellings klick takes: labels, leading zeros, tabs, trailing dots, comments right after a
    // value or holding non-text bytes, blank lines, and a CRLF after a comment.
    const char* maps[] = {
        "a:1 120", "1 120.", "1 0120", "1\t120", "1 120#comment", "-: 1 120", "1 120 X.x. .5", "1 1/4 120 .",
        "1 120-140", "1 120 0", "1 120   ", "  # c\n1 120", "1 120 # \xff\xfe not text\n", "1 4/4 120 xxxx 1", "01 04/04 060",
        "1: 1 120", "1 120\n\n\n", "1 4/4 120,130,140,150", "1 2/2 40-800", "1 120 # comment\r\n"
    };

    const auto klick = KlickRunner::find();
    const juce::TemporaryFile wav (".wav");

    for (const auto* map : maps)
    {
        // Parsed from a pointer and a length so the bytes reach the parser exactly as written.
        const auto import = KlickTempoMap::parse (map, std::strlen (map));
        EXPECT_TRUE (import.wasOk()) << map << ": " << import.result.getErrorMessage();

        // Being accepted is not enough: the song must also pass its own validation.
        EXPECT_TRUE (import.song.validate().wasOk()) << map;

        if (klick.existsAsFile())
        {
            // An exit code of 0 means klick rendered the map to the WAV file.
            EXPECT_EQ (KlickRunner::render (std::string (map), wav.getFile()), 0) << "klick refused " << map;
        }
    }
}

TEST (KlickTempoMap, RejectsALineWithItsNumberAndWhy)
{
    // line is the line the error names, or 0 when the error is about the whole text; words must
    // appear in the message; klickRefuses says whether klick exits non-zero on the map.
    struct Case { const char* map; int line; const char* words; bool klickRefuses; };

    const Case cases[] = {
        // What klick itself refuses.
        { "0 120",                          1, "number of bars must be greater than zero", true },
        { "1 4/0 120",                      1, "invalid time signature", true },
        { "1 0/4 120",                      1, "invalid time signature", true },
        { "1 4/ 120",                       1, "not beats/note value", true },
        { "1 4 / 4 120",                    1, "the tempo 4: a beat's tempo must be 20 to 400", true },
        { "1 120-",                         1, "not a tempo", true },
        { "1 -140",                         1, "not a tempo", true },
        { "1 120-140-160",                  1, "not a tempo", true },
        { "1 +120",                         1, "not a tempo", true },
        { "1 1e2",                          1, "not a tempo", true },
        { "1 .",                            1, "not a tempo", true },
        { "1 0",                            1, "tempo must be greater than zero", true },
        { "1 0-120",                        1, "tempo must be greater than zero", true },
        { "1 120,130,140",                  1, "needs 4 values (1 bar of 4), not 3", true },
        { "2 3/4 90,90,90,90,90,90,90",     1, "needs 6 values (2 bars of 3), not 7", true },
        { "1 120,,130,140",                 1, "not a tempo", true },
        { "1 120 X.x",                      1, "3 symbols for 4 beats", true },
        { "1 120 Xox.",                     1, "soft beat ('o')", true },
        { "1 120 1e1",                      1, "neither a pattern", true },
        { "1 120 X.x. -1",                  1, "neither a pattern", true },
        { "1 120 X.x. 0.5 extra",           1, "nothing may follow the volume", true },
        { "1 120 0.5 X.x.",                 1, "nothing may follow the volume", true },
        { "1.5 120",                        1, "not a number of bars", true },
        { "a b: 1 120",                     1, "not a number of bars", true },
        { "a.b: 1 120",                     1, "label", true },
        { ": 1 120",                        1, "label", true },
        { "\xc3\xa9: 1 120",                1, "no part of a tempo map", true },
        { "a:",                             1, "a label but no bars", true },
        { "a: b: 1 120",                    1, "not a number of bars", true },
        { "1 4/4",                          1, "the tempo is missing", true },
        { "1 120\r\n",                      1, "carriage return", true },
        { "1\f120",                         1, "no part of a tempo map", true },
        { "1 .5e0x",                        1, "not a tempo", true },
        { "",                               0, "no section", true },
        { "# nothing but comments\n\n  \n", 0, "no section", true },
        { "\n",                             0, "no section", true },
        { "intro: 4 120\n\n# fine\nverse: 8 3/4 90 X.x\n2 4/4 9o\n", 5, "not a tempo", true },
        // What klick plays but a song cannot hold.
        { "1 450",                          1, "the tempo 450: a beat's tempo must be 20 to 400", false },
        { "1 6/8 250",                      1, "is 500 eighth notes a minute in 6/8", false },
        { "1 3/2 30",                       1, "is 15 half notes a minute in 3/2", false },
        { "1 120-0",                        1, "the ramp's last tempo 0", false },
        { "1 4/4 120,130,500,140",          1, "beat 3's tempo 500", false },
        { "1000 1/8 200",                   1, "1 to 999 bars, not 1000", false },
        { "1 17/4 120",                     1, "1 to 16 beats over 2, 4 or 8", false },
        { "1 4/16 120",                     1, "1 to 16 beats over 2, 4 or 8", false },
        { "1 4/1 120",                      1, "1 to 16 beats over 2, 4 or 8", false },
        { "1 120 1.5",                      1, "volume '1.5' is above 1", false },
        { "1 120\n1 120\n1 99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
          "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999",
                                            3, "a beat's tempo must be 20 to 400", false },
    };

    // When klick is missing, only the parser's answers are checked.
    const auto klick = KlickRunner::find();
    const juce::TemporaryFile wav (".wav");

    for (const auto& c : cases)
    {
        // A failed parse reports the line it stopped on; the multi-line case counts blank and
        // comment lines, so its fifth line is the one with "9o".
        const auto import = KlickTempoMap::parse (c.map, std::strlen (c.map));
        const auto message = import.result.getErrorMessage();

        EXPECT_TRUE (import.result.failed()) << c.map;
        // A failure must also leave no sections behind, not a partial song.
        EXPECT_EQ (import.line, c.line) << c.map << ": " << message;
        EXPECT_TRUE (message.contains (c.words)) << c.map << ": expected \"" << c.words << "\", got \"" << message << "\"";
        EXPECT_TRUE (import.song.sections.empty()) << c.map;

        // Messages for a line start with "line N: ", and messages about the whole text carry no
        // such prefix.
        EXPECT_EQ (message.startsWith ("line " + juce::String (c.line) + ": "), c.line > 0) << message;

        // klick agrees where the map is klick's to refuse, and plays the others (the bounded ones).
        if (klick.existsAsFile() && std::strlen (c.map) < 200)
        {
            // Only maps under 200 bytes are rendered, which leaves out the long tempo case; a
            // timeout gives -1 and so counts as a refusal.
            const auto code = KlickRunner::render (std::string (c.map), wav.getFile());
            EXPECT_EQ (code != 0, c.klickRefuses) << "klick exit code " << code << " for " << c.map;
        }
    }
}

TEST (KlickTempoMap, AnyBytesGiveASongOrAnError)
{
    // A fixed seed makes every run produce the same 20000 inputs.
    juce::Random random (1234);

    // Lines of the format's parts, right and wrong, and bytes of any value.
    const std::vector<std::vector<std::string>> parts = {
        { "", "", "a: ", "intro:", "b_-1:", "x y:", "\xc3\xa9:" },
        { "1", "4", "12", "999", "0", "1000", "1.5", "" },
        { "", "", "3/4", "6/8", "3/2", "16/8", "17/4", "4/16", "4/0", "7/" },
        { "120", "60-140", "300-40", "120,130,140,150", "90.5", ".5", "450", "30", "0", "120-", "1e2", "" },
        { "", "", "X.x.", "Xxx", "Xxxxxx", "X", "Xo", "...." },
        { "", "", "0.5", "1", "0", "1.5", "-1", "." },
        { "", "", "# comment", "#", "# \xff" },
    };
    // Each part is followed by one of these blanks, so spacing varies between parts.
    const char* blanks[] = { " ", "  ", "\t", " \t " };
    int accepted = 0;

    // Even trials build lines from the format's parts, and odd trials are raw bytes of any value.
    for (int trial = 0; trial < 20000; ++trial)
    {
        std::string bytes;

        if (trial % 2 == 0)
        {
            // One to three lines, each taking one choice from every group in order: label, bars,
            // meter, tempo, pattern, volume, comment; the repeated empty strings make leaving an
            // optional part out more likely.
            for (int line = 1 + random.nextInt (3); --line >= 0;)
            {
                for (const auto& choices : parts)
                    bytes += choices[(size_t) random.nextInt ((int) choices.size())] + blanks[random.nextInt (4)];

                // About one line in twenty ends with CRLF, which the parser refuses except after a
                // comment.
                bytes += random.nextInt (20) == 0 ? "\r\n" : "\n";
            }
        }
        else
        {
            // Up to 59 bytes, zero bytes included, which is why the size is passed along with the
            // pointer.
            for (int i = random.nextInt (60); --i >= 0;)
                bytes += (char) random.nextInt (256);
        }

        const auto import = KlickTempoMap::parse (bytes.data(), bytes.size());

        if (import.wasOk())
        {
            ++accepted;
            ASSERT_TRUE (import.song.validate().wasOk()) << bytes;
            // Anything accepted must also survive being written and read again.
            ASSERT_TRUE (KlickTempoMap::parse (KlickTempoMap::write (import.song, {})).wasOk()) << bytes;
        }
        else
        {
            ASSERT_TRUE (import.result.getErrorMessage().isNotEmpty());
            ASSERT_TRUE (import.song.sections.empty());
        }
    }

    // Requiring at least 50 accepted inputs keeps the generator from only reaching the error
    // paths.
    EXPECT_GT (accepted, 50);
    // A null pointer with a non-zero length must give a failed result.
    EXPECT_TRUE (KlickTempoMap::parse (nullptr, 100).result.failed());
}

TEST (KlickTempoMap, WhatItWritesReadsBackPlayingAlike)
{
    // Each seed gives a 40-section song limited to what klick can play.
    for (int seed = 1; seed <= 12; ++seed)
    {
        juce::Random random (seed);
        RandomSong::Options options;
        options.klickCompatible = true;
        options.numSections = 40;
        const auto song = RandomSong::song (random, options);
        const Song::Defaults defaults;      // klick's accents where a section has none of its own

        const auto map = KlickTempoMap::write (song, defaults);
        auto import = KlickTempoMap::parse (map);
        ASSERT_TRUE (import.wasOk()) << import.result.getErrorMessage() << "\n" << map;

        // Tempi go to quarter notes and back exactly, and the rest reads back as it was.
        for (size_t i = 0; i < song.sections.size(); ++i)
        {
            EXPECT_EQ (import.song.sections[i].label, song.sections[i].label);
            // Tempi are compared exactly: the conversion to quarter notes and back must lose
            // nothing for these songs.
            EXPECT_EQ (import.song.sections[i].tempo, song.sections[i].tempo) << "seed " << seed << " section " << i;
            EXPECT_EQ (import.song.sections[i].volume, song.sections[i].volume);
        }

        // The imported song is played with empty defaults, since the written map spells out every
        // pattern the song relied on.
        expectPlaysAlike (TempoMap (song, defaults, 48000.0), TempoMap (import.song, {}, 48000.0));
        // A klick-compatible song needs neither of the writer's explanatory comments.
        EXPECT_FALSE (map.contains ("klick has no soft click"));
        EXPECT_FALSE (map.contains ("Tocksley clicks this section in"));

        // Written again, the same text.
        import.song.name = song.name;
        // The name is copied over because parsing text does not restore it; with the name in
        // place, writing again must give the same text byte for byte.
        EXPECT_EQ (KlickTempoMap::write (import.song, {}), map);
    }
}

TEST (KlickTempoMap, WhatKlickCannotPlayIsWrittenAsCloseAsItComesWithAComment)
{
    for (int seed = 1; seed <= 12; ++seed)
    {
        juce::Random random (seed);
        // Not limited to klick: songs may have soft beats and other subdivisions, and random
        // defaults too.
        const auto song = RandomSong::song (random, { 40 });
        const auto defaults = RandomSong::defaults (random);

        const auto map = KlickTempoMap::write (song, defaults);
        const auto import = KlickTempoMap::parse (map);
        ASSERT_TRUE (import.wasOk()) << import.result.getErrorMessage() << "\n" << map;

        // The beats fall where they did, one click each, and a soft beat is a normal one.
        const TempoMap original (oneClickABeat (song, defaults), defaults, 44100.0);
        const TempoMap imported (import.song, {}, 44100.0);
        ASSERT_EQ (original.getNumTicks(), imported.getNumTicks());

        for (auto x = original.tickAt (0), y = imported.tickAt (0); ! x.isEnd; x = original.nextTick (x), y = imported.nextTick (y))
        {
            ASSERT_EQ (x.exactSample, y.exactSample);
            ASSERT_EQ (x.beatLevel == BeatLevel::soft ? BeatLevel::normal : x.beatLevel, y.beatLevel);
        }

        // Each line says what it could not.
        const auto lines = juce::StringArray::fromLines (map.trimEnd());
        // Two header lines, then one line per section.
        ASSERT_EQ (lines.size(), 2 + (int) song.sections.size());
        // Only section properties are read here, so a sample rate of 1.0 is enough.
        const TempoMap asPlayed (song, defaults, 1.0);

        for (size_t i = 0; i < song.sections.size(); ++i)
        {
            const auto& played = asPlayed.getSection ((int) i);
            const auto& line = lines[(int) i + 2];
            // Only the first beatsPerBar entries are searched, since a pattern may hold entries
            // beyond the bar's beats.
            const bool soft = std::find (played.pattern.begin(), played.pattern.begin() + played.beatsPerBar, BeatLevel::soft)
                                  != played.pattern.begin() + played.beatsPerBar;

            // The soft-beat note appears exactly when the section has a soft beat.
            EXPECT_EQ (line.contains ("soft beats (o) written as x: klick has no soft click"), soft) << line;
            // The subdivision note appears exactly when the section is clicked in a note value
            // other than its beat.
            EXPECT_EQ (line.contains ("Tocksley clicks this section in"), played.subdivisionNoteValue != played.beatValue) << line;
        }
    }
}

TEST (KlickTempoMap, WritesAReadableMap)
{
    Song song;
    song.name = "Set opener\nwith a second line";

    Song::Section intro;
    intro.label = "intro";
    intro.bars = 2;
    intro.meter = Song::TimeSignature { 6, 8 };
    intro.tempo = Song::Tempo::constant (240.0);
    song.sections.push_back (intro);

    Song::Section verse;
    verse.bars = 3;
    verse.tempo = Song::Tempo::ramp (30.0, 45.5);
    verse.pattern = levels ("Xo.");
    verse.meter = Song::TimeSignature { 3, 2 };
    verse.volume = 0.25;
    verse.subdivisionIndex = 1;
    song.sections.push_back (verse);

    // The name's newline becomes a space; 240 eighths become 120 quarters; the 3/2 ramp 30 to 45.5
    // halves becomes 60 to 91 quarters; "Xo." becomes "Xx."; an unlabelled section gets no label;
    // and one line can carry both notes, separated by a semicolon.
    EXPECT_EQ (KlickTempoMap::write (song, {}),
               "# Set opener with a second line, from Tocksley\n"
               "# [label:] bars meter tempo [pattern] [volume]; the tempo counts quarter notes\n"
               "intro: 2 6/8 120  # Tocksley clicks this section in quarter notes; klick clicks each beat of 6/8 once\n"
               "3 3/2 60-91 Xx. 0.25  # soft beats (o) written as x: klick has no soft click; Tocksley clicks this section in"
               " quarter notes; klick clicks each beat of 3/2 once\n");
}

TEST (KlickTempoMap, LoadsAFileNamedAfterIt)
{
    // createTempFile gives a path that does not yet exist, which is then made a directory.
    const auto dir = juce::File::createTempFile ("maps");
    ASSERT_TRUE (dir.createDirectory());

    const auto file = dir.getChildFile ("Night Train.klick");
    file.replaceWithData (manualExample, std::strlen (manualExample));

    const auto import = KlickTempoMap::load (file);
    EXPECT_TRUE (import.wasOk()) << import.result.getErrorMessage();
    // A loaded song is named after its file, without the extension.
    EXPECT_EQ (import.song.name, "Night Train");
    EXPECT_EQ (import.song.sections.size(), 10u);

    EXPECT_TRUE (KlickTempoMap::load (dir.getChildFile ("missing.txt")).result.getErrorMessage().contains ("no file"));

    // Saved with the line ends klick reads, and read back the same.
    const auto saved = dir.getChildFile ("Night Train 2.txt");
    ASSERT_TRUE (KlickTempoMap::save (import.song, {}, saved).wasOk());
    // No carriage returns are written, since the parser refuses a line ending in CRLF after a
    // value.
    EXPECT_FALSE (saved.loadFileAsString().containsChar ('\r'));
    EXPECT_EQ (KlickTempoMap::load (saved).song.sections, import.song.sections);
    // Saving into a folder that does not exist must fail, not create the folder.
    EXPECT_TRUE (KlickTempoMap::save (import.song, {}, dir.getChildFile ("no such folder/map.txt")).failed());

    const auto big = dir.getChildFile ("big.txt");
    {
        juce::FileOutputStream out (big);
        // 500000 lines of 16 bytes make 8,000,000 bytes, which load refuses for size alone.
        for (int i = 0; i < 500000; ++i)
            out << "1 120 # padding\n";
    }
    EXPECT_TRUE (KlickTempoMap::load (big).result.getErrorMessage().contains ("larger than a tempo map can be"));

    // Removes the directory and every file the test wrote into it.
    dir.deleteRecursively();
}
