/*
 * Turns command-line options into a RenderFlags and applies it to a MetronomeProcessor, the shared
 * setup for every command that plays a click track. names lists the flags a command must accept,
 * and read parses them with their ranges and cross-checks. playingSeconds works out how long to
 * play, and configure sets the engine up and presses START. Engine and practice settings that
 * carry a command-line flag are found through the Setting descriptors, so they need no parsing
 * code of their own here. Errors are reported by throwing CommandLineOptions::Error.
 */
#include "RenderFlags.h"
#include "engine/KlickTempoMap.h"
#include "engine/MetronomeProcessor.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace
{
    // Returns an empty File when the flag is absent, which callers treat as not given.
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

    // Starts from the default pattern for the accent setting. A given pattern needs exactly one
    // symbol per beat: with 4 beats, 'Xxox' passes and 'Xxo' throws.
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

        // Each practice field that has a flag is set from the option, cast to the field's own
        // type.
        PracticeSettings::forEachValue (practice, [&options] (const Setting& setting, auto& field)
        {
            if (setting.commandLineFlag != nullptr)
                field = (std::decay_t<decltype (field)>) options.get (setting);
        });

        // The trainer and the gap are switched on by the flags of their values.
        const std::string target = MetronomeSettings::trainerTarget.commandLineFlag, playBars = MetronomeSettings::playBars.commandLineFlag,
                          muteBars = MetronomeSettings::muteBars.commandLineFlag, randomMute = MetronomeSettings::randomMute.commandLineFlag;

        // The trainer's step and bars need its target, and fixed gaps need both play bars and mute
        // bars; random mute cannot be combined with fixed gaps.
        requireWith (options, MetronomeSettings::trainerStep.commandLineFlag, target);
        requireWith (options, MetronomeSettings::trainerBars.commandLineFlag, target);
        requireWith (options, playBars, muteBars);
        requireWith (options, muteBars, playBars);

        if (options.has (playBars) && options.has (randomMute))
            throw CommandLineOptions::Error (randomMute + " cannot go with " + playBars + " and " + muteBars);

        // Only the presence of the target flag turns the trainer on.
        practice.trainerOn = options.has (target);

        // With neither gap flag, the gap stays at the PracticeSettings default.
        if (options.has (playBars))
            practice.gap = PracticeSettings::Gap::fixedBars;
        else if (options.has (randomMute))
            practice.gap = PracticeSettings::Gap::randomBars;

        return practice;
    }

    /** The song a klick map holds, its every section subdivided as --subdivision says if it is given. */
    void readMap (const CommandLineOptions& options, RenderFlags& flags)
    {
        // --label without --map is an error.
        requireWith (options, "--label", "--map");

        if (! options.has ("--map"))
            return;

        const auto file = fileArgument (options, "--map");
        const auto import = KlickTempoMap::load (file);

        if (! import.wasOk())
            throw CommandLineOptions::Error (file.getFullPathName().toStdString() + ": " + import.result.getErrorMessage().toStdString());

        flags.map = import.song;

        // Every section's subdivision is overridden only when --subdivision is given explicitly;
        // otherwise the map keeps its own.
        if (options.has (MetronomeSettings::subdivision.commandLineFlag))
            for (auto& section : flags.map->sections)
                section.subdivisionIndex = flags.subdivisionIndex;

        if (options.has ("--label"))
        {
            const auto label = options.getText ("--label", {});
            const auto& sections = flags.map->sections;
            // When several sections share the label, the first one wins.
            const auto found = std::find_if (sections.begin(), sections.end(), [&label] (const auto& s) { return s.label == label; });

            if (found == sections.end())
                throw CommandLineOptions::Error ("--label " + label.toStdString() + ": no line of " + file.getFullPathName().toStdString()
                                                 + " has that label");

            flags.startSection = (int) (found - sections.begin());
        }
    }
}

juce::StringArray RenderFlags::names()
{
    juce::StringArray flags { "--rate", "--block", "--seconds", "--seed", "--map", "--label" };

    // Null entries and settings without a flag are skipped.
    for (const auto* setting : MetronomeSettings::numberedParameters)
        if (setting != nullptr && setting->commandLineFlag != nullptr)
            flags.add (setting->commandLineFlag);

    PracticeSettings practice;
    PracticeSettings::forEachValue (practice, [&flags] (const Setting& setting, auto&)
    {
        if (setting.commandLineFlag != nullptr)
            flags.add (setting.commandLineFlag);
    });

    // The pattern and the two own-sound files are read apart from the numbered parameters, so
    // their flags are added here.
    for (const auto* setting : { &MetronomeSettings::pattern, &MetronomeSettings::accentFile, &MetronomeSettings::clickFile })
        flags.add (setting->commandLineFlag);

    return flags;
}

