/*
 * Replays a recorded take through the engine with TIMING on and prints what the timing analysis
 * makes of it. run reads render's flags plus --in and --latency-ms, opens the take, takes the
 * engine's rate from the take and configures the engine as render does, so the grid starts with
 * the take's first sample. After each processBlock, the engine's timing listener is drained of
 * grid ticks and heard onsets into a TimingAnalysis. finish comes after the last block and before
 * print. Argument and take errors exit with 2; once the loop starts, the command returns 0.
 */
#include "TimingCommand.h"
#include "RenderFlags.h"
#include "engine/MetronomeProcessor.h"
#include "engine/TimingAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <iostream>

namespace
{
    // After the take, the engine runs on this long over silence, so that the
    // analysis, a block late and with a short look ahead, hears the take's end.
    constexpr double tailSeconds = 0.5;

    // Non-finite values print as nan, so every figure stays a single field.
    juce::String number (double value, int decimals)
    {
        return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("nan");
    }

    juce::String optionalNumber (const std::optional<double>& value, int decimals)
    {
        return value ? number (*value, decimals) : juce::String ("nan");
    }

    void print (const TimingAnalysis& analysis, int beatsPerBar)
    {
        const auto rate = analysis.getSampleRate();
        const auto& ticks = analysis.getTicks();

        std::cout << "# time_s,bar,beat,tick,offset_ms\n";

        for (const auto& note : analysis.getNotes())
        {
            // note.tick indexes the analysis's tick list, which supplies the bar, beat and tick of
            // the note.
            const auto& tick = ticks[note.tick];
            std::cout << juce::String ((double) note.heardSample / rate, 6) << ',' << tick.bar << ',' << tick.beat << ','
                      << tick.tickInBeat << ',' << number (note.offsetMs, 2) << '\n';
        }

        const auto figures = analysis.getFigures();
        std::cout << "# notes " << figures.notes << '\n'
                  << "# extra " << figures.extraNotes << '\n'
                  << "# mean_ms " << number (figures.meanMs, 2) << '\n'
                  << "# sd_ms " << number (figures.spreadMs, 2) << '\n';

        // Every beat of the bar gets a line, with nan for a beat that has no figures; if several
        // entries share an index, the last one is printed.
        for (int beat = 1; beat <= beatsPerBar; ++beat)
        {
            auto mean = juce::String ("nan");

            for (const auto& position : figures.beats)
                if (position.index == beat)
                    mean = number (position.meanMs, 2);

            std::cout << "# beat " << beat << " mean_ms " << mean << '\n';
        }

        // Positions within the beat are listed only when there are at least two of them.
        if (figures.ticksInBeat.size() > 1)
            for (const auto& position : figures.ticksInBeat)
                std::cout << "# tick " << position.index << " mean_ms " << number (position.meanMs, 2) << '\n';

        for (const auto& gap : figures.gaps)
            std::cout << "# gap " << gap.firstBar << '-' << gap.lastBar << " tempo_bpm " << optionalNumber (gap.playerBpm, 2)
                      << " return_ms " << optionalNumber (gap.returnMs, 2) << '\n';

        // Only the text before the first comma of the recent description is kept.
        if (figures.recentNotes > 0)
            std::cout << "# last_8_bars mean_ms " << number (figures.recentMeanMs, 2) << ' '
                      << figures.describeRecent().upToFirstOccurrenceOf (",", false, false) << '\n';

        std::cout << std::flush;
    }
}

int TimingCommand::run (const juce::StringArray& arguments)
{
    RenderFlags flags;
    juce::File take;
    double latencyMs = 0.0;
    std::unique_ptr<juce::AudioFormatReader> reader;
    MetronomeProcessor engine { juce::File() };
    juce::int64 length = 0;

    try
    {
        auto names = RenderFlags::names();
        names.addArray ({ "--in", "--latency-ms" });
        const CommandLineOptions options (arguments, names);
        flags = RenderFlags::read (options);
        latencyMs = options.getNumber ("--latency-ms", 0.0, 0.0, 2000.0);

        if (! options.has ("--in"))
            throw CommandLineOptions::Error ("--in is required");

        take = juce::File::getCurrentWorkingDirectory().getChildFile (options.getText ("--in", {}));

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        if (take.existsAsFile())
            reader.reset (formats.createReaderFor (take));

        // Rates outside render's own 8000 to 384000 Hz range are refused, like an unreadable file.
        if (reader == nullptr || reader->numChannels == 0 || reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
            throw CommandLineOptions::Error ("--in " + take.getFullPathName().toStdString() + " is missing or not an audio file it can read");

        // An explicit --rate must equal the take's rate; otherwise the take's rate replaces the
        // default.
        if (options.has ("--rate") && flags.sampleRate != reader->sampleRate)
            throw CommandLineOptions::Error ("--rate " + juce::String (flags.sampleRate).toStdString() + " is not the take's rate, "
                                             + juce::String (reader->sampleRate).toStdString());

        flags.sampleRate = reader->sampleRate;
        length = reader->lengthInSamples;

        // --seconds can only shorten the take, never extend it.
        if (options.has ("--seconds"))
            length = juce::jmin (length, (juce::int64) std::llround (flags.seconds * flags.sampleRate));

        flags.configure (engine);
    }
    catch (const CommandLineOptions::Error& e)
    {
        std::cerr << "tocksley-cli timing: " << e.what() << std::endl;
        return 2;
    }

    engine.setTimingOn (true);

    TimingAnalysis analysis;
    // Latency is passed in samples: 10 ms at 48 kHz is 480.
    analysis.start (flags.sampleRate, latencyMs * flags.sampleRate / 1000.0);

    const auto blockSize = flags.blockSize;
    // At 48 kHz the half-second tail adds 24000 samples of silence after the take.
    const auto end = length + (juce::int64) std::llround (tailSeconds * flags.sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto& listener = engine.getTimingListener();

    for (juce::int64 position = 0; position < end; position += blockSize)
    {
        // The take's first channel is the device's first input.
        buffer.clear();

        if (position < length)
            reader->read (&buffer, 0, (int) juce::jmin ((juce::int64) blockSize, length - position), position, true, false);

        // Channel 1 is cleared after the read, so only the take's first channel reaches the input.
        buffer.clear (1, 0, blockSize);
        engine.processBlock (buffer, midi);
        // The listener is drained after every block, feeding each tick and onset to the analysis
        // as it appears.
        listener.read ([&] (const GridTick& tick) { analysis.addTick (tick); },
                       [&] (const HeardOnset& onset) { analysis.addOnset (onset); });
    }

    analysis.finish();
    print (analysis, flags.beatsPerBar);
    return 0;
}
