/*
 * Renders the click track offline. RenderFlags reads and checks the flags and configures the
 * engine, which then runs block by block with its output appended to a WAV file until
 * playingSeconds has passed.
 */
#include "RenderCommand.h"
#include "RenderFlags.h"
#include "WavFileOutput.h"
#include "engine/MetronomeProcessor.h"

#include <iostream>

int RenderCommand::run (const juce::StringArray& arguments)
{
    RenderFlags settings;
    juce::File output;
    // The engine exists before the try because configure sets it up inside it and can throw for an
    // own sound file; every such error exits with 2.
    MetronomeProcessor engine { juce::File() };

    try
    {
        auto names = RenderFlags::names();
        names.add ("--out");
        const CommandLineOptions options (arguments, names);
        settings = RenderFlags::read (options);

        if (! options.has ("--out"))
            throw CommandLineOptions::Error ("--out is required");

        output = juce::File::getCurrentWorkingDirectory().getChildFile (options.getText ("--out", {}));
        settings.configure (engine);
    }
    catch (const CommandLineOptions::Error& e)
    {
        std::cerr << "tocksley-cli render: " << e.what() << std::endl;
        return 2;
    }

    auto writer = WavFileOutput::create (output, settings.sampleRate);

    if (writer == nullptr)
    {
        std::cerr << "tocksley-cli render: cannot write " << output.getFullPathName()
                  << (output.isDirectory() ? ": it is a directory" : "") << std::endl;
        return 1;
    }

    juce::AudioBuffer<float> block (2, settings.blockSize);
    juce::MidiBuffer midi;
    // Every block is processed at full size, but the last write is cut short: 10 s at 48 kHz is
    // 480000 samples, or 938 blocks of 512, and the last block writes 256.
    const auto totalSamples = (juce::int64) std::llround (settings.playingSeconds() * settings.sampleRate);

    for (juce::int64 written = 0; written < totalSamples; written += settings.blockSize)
    {
        engine.processBlock (block, midi);

        const auto toWrite = (int) juce::jmin ((juce::int64) settings.blockSize, totalSamples - written);

        if (! writer->writeFromAudioSampleBuffer (block, 0, toWrite))
        {
            std::cerr << "tocksley-cli render: cannot write " << output.getFullPathName() << std::endl;
            return 1;
        }
    }

    return 0;
}
