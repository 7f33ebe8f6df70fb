#include "PresetSection.h"
#include "PanelWidgets.h"
#include "KeptAsideDetails.h"
#include "PresetNameDialog.h"

using namespace PanelWidgets;

PresetSection::PresetSection (MetronomeProcessor& e)
    : engine (e),
      askPresetName ([] (const juce::String& title, const juce::String& initialName) { return PresetNameDialog::ask (title, initialName); })
{
    presetGroup = withId (makeGroup (*this, TRANS ("Preset"), juce::Colour (0xff6495ed)), "presetGroup");

    presetCombo = withId (makeCombo (*this, juce::Justification::centredLeft, {}), "presetCombo");
    presetCombo->addMouseListener (this, false);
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

void PresetSection::setPresetNameRequester (NameRequester requester)
{
    askPresetName = std::move (requester);
}

int PresetSection::chosenIndex() const
{
    return presetCombo->getSelectedId() - 1;
}

void PresetSection::mouseDown (const juce::MouseEvent& e)
{
    // The selector opens its list on a plain click and leaves a right click to us.
    if (e.eventComponent == presetCombo.get() && e.mods.isPopupMenu())
        makePresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetCombo.get()));

    if (e.eventComponent == presetFileNotice.get())
        juce::CallOutBox::launchAsynchronously (makeKeptAsideDetails(), presetFileNotice->getScreenBounds(), nullptr);
}

juce::PopupMenu PresetSection::makePresetMenu()
{
    const auto chosen = engine.getProgramName (chosenIndex());
    const auto deleted = engine.getDeletedPresetName();
    const auto quoted = [] (const juce::String& name) { return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c")) + name + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9d")); };

    juce::PopupMenu menu;
    menu.addItem (chosen.isEmpty() ? TRANS ("Save settings into the chosen preset") : TRANS ("Save settings into") + " " + quoted (chosen),
                  chosen.isNotEmpty(), false, [this] { saveIntoChosenPreset(); });
    menu.addItem (chosen.isEmpty() ? TRANS ("Rename the chosen preset...") : TRANS ("Rename") + " " + quoted (chosen) + "...",
                  chosen.isNotEmpty(), false, [this] { renameChosenPreset(); });
    menu.addSeparator();
    menu.addItem (deleted.isEmpty() ? TRANS ("Undo delete") : TRANS ("Undo delete of") + " " + quoted (deleted),
                  deleted.isNotEmpty(), false, [this] { undoDelete(); });
    return menu;
}

void PresetSection::saveIntoChosenPreset()
{
    if (chosenIndex() < 0)
        return;

    engine.savePreset (chosenIndex());
    noticeUnsavedPresets();
}

void PresetSection::renameChosenPreset()
{
    const auto index = chosenIndex();
    const auto oldName = engine.getProgramName (index);

    if (oldName.isEmpty())
        return;

    if (const auto name = askPresetName (TRANS ("Rename Preset"), oldName))
    {
        // Only the name changes: the list is not rebuilt, which would play the preset
        // again over settings the musician may have changed since choosing it.
        engine.renamePreset (index, *name);
        presetCombo->changeItemText (index + 1, *name);
        presetCombo->setSelectedId (index + 1, juce::dontSendNotification);   // shows the new text
        noticeUnsavedPresets();
    }
}

void PresetSection::undoDelete()
{
    const auto restored = engine.undoDeletePreset();

    if (! restored)
        return;

    engine.setCurrentProgram (*restored);
    refreshPresetList();
    noticeUnsavedPresets();
}

void PresetSection::addPreset()
{
    if (const auto name = askPresetName (TRANS ("Preset Name"), {}))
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

juce::String PresetSection::describeKeptAside() const
{
    const auto recovered = engine.getPresetFile().getNumRecovered();

    if (recovered == 0)
        return TRANS ("Presets unreadable; kept as");

    return juce::String (recovered) + " " + (recovered == 1 ? TRANS ("preset recovered") : TRANS ("presets recovered"))
         + "; " + TRANS ("the file was kept as");
}

void PresetSection::noticeKeptAsidePresets()
{
    // Presets that vanish without a word look lost: the musician learns how many were
    // recovered and where the file went, once, in the frame's top edge, with no dialog
    // to dismiss at start-up; a click on it gives the folder whole and the path to copy.
    const auto& keptAside = engine.getPresetFile().getKeptAsideFile();

    if (keptAside == juce::File())
        return;

    const auto text = describeKeptAside() + " " + keptAside.getFileName();
    const auto font = getLookAndFeel().getLabelFont (*presetFileNotice);
    const auto border = presetFileNotice->getBorderSize().getLeftAndRight();

    // Right of the frame's caption, cutting its top edge as the caption does.
    constexpr int right = 392, maxWidth = 320;
    const auto width = juce::jmin (maxWidth, juce::roundToInt (font.getStringWidthFloat (text)) + border + 1);

    presetFileNotice->setText (text, juce::dontSendNotification);
    presetFileNotice->setMinimumHorizontalScale (0.7f);
    presetFileNotice->setTooltip (describeKeptAside() + " " + keptAside.getFullPathName());
    presetFileNotice->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetFileNotice->addMouseListener (this, false);
    presetFileNotice->setBounds (right - width, 0, width, 15);
    presetFileNotice->setVisible (true);
}

std::unique_ptr<KeptAsideDetails> PresetSection::makeKeptAsideDetails() const
{
    return std::make_unique<KeptAsideDetails> (describeKeptAside(), engine.getPresetFile().getKeptAsideFile());
}

void PresetSection::resized()
{
    // The frame's rectangle in the panel is 8, 504, 408, 80.
    presetGroup->setBounds (getLocalBounds());
    presetCombo->setBounds (16, 24, 224, 40);
    addPresetButton->setBounds (264, 24, 64, 40);
    deletePresetButton->setBounds (328, 24, 64, 40);
}
