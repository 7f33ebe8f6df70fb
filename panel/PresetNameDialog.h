#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** The "Preset Name" dialog of the panel's "+" button, and the same dialog for
    the other names a musician gives (a song's, say). */
struct PresetNameDialog
{
    /** Asks for a name in a modal dialog; nothing when the musician cancels or
        gives a name that is empty or only blanks. */
    static std::optional<juce::String> ask (const juce::String& title = TRANS ("Preset Name"), const juce::String& initialName = {});

    /** The decision on what the dialog returned: OK with a name that has more than blanks. */
    static std::optional<juce::String> nameFromResult (int result, const juce::String& typed);
};
