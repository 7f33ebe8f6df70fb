// Writes what LISTEN weighs for each candidate beat of an audio file, every quarter
// of a second: one line a candidate, "time_s bpm term...", the terms in the order of
// LevelEvidence::terms(). bench/fit_listen_weights.py fits LevelEvidence's weights
// on these lines.
//
// Usage: tocksley-listen-evidence FILE

#include "engine/TempoDetector.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cstdio>
#include <memory>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tocksley-listen-evidence FILE\n");
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File::getCurrentWorkingDirectory()
                                                                                        .getChildFile (argv[1])));

    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0)
    {
        std::fprintf (stderr, "tocksley-listen-evidence: %s is missing or not an audio file\n", argv[1]);
        return 2;
    }

    TempoDetector detector (reader->sampleRate);
    const auto quarterSecond = (int) std::lround (0.25 * reader->sampleRate);
    juce::AudioBuffer<float> buffer (1, quarterSecond);

    for (juce::int64 position = 0; position + quarterSecond <= reader->lengthInSamples; position += quarterSecond)
    {
        reader->read (&buffer, 0, quarterSecond, position, true, false);
        detector.process (buffer.getReadPointer (0), quarterSecond);
        const auto seconds = (double) (position + quarterSecond) / reader->sampleRate;

        for (const auto& evidence : detector.getCandidateEvidence())
        {
            std::printf ("%.3f %.3f", seconds, evidence.bpm);

            for (const auto term : evidence.terms())
                std::printf (" %.6g", term);

            std::printf ("\n");
        }
    }

    return 0;
}
