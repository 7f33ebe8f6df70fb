/*
 * Checks the CLI's timing command against a take whose every note time is known. The CLI first
 * renders its own click track, and writeTake mixes a quieter, delayed copy of it with noise-burst
 * notes at set offsets, remembering each in a Truth. The timing command reads that take with the
 * same click flags and a 20 ms latency. Its output is split into comma-separated note lines and
 * "#" figure lines, and both are checked against the Truth list. A second test feeds it arguments
 * it must refuse with exit code 2 and one line of output.
 */
#include "CliRunner.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    constexpr double rate = 44100.0;
    constexpr double bpm = 100.0;
    // 882 samples at 44100 is 20 ms, matching the --latency-ms 20 passed to the timing command.
    constexpr int roundTrip = 882;   // 20 ms

    // One note as the timing command should report it: its start sample, 1-based bar and beat, and
    // its offset in ms from its beat after the round trip.
    struct Truth
    {
        juce::int64 sample;
        int bar, beat;
        double offsetMs;
    };

    /** A take against the click of "--bpm 100 --beats 3 --play-bars 2 --mute-bars 1": a note
        on every beat from bar 1, in silent bar 3 at 104 BPM from its first beat, and the click's
        own sound a round trip late, 12 dB under the notes. */
    std::vector<Truth> writeTake (const juce::File& take, const juce::File& click)
    {
        const auto clickTrack = CliRunner::openWav (click);
        const auto length = (int) clickTrack->lengthInSamples;
        juce::AudioBuffer<float> clicks (2, length), audio (1, length);
        clickTrack->read (&clicks, 0, length, 0, true, true);
        audio.clear();
        // The bleed is the click's first channel, delayed by the round trip at 0.125, a quarter of
        // the notes' 0.5: 12 dB under them.
        audio.addFrom (0, roundTrip, clicks, 0, 0, length - roundTrip, 0.125f);

        std::vector<Truth> truth;
        juce::Random random (3);
        const auto beat = rate * 60.0 / bpm;

        // 21 notes are 7 bars of 3 beats; each beat is 26460 samples long.
        for (int k = 0; k < 21; ++k)
        {
            const auto bar = k / 3 + 1, beatInBar = k % 3 + 1;
            auto offsetMs = std::sin (k * 1.7) * 15.0;

            // Bar 3 is silent: the player runs ahead at 104 BPM from its first beat.
            if (bar == 3)
                offsetMs = (k - 6) * (60000.0 / 104.0 - 60000.0 / bpm) + 2.0;

            const auto at = (juce::int64) std::llround (std::floor (k * beat) + roundTrip + offsetMs * rate / 1000.0);
            // The recorded offset is recomputed from the rounded sample, so it is exact to within
            // one sample of the take.
            truth.push_back ({ at, bar, beatInBar, (double) (at - roundTrip - (juce::int64) std::floor (k * beat)) * 1000.0 / rate });

            for (int i = 0; i < 2000; ++i)
                audio.addSample (0, (int) at + i, 0.5f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-i / 600.0f));
        }

        for (int i = 0; i < length; ++i)
            audio.addSample (0, i, 0.0003f * (random.nextFloat() * 2.0f - 1.0f));

        take.deleteFile();
        // The take is written as 24-bit mono at 44100 Hz, the rate the timing command must read
        // from the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            take.createOutputStream().release(), rate, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, length);
        return truth;
    }

    // Render and timing share these flags so both work on the same grid of beats and silent bars.
    const juce::StringArray clickFlags { "--bpm", "100", "--beats", "3", "--play-bars", "2", "--mute-bars", "1" };
}

