#include "RenderCommand.h"
#include "CommandLineOptions.h"
#include "WavFileOutput.h"
#include "engine/MetronomeProcessor.h"

#include <algorithm>
#include <tuple>
#include <iostream>
#include <limits>

namespace
{
    struct RenderSettings
    {
        float bpm;
        int beatsPerBar;
        int beatValueIndex;
        int subdivisionIndex;
        bool accent;
        int sound;
        float gain;
        double sampleRate;
        int blockSize;
        double seconds;
        juce::File output;

        PracticeSettings practice;
        juce::uint32 seed;
        juce::File accentFile, clickFile;
    };

    juce::File fileArgument (const CommandLineOptions& options, const juce::String& flag)
    {
        return options.has (flag) ? juce::File::getCurrentWorkingDirectory().getChildFile (options.getText (flag, {}))
                                  : juce::File();
    }

    /** A flag that means nothing without another. */
    void requireWith (const CommandLineOptions& options, const std::string& flag, const std::string& needed)
    {
        if (options.has (flag) && ! options.has (needed))
            throw CommandLineOptions::Error (needed + " is needed with " + flag);
    }

    PracticeSettings readPractice (const CommandLineOptions& options, int beatsPerBar, bool accent)
    {
        PracticeSettings practice;
        practice.pattern = PracticeSettings::makeDefaultPattern (accent);

        if (const juce::String flag (MetronomeSettings::pattern.commandLineFlag); options.has (flag))
        {
            const auto text = options.getText (flag, {});
            const auto levels = PracticeSettings::patternFromText (text);

            if (! levels || text.length() != beatsPerBar)
                throw CommandLineOptions::Error (flag.toStdString() + " needs one of X x o . for each of the " + std::to_string (beatsPerBar)
                                                 + " beats, not '" + text.toStdString() + "'");
            practice.pattern = *levels;
        }

        PracticeSettings::forEachValue (practice, [&options] (const Setting& setting, auto& field)
        {
            if (setting.commandLineFlag != nullptr)
                field = (std::decay_t<decltype (field)>) options.get (setting);
        });

        // The trainer and the gap are switched on by the flags of their values.
        const std::string target = MetronomeSettings::trainerTarget.commandLineFlag, playBars = MetronomeSettings::playBars.commandLineFlag,
                          muteBars = MetronomeSettings::muteBars.commandLineFlag, randomMute = MetronomeSettings::randomMute.commandLineFlag;

        requireWith (options, MetronomeSettings::trainerStep.commandLineFlag, target);
        requireWith (options, MetronomeSettings::trainerBars.commandLineFlag, target);
        requireWith (options, playBars, muteBars);
        requireWith (options, muteBars, playBars);

        if (options.has (playBars) && options.has (randomMute))
            throw CommandLineOptions::Error (randomMute + " cannot go with " + playBars + " and " + muteBars);

        practice.trainerOn = options.has (target);

        if (options.has (playBars))
            practice.gap = PracticeSettings::Gap::fixedBars;
        else if (options.has (randomMute))
            practice.gap = PracticeSettings::Gap::randomBars;

        return practice;
    }

    /** The flags of every setting that has one, and those of the render itself. */
    juce::StringArray knownFlags()
    {
        juce::StringArray flags { "--rate", "--block", "--seconds", "--out", "--seed" };

        for (const auto* setting : MetronomeSettings::numberedParameters)
            if (setting != nullptr && setting->commandLineFlag != nullptr)
                flags.add (setting->commandLineFlag);

        PracticeSettings practice;
        PracticeSettings::forEachValue (practice, [&flags] (const Setting& setting, auto&)
        {
            if (setting.commandLineFlag != nullptr)
                flags.add (setting.commandLineFlag);
        });

        for (const auto* setting : { &MetronomeSettings::pattern, &MetronomeSettings::accentFile, &MetronomeSettings::clickFile })
            flags.add (setting->commandLineFlag);

        return flags;
    }

