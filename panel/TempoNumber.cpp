/*
 * A digit or point typed while the label is not being edited opens its editor with that character
 * as the whole text. Other keys, and Ctrl or Alt combinations, are left to the label.
 */
#include "TempoNumber.h"

TempoNumber::TempoNumber()
    : juce::Label ("new label", TRANS ("100"))
{
}

bool TempoNumber::keyPressed (const juce::KeyPress& key)
{
    const auto character = key.getTextCharacter();
    const auto startsANumber = juce::CharacterFunctions::isDigit (character) || character == '.';

    if (isBeingEdited() || ! startsANumber || key.getModifiers().isCtrlDown() || key.getModifiers().isAltDown())
        return juce::Label::keyPressed (key);

    showEditor();

    if (auto* editor = getCurrentTextEditor())
    {
        // Replaces whatever text the editor opened with, and sends no change message for it.
        editor->setText (juce::String::charToString (character), false);
        editor->moveCaretToEnd();
    }

    return true;
}
