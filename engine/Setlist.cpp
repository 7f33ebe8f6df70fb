/*
 * Keeps an ordered vector of songs plus repeat and playOn flags. Edits take zero-based indexes and
 * refuse any index outside the list. The list converts to and from a "songs" ValueTree, carrying
 * content it does not read from fromValueTree back into toValueTree through UnknownContent.
 */
#include "Setlist.h"
#include "UnknownContent.h"

const juce::Identifier Setlist::type ("songs"), Setlist::repeatAttribute ("repeat"), Setlist::playOnAttribute ("playOn");

int Setlist::add (Song song)
{
    songs.push_back (std::move (song));
    // Returns the index of the new last song.
    return size() - 1;
}

juce::Result Setlist::rename (int index, const juce::String& newName)
{
    // The message counts songs from 1, so index 2 reads "song 3".
    if (! isIndex (index))
        return juce::Result::fail ("there is no song " + juce::String (index + 1) + " in the set");

    if (newName.trim().isEmpty())
        return juce::Result::fail ("a song needs a name");

    songs[(size_t) index].name = newName.trim();
    return juce::Result::ok();
}

int Setlist::duplicate (int index)
{
    if (! isIndex (index))
        return -1;

    // The copy goes right after the original: "Intro" at 0 gives "Intro copy" at 1, and 1 is
    // returned.
    auto copy = songs[(size_t) index];
    copy.name = copy.name + " copy";
    songs.insert (songs.begin() + index + 1, std::move (copy));
    return index + 1;
}

bool Setlist::remove (int index)
{
    if (! isIndex (index))
        return false;

    songs.erase (songs.begin() + index);
    return true;
}

bool Setlist::moveUp (int index)
{
    if (! isIndex (index) || index == 0)
        return false;

    std::swap (songs[(size_t) index - 1], songs[(size_t) index]);
    return true;
}

bool Setlist::moveDown (int index)
{
    // Moving i down is moving i+1 up, which swaps the two; the last index fails the isIndex check.
    return isIndex (index + 1) && moveUp (index + 1);
}

//==============================================================================
juce::ValueTree Setlist::toValueTree() const
{
    juce::ValueTree tree (type);

    // A flag is written as 1.0 only when on; an off flag leaves no attribute.
    for (const auto& [attribute, on] : { std::pair (repeatAttribute, repeat), std::pair (playOnAttribute, playOn) })
        if (on)
            tree.setProperty (attribute, 1.0, nullptr);

    for (const auto& song : songs)
        tree.appendChild (song.toValueTree(), nullptr);

    UnknownContent::restore (tree, unknown);
    return tree;
}

Setlist Setlist::fromValueTree (const juce::ValueTree& tree)
{
    Setlist set;
    set.unknown = UnknownContent::keep (tree, { repeatAttribute, playOnAttribute }, Song::songType);
    // Only exactly 1.0 counts as on; a missing attribute reads as 0.0, so off.
    set.repeat = (double) tree.getProperty (repeatAttribute) == 1.0;
    set.playOn = (double) tree.getProperty (playOnAttribute) == 1.0;

    // Only children of the song type become songs, in their stored order.
    for (const auto& child : tree)
        if (child.hasType (Song::songType))
            set.songs.push_back (Song::fromValueTree (child));

    return set;
}