    RenderSettings readSettings (const juce::StringArray& arguments)
    {
        const CommandLineOptions options (arguments, knownFlags());
        RenderSettings settings;
        settings.bpm = (float) options.get (MetronomeSettings::bpm);
        settings.beatsPerBar = (int) options.get (MetronomeSettings::beatsPerBar);
        settings.beatValueIndex = (int) options.get (MetronomeSettings::beatValue);
        settings.subdivisionIndex = (int) options.get (MetronomeSettings::subdivision);
        settings.accent = options.get (MetronomeSettings::accent) == 1.0;
        settings.sound = (int) options.get (MetronomeSettings::sound);
        settings.gain = (float) options.get (MetronomeSettings::gain);
        settings.sampleRate = options.getNumber ("--rate", 48000.0, 8000.0, 384000.0);
        settings.blockSize = options.getInteger ("--block", 512, 1, 65536);
        settings.seconds = options.getNumber ("--seconds", 10.0, 0.001, 3.0 * 3600.0);

        if (! options.has ("--out"))
            throw CommandLineOptions::Error ("--out is required");

        settings.output = fileArgument (options, "--out");
        settings.practice = readPractice (options, settings.beatsPerBar, settings.accent);
        settings.seed = (juce::uint32) options.getInteger ("--seed", 1, 0, std::numeric_limits<int>::max());
        settings.accentFile = fileArgument (options, MetronomeSettings::accentFile.commandLineFlag);
        settings.clickFile = fileArgument (options, MetronomeSettings::clickFile.commandLineFlag);
        return settings;
    }

    /** Sets the engine up as the settings say; throws for a sound file that cannot be played. */
    void configure (MetronomeProcessor& engine, const RenderSettings& settings)
    {
        engine.prepareToPlay (settings.sampleRate, settings.blockSize);

        // The panel's order and value conventions: the beat value before the subdivision.
        engine.setParameter (MetronomeProcessor::bpmParameter, settings.bpm);
        engine.setParameter (MetronomeProcessor::beatsPerBarParameter, (float) settings.beatsPerBar);
        engine.setParameter (MetronomeProcessor::beatValueParameter, (float) settings.beatValueIndex);
        engine.setParameter (MetronomeProcessor::subdivisionParameter, (float) settings.subdivisionIndex);
        engine.setParameter (MetronomeProcessor::accentParameter, settings.accent ? 1.0f : 0.0f);
        engine.setParameter (MetronomeProcessor::soundParameter, (float) settings.sound);
        engine.setParameter (MetronomeProcessor::gainParameter, settings.gain);
        engine.setPracticeSettings (settings.practice);

        const std::tuple<const char*, MetronomeProcessor::SoundRole, juce::File> ownSounds[] {
            { MetronomeSettings::accentFile.commandLineFlag, MetronomeProcessor::SoundRole::accent, settings.accentFile },
            { MetronomeSettings::clickFile.commandLineFlag, MetronomeProcessor::SoundRole::click, settings.clickFile }
        };

        for (const auto& [flag, role, file] : ownSounds)
            if (file != juce::File())
                if (const auto result = engine.setOwnSound (role, file); result.failed())
                    throw CommandLineOptions::Error (std::string (flag) + " " + file.getFullPathName().toStdString() + ": "
                                                     + result.getErrorMessage().toStdString());

        engine.setRandomSeed (settings.seed);
        engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    }
}

int RenderCommand::run (const juce::StringArray& arguments)
{
    RenderSettings settings;
    MetronomeProcessor engine { juce::File() };

    try
    {
        settings = readSettings (arguments);
        configure (engine, settings);
    }
    catch (const CommandLineOptions::Error& e)
    {
        std::cerr << "tocksley-cli render: " << e.what() << std::endl;
        return 2;
    }

    auto writer = WavFileOutput::create (settings.output, settings.sampleRate);

    if (writer == nullptr)
    {
        std::cerr << "tocksley-cli render: cannot write " << settings.output.getFullPathName()
                  << (settings.output.isDirectory() ? ": it is a directory" : "") << std::endl;
        return 1;
    }

    juce::AudioBuffer<float> block (2, settings.blockSize);
    juce::MidiBuffer midi;
    const auto totalSamples = (juce::int64) std::llround (settings.seconds * settings.sampleRate);

    for (juce::int64 written = 0; written < totalSamples; written += settings.blockSize)
    {
        engine.processBlock (block, midi);

        const auto toWrite = (int) juce::jmin ((juce::int64) settings.blockSize, totalSamples - written);

        if (! writer->writeFromAudioSampleBuffer (block, 0, toWrite))
        {
            std::cerr << "tocksley-cli render: cannot write " << settings.output.getFullPathName() << std::endl;
            return 1;
        }
    }

    return 0;
}
