#pragma once

#include "engine/BarPlanner.h"
#include "engine/Setlist.h"

/** Where a song stands, in the words the pages show it in. */
struct SongPositionText
{
    /** "Chorus 3/16, bar 41/96": the section (by its label, else its number), the bar
        in it and the bar of the song; empty while no song is chosen. */
    static juce::String where (const Setlist&, const SongPosition&);

    /** "next: Bridge", or "last section"; empty while no song is chosen. */
    static juce::String next (const Setlist&, const SongPosition&);

    /** A section's name: its label, or "Section 3" when it has none. */
    static juce::String nameOf (const Song&, int section);

    /** A length of time as minutes and seconds, "3:07". */
    static juce::String minutesAndSeconds (double seconds);
};
