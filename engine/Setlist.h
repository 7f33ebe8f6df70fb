#pragma once

#include "Song.h"

/**
    The songs of a set, in the order they are played.

    Edited on the message thread. An index out of range is refused, never
    followed: the operations that take one say whether they did anything.
*/
class Setlist
{
public:
    int size() const noexcept                           { return (int) songs.size(); }
    bool isEmpty() const noexcept                       { return songs.empty(); }

    /** A song of the set; the index must be in range. */
    const Song& operator[] (int index) const noexcept   { return songs[(size_t) index]; }
    Song& operator[] (int index) noexcept               { return songs[(size_t) index]; }

    /** Adds a song at the end, returning its index. */
    int add (Song song);

    /** Renames a song; an empty name (or one of blanks alone) is refused in words. */
    juce::Result rename (int index, const juce::String& newName);

    /** Puts a copy of a song after it, named "NAME copy", and returns the copy's index; -1 for none. */
    int duplicate (int index);

    bool remove (int index);

    /** Swaps a song with the one before or after it. */
    bool moveUp (int index);
    bool moveDown (int index);

    /** What happens at a song's end: it starts again, or the next song follows at the bar line. */
    bool repeat = false;
    bool playOn = false;

    bool operator== (const Setlist& o) const noexcept   { return songs == o.songs && repeat == o.repeat && playOn == o.playOn; }
    bool operator!= (const Setlist& o) const noexcept   { return ! operator== (o); }

    //==============================================================================
    /** The set as the preset file holds it: "songs", with a "song" child for each, and
        "repeat" and "playOn" where they are on. */
    juce::ValueTree toValueTree() const;

    /** The set a tree holds, from untrusted input (see Song::fromValueTree); unknown content is kept. */
    static Setlist fromValueTree (const juce::ValueTree&);

    static const juce::Identifier type, repeatAttribute, playOnAttribute;

private:
    bool isIndex (int index) const noexcept             { return index >= 0 && index < size(); }

    std::vector<Song> songs;
    juce::ValueTree unknown;
};
