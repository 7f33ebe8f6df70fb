/*
 * Tests the CLI's render --map against a tempo map's own arithmetic and, when it is installed,
 * against the external renderer that KlickRunner drives. Each test writes a map into a temporary
 * file, runs the CLI through CliRunner::run, reads the left channel of the resulting WAV with
 * readLeft and finds its clicks with ClickMatching::findScaled. The clicks are then compared with
 * the external render, with exact tick samples that SongReference::ticks computes from the map as
 * KlickTempoMap::load reads it back, or with positions worked out by hand. The last two tests
 * cover labels, count-in, --seconds and --subdivision, and a bad map or flag that must give exit
 * code 2 and one line of output.
 */
#include "ClickMatching.h"
#include "CliRunner.h"
#include "KlickRunner.h"
#include "RandomSong.h"
#include "SongReference.h"
#include "engine/KlickTempoMap.h"

#include <gtest/gtest.h>

// tocksley-cli render --map: a klick tempo map rendered with the engine, checked
// against the plain arithmetic of the map and against klick's own rendering.

namespace
{
    using CliRunner::run;

    // Covers labels, trailing # comments, tempo ramps, a beat pattern, a meter change with a
    // volume, and a return to the implied 4/4.
    const char* const manualsExample =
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

    /** Our own: half, quarter and eighth notes, ramps both ways, a tempo a beat, silences, volumes. */
    const char* const ownMap =
        "halves:  2 3/2 60\n"
        "         3 5/4 97 X.xx.\n"
        "odd:     2 7/8 150 X..x..x 0.5\n"
        "up:      4 6/8 60-140 X..x..\n"
        "down:    3 4/4 180-70 0.75\n"
        "each:    1 3/8 120,130,140\n"
        "         2 2/2 40,50,60,70 Xx\n"
        "         2 12/8 77.25-190.5 Xx.xx.xx.xx. 0.9\n"
        "hush:    2 4/4 133 ....\n"
        "last:    3 2/4 113-41.5 xX\n";

    // A file that cannot be opened gives an empty vector, which the size and count assertions
    // after it then catch.
    std::vector<float> readLeft (const juce::File& wav)
    {
        auto reader = CliRunner::openWav (wav);
        std::vector<float> left (reader != nullptr ? (size_t) reader->lengthInSamples : 0);

        if (reader != nullptr)
        {
            // Only one destination channel is given, so only the first channel of the file is
            // read.
            float* channels[] = { left.data() };
            reader->read (channels, 1, 0, (int) left.size());
        }

        return left;
    }

    // The file is replaced each time, so one temporary file can serve every case in a loop.
    juce::File writeMap (const juce::TemporaryFile& file, const juce::String& text)
    {
        file.getFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return file.getFile();
    }
}

