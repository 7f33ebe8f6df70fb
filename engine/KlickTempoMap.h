#pragma once

#include "Song.h"

/**
    klick's tempo-map format, read into a song and written from one.

    A map is a line a section: `[label:] bars [meter] tempo [pattern] [volume]`,
    `#` starting a comment, blank lines ignored. The tempo is `T`, `T1-T2` or
    `T1,T2,...` (one a beat), and in klick it always counts quarter notes,
    whatever the meter: `2 6/8 120` is two bars of six eighth-note beats at 240
    eighths a minute. A song counts its sections' own beats, so reading
    multiplies the tempo by the beat's note value over 4 and writing divides it
    back.

    Reading plays the map as klick does: one click a beat (the subdivision is the
    beat's own note value), beat 1 accented and the others normal where a line
    has no pattern, 4/4 where it has no meter. A line that klick refuses, or
    whose values lie outside a song's ranges, is rejected with its line number
    and why, and nothing is read. Any bytes give a song or such an error.
*/
class KlickTempoMap
{
public:
    struct Import
    {
        Song song;
        juce::Result result = juce::Result::ok();     // "line 3: ..." when the map was rejected
        int line = 0;                                   // the line at fault, from 1; 0 when none or the whole map

        bool wasOk() const noexcept    { return result.wasOk(); }
    };

    /** The song a map's bytes hold, without a name. */
    static Import parse (const void* data, size_t numBytes);
    static Import parse (const juce::String& text);

    /** The song a map file holds, named after the file. */
    static Import load (const juce::File& file);

    /** The song as a map klick reads, with the panel's choices filled in for what
        its sections leave open. What klick cannot play as Tocksley does (a soft
        beat, a subdivided beat) is written as close as klick comes, with a
        comment on the line saying so. */
    static juce::String write (const Song&, const Song::Defaults&);

    /** Writes the map to a file with Unix line ends, which klick needs (the framework's text
        writing defaults to CR LF), through a temporary file so that a failed write leaves the old one. */
    static juce::Result save (const Song&, const Song::Defaults&, const juce::File& file);

    /** The largest map file read. */
    static constexpr juce::int64 maxFileBytes = 4 * 1024 * 1024;
};