TEST (CliTiming, PrintsEveryNoteAndTheFiguresOfTheTake)
{
    const juce::TemporaryFile click (".wav"), take (".wav");
    auto render = juce::StringArray { "render", "--rate", "44100", "--seconds", "13.5", "--out", click.getFile().getFullPathName() };
    render.addArray (clickFlags);
    ASSERT_EQ (CliRunner::run (render).exitCode, 0);

    const auto truth = writeTake (take.getFile(), click.getFile());

    auto arguments = juce::StringArray { "timing", "--in", take.getFile().getFullPathName(), "--latency-ms", "20" };
    arguments.addArray (clickFlags);
    // Only stdout is captured, so every line parsed is output, not diagnostics.
    const auto result = CliRunner::run (arguments, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::StringArray notes, figures;
    for (const auto& line : juce::StringArray::fromLines (result.output.trim()))
    {
        if (line.startsWith ("#"))
            figures.add (line);
        else
            notes.add (line);
    }

    ASSERT_EQ (notes.size(), (int) truth.size()) << result.output;

    for (size_t i = 0; i < truth.size(); ++i)
    {
        // The note fields are time in seconds, bar, beat, a fourth field expected to be 1, and the
        // offset in ms.
        const auto fields = juce::StringArray::fromTokens (notes[(int) i], ",", {});
        ASSERT_EQ (fields.size(), 5) << notes[(int) i];
        EXPECT_NEAR (fields[0].getDoubleValue(), (double) truth[i].sample / rate, 0.0005) << notes[(int) i];
        EXPECT_EQ (fields[1].getIntValue(), truth[i].bar);
        EXPECT_EQ (fields[2].getIntValue(), truth[i].beat);
        EXPECT_EQ (fields[3].getIntValue(), 1);
        EXPECT_NEAR (fields[4].getDoubleValue(), truth[i].offsetMs, 0.5) << notes[(int) i];
    }

    EXPECT_TRUE (figures.contains ("# notes 21")) << figures.joinIntoString ("\n");
    // None of the bleed may be counted as a note.
    EXPECT_TRUE (figures.contains ("# extra 0")) << figures.joinIntoString ("\n");

    double mean = 0.0;
    for (const auto& note : truth)
        mean += note.offsetMs / (double) truth.size();

    for (const auto& line : figures)
    {
        const auto words = juce::StringArray::fromTokens (line.substring (1), true);

        if (words[0] == "mean_ms")
        {
            EXPECT_NEAR (words[1].getDoubleValue(), mean, 0.3);
        }
        else if (words[0] == "gap")
        {
            // The gap is bar 3 alone; its fourth word is the tempo played in it (about 104) and
            // its sixth the offset of the next note, truth[9], the first beat of bar 4.
            EXPECT_EQ (words[1], "3-3");
            EXPECT_NEAR (words[3].getDoubleValue(), 104.0, 0.3) << line;
            EXPECT_NEAR (words[5].getDoubleValue(), truth[9].offsetMs, 0.5) << line;
        }
    }

    EXPECT_EQ (figures.size(), 1 + 4 + 3 + 2 + 1) << figures.joinIntoString ("\n");   // header, figures, beats, gaps, last 8 bars
    double expectedBeat2 = 0.0;
    // The second beats are notes 1, 4, …, 19: seven of them, hence the division by 7.
    for (size_t i = 1; i < truth.size(); i += 3)
        expectedBeat2 += truth[i].offsetMs / 7.0;

    auto foundBeat2 = false;
    for (const auto& line : figures)
        if (line.startsWith ("# beat 2 mean_ms "))
        {
            EXPECT_NEAR (line.fromLastOccurrenceOf (" ", false, false).getDoubleValue(), expectedBeat2, 0.3) << line;
            foundBeat2 = true;
        }

    EXPECT_TRUE (foundBeat2) << figures.joinIntoString ("\n");
}

TEST (CliTiming, RefusesWhatItCannotReadInOneLine)
{
    const juce::TemporaryFile text (".wav"), take (".wav");
    text.getFile().replaceWithText ("this is not audio");
    auto render = juce::StringArray { "render", "--rate", "44100", "--seconds", "1", "--out", take.getFile().getFullPathName() };
    // A one-second click render serves as a take that can really be read, so the refusals below
    // come from the flags, not the file.
    ASSERT_EQ (CliRunner::run (render).exitCode, 0);
    const auto path = take.getFile().getFullPathName();

    // The cases are: no --in, a missing file, text that is not audio, a NaN tempo, the pattern
    // "Xx", a rate unlike the take's, a negative latency, and --out, which the timing command does
    // not take.
    for (const auto& arguments : { juce::StringArray { "timing" },
                                   juce::StringArray { "timing", "--in", "/nonexistent.wav" },
                                   juce::StringArray { "timing", "--in", text.getFile().getFullPathName() },
                                   juce::StringArray { "timing", "--in", path, "--bpm", "nan" },
                                   juce::StringArray { "timing", "--in", path, "--pattern", "Xx" },
                                   juce::StringArray { "timing", "--in", path, "--rate", "48000" },
                                   juce::StringArray { "timing", "--in", path, "--latency-ms", "-3" },
                                   juce::StringArray { "timing", "--in", path, "--out", "x.wav" } })
    {
        const auto result = CliRunner::run (arguments);
        EXPECT_EQ (result.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("tocksley-cli timing: ")) << result.output;
    }

    // The take's own rate, given again, is no fault.
    EXPECT_EQ (CliRunner::run ({ "timing", "--in", path, "--rate", "44100" }).exitCode, 0);
}
