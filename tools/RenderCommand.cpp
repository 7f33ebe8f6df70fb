#include "RenderCommand.h"
#include "CommandLineOptions.h"
#include "WavFileOutput.h"
#include "engine/KlickTempoMap.h"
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
        bool secondsGiven;
        juce::File output;

        PracticeSettings practice;
        juce::uint32 seed;
        juce::File accentFile, clickFile;

        std::optional<Song> map;        // a klick tempo map, played as a song
        int startSection = 0;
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
        juce::StringArray flags { "--rate", "--block", "--seconds", "--out", "--seed", "--map", "--label" };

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

    /** The song a klick map holds, its every section subdivided as --subdivision says if it is given. */
    void readMap (const CommandLineOptions& options, RenderSettings& settings)
    {
        requireWith (options, "--label", "--map");

        if (! options.has ("--map"))
            return;

        const auto file = fileArgument (options, "--map");
        const auto import = KlickTempoMap::load (file);

        if (! import.wasOk())
            throw CommandLineOptions::Error (file.getFullPathName().toStdString() + ": " + import.result.getErrorMessage().toStdString());

        settings.map = import.song;

        if (options.has (MetronomeSettings::subdivision.commandLineFlag))
            for (auto& section : settings.map->sections)
                section.subdivisionIndex = settings.subdivisionIndex;

        if (options.has ("--label"))
        {
            const auto label = options.getText ("--label", {});
            const auto& sections = settings.map->sections;
            const auto found = std::find_if (sections.begin(), sections.end(), [&label] (const auto& s) { return s.label == label; });

            if (found == sections.end())
                throw CommandLineOptions::Error ("--label " + label.toStdString() + ": no line of " + file.getFullPathName().toStdString()
                                                 + " has that label");

            settings.startSection = (int) (found - sections.begin());
        }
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
        settings.secondsGiven = options.has ("--seconds");

        if (! options.has ("--out"))
            throw CommandLineOptions::Error ("--out is required");

        settings.output = fileArgument (options, "--out");
        settings.practice = readPractice (options, settings.beatsPerBar, settings.accent);
        settings.seed = (juce::uint32) options.getInteger ("--seed", 1, 0, std::numeric_limits<int>::max());
        settings.accentFile = fileArgument (options, MetronomeSettings::accentFile.commandLineFlag);
        settings.clickFile = fileArgument (options, MetronomeSettings::clickFile.commandLineFlag);
        readMap (options, settings);
        return settings;
    }

    /** How long a map plays from its start section, its count-in included. */
    double mapSeconds (const RenderSettings& settings)
    {
        const TempoMap map (*settings.map, {}, settings.sampleRate);
        const auto& start = map.getSection (settings.startSection);
        const auto startTempo = map.tickAt (start.firstTick).bpm;
        const auto countIn = settings.practice.countInBars * start.beatsPerBar * 60.0 / startTempo;

        return (map.getLengthInSamples() - start.start) / settings.sampleRate + countIn;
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

        if (settings.map)
        {
            Setlist set;
            set.add (*settings.map);
            engine.setSetlist (set);
            engine.chooseSong (0);
            engine.moveInSong (BarPlanner::Move::toSection, settings.startSection);
        }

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

    // A map plays to its end unless told how long to play.
    const auto seconds = settings.map && ! settings.secondsGiven ? mapSeconds (settings) : settings.seconds;
    const auto totalSamples = (juce::int64) std::llround (seconds * settings.sampleRate);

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
