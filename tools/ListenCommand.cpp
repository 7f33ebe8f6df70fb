/*
 * Feeds an audio file through the metronome engine with LISTEN on, one block at a time, as if it
 * came from the device input, and prints the detected and adopted tempo every 50 ms as CSV on
 * stdout. readSettings parses and checks the flags. run then opens the file, opens a WAV writer
 * for the click track when --out is given, prepares the engine and drives a MetronomeController
 * beside it. The controller's update decides when the engine's estimate is adopted as the tempo,
 * and run calls it once per report line rather than once per block.
 */
#include "ListenCommand.h"
#include "CommandLineOptions.h"
#include "WavFileOutput.h"
#include "engine/MetronomeController.h"

#include <iostream>

namespace
{
    // Seconds between report lines; at 48 kHz this is 2400 samples.
    constexpr double reportInterval = 0.05;

    // Returns null when no registered format can read the file, and run checks for that.
    std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    struct ListenSettings
    {
        juce::File input, output;
        int blockSize = 512;
        bool sync = false;
    };

    // Throws CommandLineOptions::Error for a missing --in, a --block outside 1..65536, a --sync
    // other than 0 or 1, or --sync 1 without --out; relative paths resolve against the working
    // directory.
    ListenSettings readSettings (const juce::StringArray& arguments)
    {
        const CommandLineOptions options (arguments, { "--in", "--block", "--sync", "--out" });
        const auto directory = juce::File::getCurrentWorkingDirectory();

        if (! options.has ("--in"))
            throw CommandLineOptions::Error ("--in is required");

        ListenSettings settings;
        settings.input = directory.getChildFile (options.getText ("--in", {}));
        settings.blockSize = options.getInteger ("--block", 512, 1, 65536);
        settings.sync = options.getInteger ("--sync", 0, 0, 1) == 1;

        if (settings.sync && ! options.has ("--out"))
            throw CommandLineOptions::Error ("--sync needs --out, the click track it places");

        if (options.has ("--out"))
            settings.output = directory.getChildFile (options.getText ("--out", {}));

        return settings;
    }
}

int ListenCommand::run (const juce::StringArray& arguments)
{
    ListenSettings settings;

    try
    {
        settings = readSettings (arguments);
    }
    catch (const CommandLineOptions::Error& e)
    {
        std::cerr << "tocksley-cli listen: " << e.what() << std::endl;
        return 2;
    }

    // Only an existing file is handed to a reader, and a reader with no rate or no channels counts
    // as unreadable; both cases exit with 2.
    auto reader = settings.input.existsAsFile() ? openAudio (settings.input) : nullptr;

    if (reader == nullptr || reader->sampleRate <= 0 || reader->numChannels == 0)
    {
        std::cerr << "tocksley-cli listen: --in " << settings.input.getFullPathName() << " is missing or not an audio file" << std::endl;
        return 2;
    }

    const auto blockSize = settings.blockSize;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    // An empty File means --out was not given, so no click track is written.
    if (settings.output != juce::File())
    {
        writer = WavFileOutput::create (settings.output, reader->sampleRate);

        if (writer == nullptr)
        {
            std::cerr << "tocksley-cli listen: cannot write " << settings.output.getFullPathName() << std::endl;
            return 1;
        }
    }

    MetronomeProcessor engine { juce::File() };
    MetronomeController controller { engine };
    // The engine is prepared at the file's own rate before any parameter is set.
    engine.prepareToPlay (reader->sampleRate, blockSize);
    engine.setParameter (MetronomeProcessor::listenParameter, 1.0f);
    engine.setSyncOn (settings.sync);

    // The click track starts with the file, as if START were pressed as the music began.
    if (writer != nullptr)
        engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto length = reader->lengthInSamples;
    juce::int64 nextReport = (juce::int64) std::llround (reportInterval * reader->sampleRate);
    int reportIndex = 1;
    juce::String adopted;

    std::cout << "time_s,detected_bpm,adopted_bpm\n";

    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        // The last block may be short: 1000 samples in blocks of 512 give 512, then 488.
        const auto samplesInBlock = (int) juce::jmin ((juce::int64) blockSize, length - position);

        // The first channel of the file is the device's first input.
        buffer.clear();
        reader->read (&buffer, 0, samplesInBlock, position, true, false);
        engine.processBlock (buffer, midi);

        if (writer != nullptr && ! writer->writeFromAudioSampleBuffer (buffer, 0, samplesInBlock))
        {
            std::cerr << "tocksley-cli listen: cannot write " << settings.output.getFullPathName() << std::endl;
            return 1;
        }

        const auto detected = engine.getDetectedBpm();

        // Every 50 ms, as in the window, the controller adopts the estimate as the tempo.
        for (; nextReport <= position + blockSize && nextReport <= length;
             nextReport = (juce::int64) std::llround (++reportIndex * reportInterval * reader->sampleRate))
        {
            if (controller.update().adoptedListenEstimate)
                adopted = juce::String (detected);

            // The adopted column stays empty until the controller first adopts an estimate, then
            // repeats the last adopted value.
            std::cout << juce::String (reportIndex * reportInterval, 2) << ',' << detected << ',' << adopted << '\n';
        }
    }

    return 0;
}
