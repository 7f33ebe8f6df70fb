/*
 * Builds the time-signature frame's controls and ties each one to a single engine parameter:
 * choosing a beat count, note value or subdivision, or toggling ACCENT, sets that parameter at
 * once. showEngine reads all four parameters back without notification, so showing them never sets
 * them again, while showAccent refreshes only the toggle. Selector ids start at 1, so each mapping
 * shifts by one, and the beat counts also shift by the setting's shown minimum.
 */
#include "MeterSection.h"
#include "PanelWidgets.h"

using namespace PanelWidgets;

namespace
{
    const auto& beats = MetronomeSettings::beatsPerBar;

    /** The beat counts the selector offers, its ids counting from 1. */
    juce::StringArray beatsPerBarChoices()
    {
        juce::StringArray items;
        // One item per whole count, from the shown minimum to the shown maximum inclusive.
        for (auto count = (int) beats.shownMinimum; count <= (int) beats.shownMaximum; ++count)
            items.add (juce::String (count));
        return items;
    }

    // With a shown minimum of 2, count 4 is id 3, and beatCountOfId (3) gives 2 + 2 = 4 back; a
    // fractional count is truncated first.
    int idOfBeatCount (float count)     { return (int) count - (int) beats.shownMinimum + 1; }
    float beatCountOfId (int id)        { return (float) (id - 1) + beats.shownMinimum; }
}

MeterSection::MeterSection (MetronomeProcessor& e)
    : engine (e)
{
    using J = juce::Justification;

    timeSignatureGroup = withId (makeGroup (*this, TRANS ("Time Signature"), juce::Colour (0xff7fff00)), "timeSignatureGroup");

    beatsPerBarCombo = withId (makeCombo (*this, J::centred, beatsPerBarChoices()), "beatsPerBarCombo");
    beatsPerBarCombo->onChange = [this]
    {
        engine.setParameter (MetronomeProcessor::beatsPerBarParameter, beatCountOfId (beatsPerBarCombo->getSelectedId()));
    };

    // Editable as the form was drawn, though what is typed there changes nothing.
    slashLabel = withId (makeLabel (*this, TRANS ("/"), { juce::Font::getDefaultSansSerifFontName(), 36.0f, juce::Font::bold }, J::centred),
                         "slashLabel");
    // Opens on a single or a double click, and leaving the editor keeps what was typed.
    slashLabel->setEditable (true, true, false);
    typeInLabelsOwnColour (*slashLabel);

    beatValueCombo = withId (makeCombo (*this, J::centred, choicesOf (MetronomeSettings::beatValue)), "beatValueCombo");
    beatValueCombo->onChange = [this]
    {
        // The choice index is the id minus 1, so id 1 is the setting's first label.
        engine.setParameter (MetronomeProcessor::beatValueParameter, (float) (beatValueCombo->getSelectedId() - 1));
    };

    accentButton = withId (makeButton<juce::ToggleButton> (*this, "new toggle button", TRANS ("ACCENT"), TRANS ("Accent Downbeats.")),
                           "accentButton");
    accentButton->onClick = [this]
    {
        // ACCENT is sent as exactly 1 or 0, which showEngine's exact comparison with 1 relies on.
        engine.setParameter (MetronomeProcessor::accentParameter, accentButton->getToggleState() ? 1.0f : 0.0f);
    };

    subdivisionLabel = withId (makeLabel (*this, TRANS ("Subdivision"), { 15.0f, juce::Font::plain }, J::centredLeft), "subdivisionLabel");
    subdivisionLabel->setColour (juce::Label::textColourId, juce::Colours::azure);

    subdivisionCombo = withId (makeCombo (*this, J::centredLeft, choicesOf (MetronomeSettings::subdivision)), "subdivisionCombo");
    subdivisionCombo->onChange = [this]
    {
        engine.setParameter (MetronomeProcessor::subdivisionParameter, (float) (subdivisionCombo->getSelectedId() - 1));
    };

    // The section's own area takes no clicks; only its controls do.
    setInterceptsMouseClicks (false, true);
}

MeterSection::~MeterSection() = default;

void MeterSection::showEngine()
{
    const auto none = juce::dontSendNotification;
    // Without notification no onChange fires, so reading the engine does not write back to it.
    beatsPerBarCombo->setSelectedId (idOfBeatCount (engine.getParameter (MetronomeProcessor::beatsPerBarParameter)), none);
    beatValueCombo->setSelectedId ((int) engine.getParameter (MetronomeProcessor::beatValueParameter) + 1, none);
    subdivisionCombo->setSelectedId ((int) engine.getParameter (MetronomeProcessor::subdivisionParameter) + 1, none);
    accentButton->setToggleState (engine.getParameter (MetronomeProcessor::accentParameter) == 1.0f, none);
}

void MeterSection::showAccent()
{
    // Reads the engine's accent state directly, so a change made elsewhere shows here too.
    accentButton->setToggleState (engine.isAccentOn(), juce::dontSendNotification);
}

void MeterSection::resized()
{
    // The frame's rectangle in the panel is 8, 232, 408, 128.
    timeSignatureGroup->setBounds (getLocalBounds());
    // Positions are relative to the section.
    beatsPerBarCombo->setBounds (32, 24, 88, 40);
    slashLabel->setBounds (136, 16, 24, 48);
    beatValueCombo->setBounds (168, 24, 88, 40);
    accentButton->setBounds (280, 24, 104, 40);
    subdivisionLabel->setBounds (24, 86, 142, 24);
    subdivisionCombo->setBounds (192, 78, 200, 40);
}
