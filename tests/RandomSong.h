#pragma once

#include "engine/Setlist.h"
#include "engine/Song.h"

#include <juce_core/juce_core.h>

/**
    Songs drawn at random from a seed: every meter a section can have (or the
    panel's), constant tempi, ramps up and down, a tempo a beat, patterns with
    soft and silent beats, volumes and subdivisions, set or left to the panel.
    Tempi are not round, so that no tick falls on a whole sample by luck.
*/
struct RandomSong
{
    struct Options
    {
        int numSections = 120;
        int maxBars = 6;                 // most sections; one in twenty is longer, up to longBars
        int longBars = 64;
        bool klickCompatible = false;    // only what a klick map says: own meter, one click a beat, no soft beats
    };

    static double randomBpm (juce::Random& random)
    {
        return MetronomeSettings::bpm.minimum + random.nextDouble() * (MetronomeSettings::bpm.maximum - MetronomeSettings::bpm.minimum);
    }

    static Song::Section section (juce::Random& random, const Options& options)
    {
        Song::Section s;
        const char* labels[] = { "", "", "intro", "verse", "Chorus_2", "bridge-B", "x" };
        s.label = labels[random.nextInt (7)];
        s.bars = random.nextInt (20) == 0 ? 1 + random.nextInt (options.longBars) : 1 + random.nextInt (options.maxBars);

        const int kind = random.nextInt (4);     // constant, ramp up, ramp down, a tempo a beat

        if (options.klickCompatible || kind == 3 || random.nextInt (3) > 0)
            s.meter = Song::TimeSignature { 1 + random.nextInt (Song::maxBeatsPerBar), MetronomeSettings::beatNoteValues[random.nextInt (3)] };

        if (kind == 0)
        {
            s.tempo = Song::Tempo::constant (randomBpm (random));
        }
        else if (kind == 3)
        {
            std::vector<double> bpms;
            for (int i = 0; i < s.bars * s.meter->beatsPerBar; ++i)
                bpms.push_back (randomBpm (random));
            s.tempo = Song::Tempo::eachBeat (std::move (bpms));
        }
        else
        {
            const auto a = randomBpm (random), b = randomBpm (random);
            s.tempo = kind == 1 ? Song::Tempo::ramp (juce::jmin (a, b), juce::jmax (a, b))
                                : Song::Tempo::ramp (juce::jmax (a, b), juce::jmin (a, b));
        }

        if (s.meter && random.nextBool())
            for (int i = 0; i < s.meter->beatsPerBar; ++i)
                s.pattern.push_back ((BeatLevel) (options.klickCompatible ? std::vector<int> { 0, 1, 3 }[(size_t) random.nextInt (3)]
                                                                          : random.nextInt (4)));

        if (random.nextBool())
            s.volume = random.nextInt (5) == 0 ? 0.0 : random.nextDouble();

        if (options.klickCompatible)
            s.subdivisionIndex = s.meter->beatValue == 2 ? 0 : (s.meter->beatValue == 4 ? 1 : 2);
        else if (random.nextBool())
            s.subdivisionIndex = random.nextInt (MetronomeSettings::subdivision.getNumChoices());

        return s;
    }

    static Song song (juce::Random& random, const Options& options)
    {
        Song song;
        song.name = "Random " + juce::String (random.nextInt (1000));

        for (int i = 0; i < options.numSections; ++i)
            song.sections.push_back (section (random, options));

        return song;
    }

    static Song song (juce::int64 seed, const Options& options)
    {
        juce::Random random (seed);
        return song (random, options);
    }

    static Song song (juce::int64 seed)
    {
        return song (seed, Options());
    }

    /** The song with its tempi brought into 120..400 BPM, ramps and tempi a beat kept as they
        run, so that a song of a hundred sections plays in a few minutes. */
    static Song quickened (Song song)
    {
        const auto quicken = [] (double bpm) { return 120.0 + (bpm - 20.0) * (280.0 / 380.0); };

        for (auto& section : song.sections)
        {
            section.tempo.first = quicken (section.tempo.first);
            section.tempo.last = quicken (section.tempo.last);

            for (auto& bpm : section.tempo.perBeat)
                bpm = quicken (bpm);
        }

        return song;
    }

    /** A setlist of three quickened songs, played through or repeated at random. */
    static Setlist quickSetlist (juce::Random& random, const Options& options)
    {
        Setlist set;

        for (int i = 0; i < 3; ++i)
            set.add (quickened (song (random, options)));

        set.repeat = random.nextBool();
        set.playOn = random.nextBool();
        return set;
    }

    /** The panel's choices, drawn too: any meter the engine takes, any subdivision, a pattern of any levels. */
    static Song::Defaults defaults (juce::Random& random)
    {
        Song::Defaults d;
        d.meter = { 1 + random.nextInt (Song::maxBeatsPerBar), MetronomeSettings::beatNoteValues[random.nextInt (3)] };
        d.subdivisionIndex = random.nextInt (MetronomeSettings::subdivision.getNumChoices());

        for (auto& level : d.pattern)
            level = (BeatLevel) random.nextInt (4);

        return d;
    }
};
