#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

/**
    klick, the peer program, run on a tempo map to render it to a WAV file, and
    the clicks found in what it rendered. Its export is bounded by the shell's
    file-size limit; it is never given a label to start from (-l), with which
    an export never ends.
*/
struct KlickRunner
{
    /** klick on the PATH, or a file that does not exist. */
    static juce::File find()
    {
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", {}))
        {
            const auto candidate = juce::File::createFileWithoutCheckingPath (dir).getChildFile ("klick");
            if (dir.startsWithChar ('/') && candidate.existsAsFile())
                return candidate;
        }

        return {};
    }

    /** klick's exit code for a map (non-zero when it refuses it or crashes on it), -1 if it did not finish within a minute. */
    static int render (const juce::File& map, const juce::File& wav, int sampleRate = 48000, int maxKiB = 400 * 1024)
    {
        juce::ChildProcess klick;
        // Not exec'd: the shell turns a crash (klick crashes on an empty map) into an exit code the framework reports.
        const auto script = "ulimit -f " + juce::String (maxKiB) + "; \"$0\" -f \"$1\" -W \"$2\" -r " + juce::String (sampleRate)
                            + " -s 0 >/dev/null 2>&1";

        if (! klick.start (juce::StringArray { "/bin/sh", "-c", script, find().getFullPathName(), map.getFullPathName(),
                                               wav.getFullPathName() }))
            return -1;

        klick.readAllProcessOutput();

        if (! klick.waitForProcessToFinish (60000))
        {
            klick.kill();
            return -1;
        }

        return (int) klick.getExitCode();
    }

    /** klick's exit code for a map given as its bytes. */
    static int render (const std::string& mapBytes, const juce::File& wav, int sampleRate = 48000)
    {
        const juce::TemporaryFile map (".txt");
        map.getFile().replaceWithData (mapBytes.data(), mapBytes.size());
        return render (map.getFile(), wav, sampleRate);
    }

    struct Click
    {
        juce::int64 sample;     // the first sample of the click
        bool accent;            // klick's accent sound, told from its normal one by its pitch
        float peak;             // the loudest sample of its start
    };

    /** The clicks of a rendering made with the square-wave sound (-s 0): each starts at full
        amplitude on its first sample, after a silence, and the accent's pitch is an octave above the normal's. */
    static std::vector<Click> findClicks (const juce::File& wav)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (wav), true));
        std::vector<Click> clicks;

        if (reader == nullptr)
            return clicks;

        const auto length = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> audio (1, length);
        reader->read (&audio, 0, length, 0, true, false);

        const auto* x = audio.getReadPointer (0);
        const auto rate = reader->sampleRate;
        const auto silence = (int) (rate * 0.008);
        const float threshold = 0.5f / 32768.0f;
        int quietFor = silence;

        for (int i = 0; i < length; ++i)
        {
            if (std::abs (x[i]) <= threshold)
            {
                ++quietFor;
                continue;
            }

            if (quietFor >= silence)
            {
                // The first half period: half a millisecond for the accent (1 kHz), at least 0.7 ms for the normal click (500 Hz).
                int halfPeriod = 1;
                while (i + halfPeriod < length && (x[i + halfPeriod] > 0) == (x[i] > 0))
                    ++halfPeriod;

                float peak = 0;
                for (int j = i; j < juce::jmin (length, i + (int) (rate * 0.004)); ++j)
                    peak = juce::jmax (peak, std::abs (x[j]));

                clicks.push_back ({ (juce::int64) i, halfPeriod < (int) (rate * 0.0006), peak });
            }

            quietFor = 0;
        }

        return clicks;
    }
};
