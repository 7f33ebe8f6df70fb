#include "RenderFlags.h"
#include "engine/MeterTables.h"
#include "engine/MetronomeProcessor.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace
{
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

        if (options.has ("--pattern"))
        {
            const auto text = options.getText ("--pattern", {});
            const auto levels = PracticeSettings::patternFromText (text);

            if (! levels || text.length() != beatsPerBar)
                throw CommandLineOptions::Error ("--pattern needs one of X x o . for each of the " + std::to_string (beatsPerBar)
                                                 + " beats, not '" + text.toStdString() + "'");
            practice.pattern = *levels;
        }

        practice.softSubdivisions = options.getInteger ("--soft-subdivisions", 0, 0, 1) == 1;
        practice.countInBars = options.getInteger ("--count-in", 0, 0, PracticeSettings::maxCountInBars);

        requireWith (options, "--trainer-step", "--trainer-target");
        requireWith (options, "--trainer-bars", "--trainer-target");

        practice.trainerOn = options.has ("--trainer-target");
        practice.trainerTargetBpm = (float) options.getNumber ("--trainer-target", practice.trainerTargetBpm,
                                                               MeterTables::minBpm, MeterTables::maxBpm);
        practice.trainerStepBpm = (float) options.getNumber ("--trainer-step", practice.trainerStepBpm, 0.1,
                                                             MeterTables::maxBpm - MeterTables::minBpm);
        practice.trainerEveryBars = options.getInteger ("--trainer-bars", practice.trainerEveryBars, 1, 64);

        requireWith (options, "--play-bars", "--mute-bars");
        requireWith (options, "--mute-bars", "--play-bars");

        if (options.has ("--play-bars") && options.has ("--random-mute"))
            throw CommandLineOptions::Error ("--random-mute cannot go with --play-bars and --mute-bars");

        if (options.has ("--play-bars"))
            practice.gap = PracticeSettings::Gap::fixedBars;
        else if (options.has ("--random-mute"))
            practice.gap = PracticeSettings::Gap::randomBars;

        practice.playBars = options.getInteger ("--play-bars", practice.playBars, 1, PracticeSettings::maxGapBars);
        practice.muteBars = options.getInteger ("--mute-bars", practice.muteBars, 1, PracticeSettings::maxGapBars);
        practice.randomMutePercent = (float) options.getNumber ("--random-mute", practice.randomMutePercent, 0.0, 100.0);
        return practice;
    }
}

juce::StringArray RenderFlags::names()
{
    return { "--bpm", "--beats", "--beat-value", "--subdivision", "--accent", "--sound", "--gain", "--rate", "--block",
             "--seconds", "--pattern", "--soft-subdivisions", "--count-in", "--trainer-target", "--trainer-step",
             "--trainer-bars", "--play-bars", "--mute-bars", "--random-mute", "--seed", "--accent-file", "--click-file" };
}

RenderFlags RenderFlags::read (const CommandLineOptions& options)
{
    RenderFlags flags;
    flags.bpm = (float) options.getNumber ("--bpm", 120.0, MeterTables::minBpm, MeterTables::maxBpm);
    flags.beatsPerBar = options.getInteger ("--beats", 4, 1, 16);

    const auto beatValue = options.getInteger ("--beat-value", 4, 2, 8);
    const auto* const found = std::find (std::begin (MeterTables::beatValues), std::end (MeterTables::beatValues), beatValue);
    if (found == std::end (MeterTables::beatValues))
        throw CommandLineOptions::Error ("--beat-value must be 2, 4 or 8, not " + std::to_string (beatValue));
    flags.beatValueIndex = (int) (found - std::begin (MeterTables::beatValues));

    flags.subdivisionIndex = options.getInteger ("--subdivision", 1, 0, MeterTables::numSubdivisions - 1);
    flags.accent = options.getInteger ("--accent", 0, 0, 1) == 1;
    flags.sound = options.getInteger ("--sound", 0, 0, MeterTables::numSoundPacks - 1);
    flags.gain = (float) options.getNumber ("--gain", 1.0, 0.0, 1.0);
    flags.sampleRate = options.getNumber ("--rate", 48000.0, 8000.0, 384000.0);
    flags.blockSize = options.getInteger ("--block", 512, 1, 65536);
    flags.seconds = options.getNumber ("--seconds", 10.0, 0.001, 3.0 * 3600.0);
    flags.practice = readPractice (options, flags.beatsPerBar, flags.accent);
    flags.seed = (juce::uint32) options.getInteger ("--seed", 1, 0, std::numeric_limits<int>::max());
    flags.accentFile = fileArgument (options, "--accent-file");
    flags.clickFile = fileArgument (options, "--click-file");
    return flags;
}

void RenderFlags::configure (MetronomeProcessor& engine, int numInputs) const
{
    engine.setPlayConfigDetails (numInputs, 2, sampleRate, blockSize);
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
        { "--accent-file", MetronomeProcessor::SoundRole::accent, accentFile },
        { "--click-file", MetronomeProcessor::SoundRole::click, clickFile }
    };

    for (const auto& [flag, role, file] : ownSounds)
        if (file != juce::File())
            if (const auto result = engine.setOwnSound (role, file); result.failed())
                throw CommandLineOptions::Error (std::string (flag) + " " + file.getFullPathName().toStdString() + ": "
                                                 + result.getErrorMessage().toStdString());

    engine.setRandomSeed (seed);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
}
