/*
 * keep() copies into a separate tree whatever a tree holds beyond the named attributes and the
 * known child type, and restore() adds those copies back to the rewritten tree, with kept children
 * appended after the ones already there.
 */
#include "UnknownContent.h"

juce::ValueTree UnknownContent::keep (const juce::ValueTree& tree, std::initializer_list<juce::Identifier> knownAttributes,
                                      const juce::Identifier& knownChildType)
{
    // An invalid tree gives an empty tree typed "unknown", so restore() then adds nothing.
    juce::ValueTree unknown (tree.isValid() ? tree.getType() : juce::Identifier ("unknown"));

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (std::find (knownAttributes.begin(), knownAttributes.end(), name) == knownAttributes.end())
            unknown.setProperty (name, tree.getProperty (name), nullptr);
    }

    for (const auto& child : tree)
        if (! knownChildType.isValid() || ! child.hasType (knownChildType))
            unknown.appendChild (child.createCopy(), nullptr);

    return unknown;
}

void UnknownContent::restore (juce::ValueTree& tree, const juce::ValueTree& unknown)
{
    for (int i = 0; i < unknown.getNumProperties(); ++i)
    {
        const auto name = unknown.getPropertyName (i);

        // The known content, written first, keeps its value.
        if (! tree.hasProperty (name))
            tree.setProperty (name, unknown.getProperty (name), nullptr);
    }

    for (const auto& child : unknown)
        tree.appendChild (child.createCopy(), nullptr);
}
