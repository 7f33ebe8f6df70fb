#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <initializer_list>

/**
    What a tree read from the preset file holds beyond what this version of the
    program knows: attributes and children a newer one wrote. Kept aside when
    the tree is read, and written back after the known content, so that nothing
    a newer version stored is lost through this one.
*/
struct UnknownContent
{
    /** A tree of the same type holding copies of the attributes not named and the
        children not of the known type (an invalid Identifier: no child is known). */
    static juce::ValueTree keep (const juce::ValueTree& tree, std::initializer_list<juce::Identifier> knownAttributes,
                                 const juce::Identifier& knownChildType);

    /** Adds to a tree copies of what keep() kept, an attribute only where the tree has none of that name. */
    static void restore (juce::ValueTree& tree, const juce::ValueTree& unknown);
};
