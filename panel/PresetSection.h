#pragma once

#include "KeptAsideDetails.h"
#include "engine/MetronomeProcessor.h"

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Preset" frame of the first tab: the stored presets, "+" to store the
    settings under a new name, "-" to delete the chosen one. The selector's own
    menu (a right click) saves the settings into the chosen preset, renames it,
    and undoes the last deletion; the keyboard reaches the same commands. The list mirrors the
    engine's store and is rebuilt after every change; the rebuild ends by applying
    the current preset again, through the list's change notification. When the
    file could not be read or written, the frame says so.
*/
class PresetSection : public juce::Component
{
public:
    explicit PresetSection (MetronomeProcessor& engine);
    ~PresetSection() override;

    void resized() override;

    /** Rebuilds the list from the engine and selects its current preset, whose values
        the list's change notification then applies. */
    void refreshPresetList();

    /** Asks for a name under a title, the text field starting with a name; nothing when cancelled. */
    using NameRequester = std::function<std::optional<juce::String> (const juce::String& title, const juce::String& initialName)>;

    /** Replaces the "Preset Name" dialog (for tests). */
    void setPresetNameRequester (NameRequester requester);

    /** Stores the live settings into the chosen preset, its name kept. */
    void saveIntoChosenPreset();

    /** Asks for a new name for the chosen preset. */
    void renameChosenPreset();

    /** Brings back the preset deleted last and chooses it. */
    void undoDelete();

    /** The selector's menu, each command enabled when it can act. */
    juce::PopupMenu makePresetMenu();

    void mouseDown (const juce::MouseEvent&) override;

    /** What a click on the notice of an unreadable file shows: where the file was kept. */
    std::unique_ptr<KeptAsideDetails> makeKeptAsideDetails() const;

    /** Called after a preset's values reach the engine, and after a rebuild, so that every control shows them. */
    std::function<void()> onPresetApplied;

private:
    void addPreset();
    void deleteSelectedPreset();
    void noticeUnsavedPresets();
    void noticeKeptAsidePresets();
    juce::String describeKeptAside() const;

    MetronomeProcessor& engine;
    int chosenIndex() const;

    NameRequester askPresetName;
    bool unsavedPresetsNoticed = false;

    std::unique_ptr<juce::GroupComponent> presetGroup;
    std::unique_ptr<juce::ComboBox> presetCombo;
    std::unique_ptr<juce::TextButton> addPresetButton;
    std::unique_ptr<juce::TextButton> deletePresetButton;
    std::unique_ptr<juce::Label> presetFileNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSection)
};
