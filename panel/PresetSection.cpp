#include "PresetSection.h"
#include "PanelWidgets.h"
#include "PresetNameDialog.h"

using namespace PanelWidgets;

namespace
{
    /** The text with as much of the path as fits in the width: the path's middle
        gives way first, so that its start and the file's name stay readable. */
    juce::String fitPath (const juce::String& text, const juce::String& path, const juce::Font& font, float width)
    {
        if (font.getStringWidthFloat (text + path) <= width)
            return text + path;

        const auto tail = path.substring (path.lastIndexOfChar ('/'));

        for (auto headLength = path.length() - tail.length() - 1; headLength > 0; --headLength)
            if (const auto fitted = text + path.substring (0, headLength) + "..." + tail; font.getStringWidthFloat (fitted) <= width)
                return fitted;

        return text + "..." + tail;
    }
}

PresetSection::PresetSection (MetronomeProcessor& e)
    : engine (e),
      askPresetName ([] { return PresetNameDialog::ask(); })
{
    presetGroup = withId (makeGroup (*this, TRANS ("Preset"), juce::Colour (0xff6495ed)), "presetGroup");

    presetCombo = withId (makeCombo (*this, juce::Justification::centredLeft, {}), "presetCombo");
    presetCombo->onChange = [this]
    {
        engine.setCurrentProgram (presetCombo->getSelectedId() - 1);
        juce::NullCheckedInvocation::invoke (onPresetApplied);
    };

    addPresetButton = withId (makeButton<juce::TextButton> (*this, "new button", TRANS ("+"), TRANS ("add a new preset")),
                              "addPresetButton");
    addPresetButton->setConnectedEdges (juce::Button::ConnectedOnRight);
    addPresetButton->onClick = [this] { addPreset(); };

    deletePresetButton = withId (makeButton<juce::TextButton> (*this, "new button", TRANS ("-"), TRANS ("delete current preset")),
                                 "deletePresetButton");
    deletePresetButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    deletePresetButton->onClick = [this] { deleteSelectedPreset(); };

    presetFileNotice = withId (makeLabel (*presetGroup, {}, { 15.0f, juce::Font::plain }, juce::Justification::centredRight),
                               "presetFileNotice");
    presetFileNotice->setColour (juce::Label::textColourId, juce::Colour (0xfff7931d));
    presetFileNotice->setColour (juce::Label::backgroundColourId, background);
    presetFileNotice->setBorderSize ({ 0, 4, 0, 4 });
    presetFileNotice->setVisible (false);
    noticeKeptAsidePresets();

    setInterceptsMouseClicks (false, true);
}

PresetSection::~PresetSection() = default;

void PresetSection::refreshPresetList()
{
    presetCombo->clear (juce::sendNotificationAsync);

    for (int i = 0; i < engine.getNumPrograms(); ++i)
        if (const auto name = engine.getProgramName (i); name.isNotEmpty())
            presetCombo->addItem (name, i + 1);

    presetCombo->setSelectedId (engine.getCurrentProgram() + 1, juce::sendNotificationAsync);
    juce::NullCheckedInvocation::invoke (onPresetApplied);
}

void PresetSection::setPresetNameRequester (std::function<std::optional<juce::String>()> requester)
{
    askPresetName = std::move (requester);
}

void PresetSection::addPreset()
{
    if (const auto name = askPresetName())
    {
        engine.addPreset (*name);

        // The new preset holds the live settings: it becomes the current one, so the
        // selection, the engine's current preset and what plays agree.
        engine.setCurrentProgram (0);
        refreshPresetList();
        noticeUnsavedPresets();
    }
}

void PresetSection::deleteSelectedPreset()
{
    engine.deletePreset (presetCombo->getSelectedId() - 1);
    refreshPresetList();
    noticeUnsavedPresets();
}

void PresetSection::noticeUnsavedPresets()
{
    // Said once a session: the musician must learn that the list will not outlive it,
    // without being stopped at every change.
    const auto& store = engine.getPresetFile();

    if (unsavedPresetsNoticed || ! store.isBehind())
        return;

    unsavedPresetsNoticed = true;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            TRANS ("Presets not saved"),
                                            TRANS ("Tocksley cannot write its presets to") + "\n"
                                                + store.getFile().getFullPathName() + "\n\n"
                                                + TRANS ("Presets added or deleted now will be lost when Tocksley quits."));
}

void PresetSection::noticeKeptAsidePresets()
{
    // Presets that vanish without a word look lost: the musician learns where the file
    // went, once, in the frame's top edge, with no dialog to dismiss at start-up.
    const auto& keptAside = engine.getPresetFile().getKeptAsideFile();

    if (keptAside == juce::File())
        return;

    const auto text = TRANS ("Presets unreadable; kept as") + " ";
    const auto path = keptAside.getFullPathName();
    const auto font = getLookAndFeel().getLabelFont (*presetFileNotice);
    const auto border = presetFileNotice->getBorderSize().getLeftAndRight();

    // Right of the frame's caption, cutting its top edge as the caption does.
    constexpr int right = 392, maxWidth = 320;
    const auto fitted = fitPath (text, path, font, (float) (maxWidth - border));
    const auto width = juce::jmin (maxWidth, juce::roundToInt (font.getStringWidthFloat (fitted)) + border + 1);

    presetFileNotice->setText (fitted, juce::dontSendNotification);
    presetFileNotice->setTooltip (text + path);
    presetFileNotice->setBounds (right - width, 0, width, 15);
    presetFileNotice->setVisible (true);
}

void PresetSection::resized()
{
    // The frame's rectangle in the panel is 8, 504, 408, 80.
    presetGroup->setBounds (getLocalBounds());
    presetCombo->setBounds (16, 24, 224, 40);
    addPresetButton->setBounds (264, 24, 64, 40);
    deletePresetButton->setBounds (328, 24, 64, 40);
}
