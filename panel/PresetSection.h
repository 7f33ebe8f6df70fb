#pragma once

#include "engine/MetronomeProcessor.h"

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Preset" frame of the first tab: the stored presets, "+" to store the
    settings under a new name, "-" to delete the chosen one. The list mirrors the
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

    /** Replaces the "Preset Name" dialog (for tests). */
    void setPresetNameRequester (std::function<std::optional<juce::String>()> requester);

    /** Called after a preset's values reach the engine, and after a rebuild, so that every control shows them. */
    std::function<void()> onPresetApplied;

private:
    void addPreset();
    void deleteSelectedPreset();
    void noticeUnsavedPresets();
    void noticeKeptAsidePresets();

    MetronomeProcessor& engine;
    std::function<std::optional<juce::String>()> askPresetName;
    bool unsavedPresetsNoticed = false;

    std::unique_ptr<juce::GroupComponent> presetGroup;
    std::unique_ptr<juce::ComboBox> presetCombo;
    std::unique_ptr<juce::TextButton> addPresetButton;
    std::unique_ptr<juce::TextButton> deletePresetButton;
    std::unique_ptr<juce::Label> presetFileNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSection)
};
