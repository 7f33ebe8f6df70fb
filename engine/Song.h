#pragma once

#include "PracticeSettings.h"

#include <juce_data_structures/juce_data_structures.h>
#include <optional>
#include <vector>

/**
    A song: a name and the sections it plays in order, each a run of bars with
    its own meter, tempo, accents, volume and subdivision. Whatever a section
    leaves open (meter, subdivision, accents) is the panel's, filled in from
    Defaults when the song is played.

    A plain value for the message thread; what the audio thread reads is a
    TempoMap built from it.
*/
struct Song
{
    static constexpr int maxBars = 999;
    static constexpr int maxBeatsPerBar = MetronomeSettings::maxBeatsPerBar;

    /** Beats per bar over the note value of a beat (2, 4 or 8). */
    struct TimeSignature
    {
        int beatsPerBar = 4;
        int beatValue = 4;

        bool operator== (const TimeSignature& o) const noexcept   { return beatsPerBar == o.beatsPerBar && beatValue == o.beatValue; }
        bool operator!= (const TimeSignature& o) const noexcept   { return ! operator== (o); }

        /** "6/8". */
        juce::String toText() const;

        /** The meter written as "beats/value", or nothing for other text (ranges unchecked). */
        static std::optional<TimeSignature> fromText (const juce::String& text);
    };

    /** How a section's tempo runs, in Tocksley's BPM: beats of the section's own note value a minute. */
    struct Tempo
    {
        enum class Kind : juce::uint8 { constant, ramp, perBeat };

        Kind kind = Kind::constant;
        double first = 120.0;           // the tempo, or where the ramp starts
        double last = 120.0;            // where the ramp ends (the same as first when constant)
        std::vector<double> perBeat;    // one tempo for each beat of the section, in order

        static Tempo constant (double bpm);
        static Tempo ramp (double from, double to);
        static Tempo eachBeat (std::vector<double> bpms);     // one value: a constant tempo

        bool operator== (const Tempo&) const noexcept;
        bool operator!= (const Tempo& o) const noexcept   { return ! operator== (o); }

        /** "120", "120-140" or "120,124,128", each number as short as reads back exactly. */
        juce::String toText() const;

        /** The tempo in the form toText() writes, or nothing for other text (ranges unchecked). */
        static std::optional<Tempo> fromText (const juce::String& text);
    };

    struct Section
    {
        juce::String label;                         // empty: none; else letters, digits, _ and -
        int bars = 4;
        std::optional<TimeSignature> meter;         // none: the panel's
        Tempo tempo;
        std::vector<BeatLevel> pattern;             // one level a beat; empty: the panel's accents
        double volume = 1.0;                        // multiplies the output volume
        std::optional<int> subdivisionIndex;        // into MetronomeSettings::subdivisionNoteValues; none: the panel's

        /** Attributes and children a newer Tocksley wrote that this one does not know: written back as read. */
        juce::ValueTree unknown;

        /** Ok, or what is out of range, in words naming the field. */
        juce::Result validate() const;

        /** The fields as the Songs page edits them, one cell a field. */
        enum class Field { label, bars, meter, tempo, pattern, volume, subdivision };

        /** A field as it is typed: "6/8", "120-140", "X..x..", "0.5"; empty where the panel's choice stands. */
        juce::String toText (Field) const;

        /** Sets a field from what was typed. Text that is no such value, or whose value
            is out of range, changes nothing and says why; empty text gives a field
            the section may leave open back to the panel's choice. A new meter keeps as
            much of the accent pattern as it has beats, the beats it adds normal. */
        juce::Result setFromText (Field, const juce::String& text);

        bool operator== (const Section&) const noexcept;     // what is played, unknown content aside
        bool operator!= (const Section& o) const noexcept    { return ! operator== (o); }
    };

    /** The panel's choices, for what a section leaves open. */
    struct Defaults
    {
        TimeSignature meter;
        int subdivisionIndex = 1;
        std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> pattern = PracticeSettings::makeDefaultPattern (true);
    };

    juce::String name;
    std::vector<Section> sections;
    juce::ValueTree unknown;

    /** Ok, or the first thing out of range: "section 3 (Chorus): bars must be 1 to 999, not 0". */
    juce::Result validate() const;

    int lengthInBars() const noexcept;

    /** How long the song plays with the panel's choices filled in. */
    double lengthInSeconds (const Defaults&) const;

    bool operator== (const Song&) const noexcept;
    bool operator!= (const Song& o) const noexcept    { return ! operator== (o); }

    //==============================================================================
    /** The song as the preset file holds it: a "song" with a child "section" for each section. */
    juce::ValueTree toValueTree() const;

    /** The song a tree holds, from untrusted input: a value out of range is brought
        into it, one that cannot be read falls back to its default, and every
        section read validates. Unknown attributes and children are kept. */
    static Song fromValueTree (const juce::ValueTree&);

    static const juce::Identifier songType, sectionType;

    /** What a label may hold: klick's label characters, so that every song can be written as a tempo map. */
    static constexpr const char* labelCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

    /** Whether a label holds only letters, digits, _ and - (an empty one is no label). */
    static bool isValidLabel (const juce::String& label);

    /** The number as short as reads back to the same double, without an exponent. */
    static juce::String formatNumber (double value);
};