TEST (CliMap, MapsClickOnTheSameSamplesAsKlickWithItsAccentsSilencesAndVolumes)
{
    // The comparison needs the external program, so without it the test is skipped rather than
    // failed.
    if (! KlickRunner::find().existsAsFile())
        GTEST_SKIP() << "klick is not installed";

    RandomSong::Options options;
    options.klickCompatible = true;
    options.numSections = 40;
    options.maxBars = 3;
    // The fixed seed 11 makes the random song the same on every run.
    auto random = RandomSong::song (11, options);

    // klick reads its tempi in single precision: tempi on a sixteenth of a BPM read exactly.
    for (auto& s : random.sections)
    {
        // Rounds a tempo to a step of beatValue/64 BPM, then clamps it to 20–400. For a
        // quarter-note beat (beatValue 4) the step is 1/16: 120.03 becomes round(1920.48) = 1920
        // steps, which is exactly 120.0.
        const auto onGrid = [&s] (double bpm)
        {
            const auto step = s.meter->beatValue / 64.0;
            return juce::jlimit (20.0, 400.0, std::round (bpm / step) * step);
        };

        s.tempo.first = onGrid (s.tempo.first);
        s.tempo.last = onGrid (s.tempo.last);
        for (auto& bpm : s.tempo.perBeat)
            bpm = onGrid (bpm);
    }

    // The third map is not written by hand: KlickTempoMap::write produces it from the rounded
    // random song.
    for (const auto& [name, text] : { std::pair ("the manual's example", juce::String (manualsExample)),
                                      std::pair ("our own map", juce::String (ownMap)),
                                      std::pair ("a random song of 40 sections", KlickTempoMap::write (random, {})) })
    {
        const juce::TemporaryFile map (".txt"), ours (".wav"), theirs (".wav");
        writeMap (map, text);

        ASSERT_EQ (KlickRunner::render (map.getFile(), theirs.getFile(), 48000), 0) << name;
        const auto result = run ({ "render", "--map", map.getFile().getFullPathName(), "--rate", "48000", "--out", ours.getFile().getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // The click counts must match first, because the checks below pair the two lists by index.
        const auto klickClicks = KlickRunner::findClicks (theirs.getFile());
        const auto ourClicks = ClickMatching::findScaled (readLeft (ours.getFile()), ClickMatching::Samples (0, 48000.0));
        ASSERT_EQ (ourClicks.size(), klickClicks.size()) << name;
        ASSERT_FALSE (ourClicks.empty());

        // Each program's loudness at full volume: its loudest accent and normal click.
        float klickFull[2] = {}, ourFull[2] = {};
        // Takes the loudest click of each kind (index 0 normal, 1 accent, from our accent flag) as
        // that program's full volume. Gains are then compared as shares of it, so the two
        // programs' different overall levels cancel out.
        for (size_t i = 0; i < ourClicks.size(); ++i)
        {
            klickFull[ourClicks[i].accent] = juce::jmax (klickFull[ourClicks[i].accent], klickClicks[i].peak);
            ourFull[ourClicks[i].accent] = juce::jmax (ourFull[ourClicks[i].accent], ourClicks[i].gain);
        }

        int sameSample = 0;

        for (size_t i = 0; i < ourClicks.size(); ++i)
        {
            const auto& ourClick = ourClicks[i];
            const auto& klickClick = klickClicks[i];

            // The one-sample assertion stops at the first large miss; the exact-sample count below
            // then requires every click to be on the very same sample.
            ASSERT_LE (std::abs (ourClick.position - klickClick.sample), 1) << name << ", click " << i;
            sameSample += ourClick.position == klickClick.sample ? 1 : 0;
            EXPECT_EQ (ourClick.accent, klickClick.accent) << name << ", click " << i;

            // The same share of full volume, within klick's 16-bit steps.
            const auto kind = ourClick.accent ? 1 : 0;
            // The tolerance is two 16-bit steps scaled to the share, plus 1e-4. With klickFull 0.5
            // this is 2/32768/0.5 ≈ 1.22e-4, plus 1e-4, about 2.2e-4.
            EXPECT_NEAR (ourClick.gain / ourFull[kind], klickClick.peak / klickFull[kind], 2.0f / 32768.0f / klickFull[kind] + 1.0e-4f)
                << name << ", click " << i;
        }

        EXPECT_EQ (sameSample, (int) ourClicks.size()) << name;
        std::cout << "[ klick    ] " << name << ": " << ourClicks.size() << " clicks, " << sameSample << " on klick's very sample" << std::endl;
    }
}

TEST (CliMap, RandomMapsTickOnTheExactMapAtEveryRateAndBlockSize)
{
    RandomSong::Options options;
    options.klickCompatible = true;
    options.numSections = 100;
    options.maxBars = 1;
    options.longBars = 2;

    // Each run is a seed, a sample rate given as the CLI's text argument, and a block size; 333 is
    // not a power of two.
    const std::tuple<int, const char*, int> runs[] = { { 1, "44100", 1024 }, { 2, "48000", 64 }, { 3, "96000", 4096 }, { 4, "22050", 333 } };

    for (const auto& [seed, rate, block] : runs)
    {
        auto song = RandomSong::song (seed, options);

        // Quick tempi, so that a hundred sections render in a few seconds of CPU.
        for (auto& s : song.sections)
        {
            // Maps any tempo into 150–400 BPM: 60 becomes 210, and 300 becomes 150 + 50 = 200.
            const auto quick = [] (double bpm) { return 150.0 + std::fmod (bpm, 250.0); };
            s.tempo.first = quick (s.tempo.first);
            s.tempo.last = quick (s.tempo.last);
            for (auto& bpm : s.tempo.perBeat)
                bpm = quick (bpm);
        }

        const juce::TemporaryFile map (".txt"), wav (".wav");
        // The reference is built from the map as it loads back, so any rounding in the text format
        // is part of what the engine must match.
        ASSERT_TRUE (KlickTempoMap::save (song, {}, map.getFile()).wasOk());

        // What klick's map gives back is the song the engine is to play.
        const auto imported = KlickTempoMap::load (map.getFile());
        ASSERT_TRUE (imported.wasOk()) << imported.result.getErrorMessage();

        const auto result = run ({ "render", "--map", map.getFile().getFullPathName(), "--rate", rate, "--block", juce::String (block),
                                   "--out", wav.getFile().getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto sampleRate = juce::String (rate).getDoubleValue();
        const auto output = readLeft (wav.getFile());
        const auto clicks = ClickMatching::findScaled (output, ClickMatching::Samples (0, sampleRate));
        // The last reference entry marks the song's end: it is used only for the length, never as
        // a click.
        const auto reference = SongReference::ticks (imported.song, {}, sampleRate);

        // The render lasts the whole map.
        EXPECT_EQ ((juce::int64) output.size(), (juce::int64) std::llround ((double) reference.back().exactSample)) << rate;

        std::vector<int64_t> expected;
        // The loop skips the final end entry and leaves out beats that are silent or in sections
        // at volume 0. The 1e-6 added before floor keeps an exact sample computed as n − tiny from
        // flooring down to n − 1.
        for (size_t i = 0; i + 1 < reference.size(); ++i)
        {
            const auto& section = imported.song.sections[(size_t) reference[i].section];
            const auto beat = (size_t) reference[i].tick;
            if (section.volume > 0.0 && section.pattern[beat] != BeatLevel::silent)
                expected.push_back ((int64_t) std::floor (reference[i].exactSample + 1.0e-6L));
        }

        // The last click may lie too close to the end for all its first samples to be matched.
        ASSERT_GE (clicks.size() + 1, expected.size()) << rate;
        // Only clicks actually found are compared, each with the expected tick at the same index.
        for (size_t i = 0; i < clicks.size(); ++i)
            ASSERT_EQ (clicks[i].position, expected[i]) << "rate " << rate << ", block " << block << ", click " << i;
    }
}

TEST (CliMap, LabelsCountInAndSecondsChooseWhatIsRendered)
{
    const juce::TemporaryFile map (".txt"), wav (".wav");
    // Section a is 2 bars of 4/4 at 120, b is 1 bar of 3/4 at 60, and c is 1 bar of 2/4 at 240.
    writeMap (map, "a: 2 4/4 120\nb: 1 3/4 60\nc: 1 2/4 240\n");

    // From b on, after a bar of b's three beats at 60: b's three beats and c's two.
    const auto result = run ({ "render", "--map", map.getFile().getFullPathName(), "--label", "b", "--count-in", "1",
                               "--out", wav.getFile().getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto output = readLeft (wav.getFile());
    // No --rate is given, and the expected sizes assume 48000. The count-in bar is 3 beats at 60
    // BPM (3 × 48000), b is the same again, and c has 2 beats of 12000 samples each at 240 BPM:
    // 312000 in all.
    EXPECT_EQ ((int) output.size(), 48000 * 3 + 48000 * 3 + 12000 * 2);

    const auto clicks = ClickMatching::findScaled (output, ClickMatching::Samples (0, 48000.0));
    std::vector<int64_t> positions;
    for (const auto& c : clicks)
        positions.push_back (c.position);

    // The count-in clicks fall at 0, 48000 and 96000, b's at 144000, 192000 and 240000, and c's at
    // 288000 and 300000.
    const std::vector<int64_t> expected { 0, 48000, 96000, 144000, 192000, 240000, 288000, 300000 };
    ASSERT_EQ (positions, expected);

    // The first beat of each bar is accented: the count-in's, b's and c's.
    for (const size_t accented : { 0, 3, 6 })
        EXPECT_TRUE (clicks[accented].accent) << accented;

    // --seconds cuts the map short.
    ASSERT_EQ (run ({ "render", "--map", map.getFile().getFullPathName(), "--seconds", "1.5", "--out", wav.getFile().getFullPathName() }).exitCode, 0);
    // 1.5 s at 48000 gives 72000 samples.
    EXPECT_EQ (readLeft (wav.getFile()).size(), 72000u);

    // --subdivision subdivides every section's beat: eighths in a's 4/4.
    ASSERT_EQ (run ({ "render", "--map", map.getFile().getFullPathName(), "--subdivision", "2", "--seconds", "2",
                      "--out", wav.getFile().getFullPathName() }).exitCode, 0);
    // Two seconds of a at 120 BPM hold 4 beats; subdivided by 2, that makes 8 clicks.
    EXPECT_EQ (ClickMatching::findScaled (readLeft (wav.getFile()), ClickMatching::Samples (0, 48000.0)).size(), 8u);
}

TEST (CliMap, ABadMapOrLabelIsOneLineNamingTheFileAndExitsWithTwo)
{
    const juce::TemporaryFile map (".txt"), wav (".wav");

    struct Case { juce::String text; juce::StringArray extra; juce::String said; };
    const Case cases[] = {
        { "4 120\n4 4/4 500\n", {}, "line 2" },
        { "intro: 4 120\n# a comment\n2 7/4 90 Xx\n", {}, "line 3" },
        { "", {}, "" },
        { "4 120\n", { "--label", "chorus" }, "--label" },
    };

    for (const auto& c : cases)
    {
        writeMap (map, c.text);
        juce::StringArray arguments { "render", "--map", map.getFile().getFullPathName(), "--out", wav.getFile().getFullPathName() };
        arguments.addArray (c.extra);

        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 2) << c.text;
        EXPECT_TRUE (result.output.startsWith ("tocksley-cli render: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.said)) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output;

        // The map's path is required only for errors in the map's contents, not for a flag error
        // such as an unknown label.
        if (c.extra.isEmpty())
        {
            EXPECT_TRUE (result.output.contains (map.getFile().getFullPathName())) << result.output;
        }
    }

    const auto missing = run ({ "render", "--map", "/nonexistent/map.txt", "--out", wav.getFile().getFullPathName() });
    EXPECT_EQ (missing.exitCode, 2);
    EXPECT_TRUE (missing.output.contains ("/nonexistent/map.txt")) << missing.output;

    // --label without --map must fail and point to --map.
    const auto labelAlone = run ({ "render", "--label", "x", "--out", wav.getFile().getFullPathName() });
    EXPECT_EQ (labelAlone.exitCode, 2);
    EXPECT_TRUE (labelAlone.output.contains ("--map")) << labelAlone.output;
}
