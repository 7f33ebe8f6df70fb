/*
 * Builds the texts the Songs page shows for where the engine stands in the set. Positions are
 * zero-based and shown counted from one. A song index outside the setlist gives empty text. A
 * section without a label is named by its number.
 */
#include "SongPositionText.h"

#include <cmath>

namespace
{
    // Gives null while no song is chosen (a negative index) or when the index lies past the
    // setlist's end.
    const Song* songAt (const Setlist& set, const SongPosition& position)
    {
        return juce::isPositiveAndBelow (position.song, set.size()) ? &set[position.song] : nullptr;
    }
}

// For example, section index 2 with an empty label gives "Section 3"; a section index outside the
// song gives empty text.
juce::String SongPositionText::nameOf (const Song& song, int section)
{
    if (! juce::isPositiveAndBelow (section, (int) song.sections.size()))
        return {};

    const auto& label = song.sections[(size_t) section].label;
    return label.isNotEmpty() ? label : TRANS ("Section") + " " + juce::String (section + 1);
}

juce::String SongPositionText::where (const Setlist& set, const SongPosition& position)
{
    const auto* song = songAt (set, position);

    if (song == nullptr || ! juce::isPositiveAndBelow (position.section, (int) song->sections.size()))
        return {};

    // For example, section 1 labelled "Chorus" with 16 bars, barInSection 2, barInSong 40 and a
    // 96-bar song gives "Chorus 3/16, bar 41/96".
    return nameOf (*song, position.section) + " " + juce::String (position.barInSection + 1) + "/"
         + juce::String (song->sections[(size_t) position.section].bars) + ", " + TRANS ("bar") + " "
         + juce::String (position.barInSong + 1) + "/" + juce::String (song->lengthInBars());
}

juce::String SongPositionText::next (const Setlist& set, const SongPosition& position)
{
    const auto* song = songAt (set, position);

    if (song == nullptr)
        return {};

    if (position.section + 1 < (int) song->sections.size())
        return TRANS ("next:") + " " + nameOf (*song, position.section + 1);

    return TRANS ("last section");
}

juce::String SongPositionText::minutesAndSeconds (double seconds)
{
    // Negative times count as zero and the seconds are rounded to a whole number; for example,
    // 187.4 rounds to 187 and gives "3:07".
    const auto whole = (int) std::lround (juce::jmax (0.0, seconds));
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
