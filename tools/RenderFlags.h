#pragma once

#include "CommandLineOptions.h"
#include "engine/MetronomeSettings.h"
#include "engine/PracticeSettings.h"
#include "engine/Song.h"

#include <optional>

#include <juce_core/juce_core.h>

class MetronomeProcessor;

/**
    The flags that say which click track tocksley-cli plays (tempo, meter,
    subdivision, accent, sound, gain, rate, block, the practice features, the
    seed, own sounds, and a klick tempo map played as a song), read the same way
    for every command that plays one.
*/
struct RenderFlags
{
    float bpm = 120.0f;
    int beatsPerBar = 4;
    int beatValueIndex = 1;
    int subdivisionIndex = 1;
    bool accent = false;
    int sound = 0;
    float gain = 1.0f;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 10.0;
    bool secondsGiven = false;

    PracticeSettings practice;
    juce::uint32 seed = 1;
    juce::File accentFile, clickFile;

    std::optional<Song> map;        // --map: a klick tempo map, played as a song
    int startSection = 0;           // --label: the section it starts with

    /** Every flag read here: those of the settings that have one, and the render's own. */
    static juce::StringArray names();

    /** Reads them; throws CommandLineOptions::Error for a value render would refuse. */
    static RenderFlags read (const CommandLineOptions&);

    /** Prepares the engine at the flags' rate and block, sets it up as they say
        and presses START; throws for a sound file that cannot be played. */
    void configure (MetronomeProcessor&) const;

    /** How long the click track plays: --seconds, else a map to its end with its count-in, else 10 s. */
    double playingSeconds() const;
};