RenderFlags RenderFlags::read (const CommandLineOptions& options)
{
    RenderFlags flags;
    flags.bpm = (float) options.get (MetronomeSettings::bpm);
    flags.beatsPerBar = (int) options.get (MetronomeSettings::beatsPerBar);
    flags.beatValueIndex = (int) options.get (MetronomeSettings::beatValue);
    flags.subdivisionIndex = (int) options.get (MetronomeSettings::subdivision);
    flags.accent = options.get (MetronomeSettings::accent) == 1.0;
    flags.sound = (int) options.get (MetronomeSettings::sound);
    flags.gain = (float) options.get (MetronomeSettings::gain);
    // Rate is 8000 to 384000 Hz, block 1 to 65536 and seconds 0.001 to three hours; the defaults
    // match the struct's.
    flags.sampleRate = options.getNumber ("--rate", 48000.0, 8000.0, 384000.0);
    flags.blockSize = options.getInteger ("--block", 512, 1, 65536);
    flags.seconds = options.getNumber ("--seconds", 10.0, 0.001, 3.0 * 3600.0);
    flags.secondsGiven = options.has ("--seconds");
    // beatsPerBar and accent are read first because readPractice checks the pattern against them,
    // and subdivisionIndex is read before readMap, which copies it into the sections.
    flags.practice = readPractice (options, flags.beatsPerBar, flags.accent);
    flags.seed = (juce::uint32) options.getInteger ("--seed", 1, 0, std::numeric_limits<int>::max());
    flags.accentFile = fileArgument (options, MetronomeSettings::accentFile.commandLineFlag);
    flags.clickFile = fileArgument (options, MetronomeSettings::clickFile.commandLineFlag);
    readMap (options, flags);
    return flags;
}

double RenderFlags::playingSeconds() const
{
    // An explicit --seconds wins over the map's length, and without a map the length is seconds.
    if (secondsGiven || ! map)
        return seconds;

    // From the start section to the map's end, after the count-in at the tempo and meter it starts with.
    const TempoMap tempoMap (*map, {}, sampleRate);
    const auto& start = tempoMap.getSection (startSection);
    // Count-in seconds are bars times beats times seconds per beat at the start section's first
    // tick: 2 bars of 4 at 120 bpm give 2 * 4 * 60 / 120 = 4 s.
    const auto countIn = practice.countInBars * start.beatsPerBar * 60.0 / tempoMap.tickAt (start.firstTick).bpm;

    // The samples from the start section's start to the map's end become seconds, so starting
    // later with --label shortens the track.
    return (tempoMap.getLengthInSamples() - start.start) / sampleRate + countIn;
}

void RenderFlags::configure (MetronomeProcessor& engine) const
{
    // The engine is prepared first, at the flags' rate and block, before any parameter is set.
    engine.prepareToPlay (sampleRate, blockSize);

    // The panel's order and value conventions: the beat value before the subdivision.
    engine.setParameter (MetronomeProcessor::bpmParameter, bpm);
    engine.setParameter (MetronomeProcessor::beatsPerBarParameter, (float) beatsPerBar);
    engine.setParameter (MetronomeProcessor::beatValueParameter, (float) beatValueIndex);
    engine.setParameter (MetronomeProcessor::subdivisionParameter, (float) subdivisionIndex);
    engine.setParameter (MetronomeProcessor::accentParameter, accent ? 1.0f : 0.0f);
    engine.setParameter (MetronomeProcessor::soundParameter, (float) sound);
    engine.setParameter (MetronomeProcessor::gainParameter, gain);
    engine.setPracticeSettings (practice);

    const std::tuple<const char*, MetronomeProcessor::SoundRole, juce::File> ownSounds[] {
        { MetronomeSettings::accentFile.commandLineFlag, MetronomeProcessor::SoundRole::accent, accentFile },
        { MetronomeSettings::clickFile.commandLineFlag, MetronomeProcessor::SoundRole::click, clickFile }
    };

    // An empty file keeps the engine's own sound for that role; a load failure throws, naming the
    // flag and the file.
    for (const auto& [flag, role, file] : ownSounds)
        if (file != juce::File())
            if (const auto result = engine.setOwnSound (role, file); result.failed())
                throw CommandLineOptions::Error (std::string (flag) + " " + file.getFullPathName().toStdString() + ": "
                                                 + result.getErrorMessage().toStdString());

    if (map)
    {
        Setlist set;
        set.add (*map);
        engine.setSetlist (set);
        engine.chooseSong (0);
        engine.moveInSong (BarPlanner::Move::toSection, startSection);
    }

    // The seed is set and START pressed last, after everything that shapes the playback.
    engine.setRandomSeed (seed);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
}
