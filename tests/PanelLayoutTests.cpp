/*
 * Builds the panel on an engine with no preset file and checks its fixed form. The checks cover
 * each of the 27 children by ID: its rectangle in panel coordinates, its visibility, the overlay's
 * place on top, which children follow a resize, and the texts, items, ranges and styles the
 * controls start with. Both tests address children by their index in the controls array, so that
 * array and the expectation tables must stay in the same order.
 */
#include "engine/MetronomeProcessor.h"
#include "panel/MetronomeComponent.h"
#include "PanelControls.h"

#include <gtest/gtest.h>

// The control panel as a form: its 26 controls and the about overlay at their rectangles.

namespace
{
    struct PanelFixture
    {
        MetronomeProcessor engine { juce::File() };
        MetronomeComponent panel { engine };
    };

    /** The controls in the order the form lists them. */
    const char* const controls[] = {
        "timeSignatureGroup", "bpmGroup", "bpmSlider", "bpmStepper", "tapButton", "accentButton", "bpmLabel", "slashLabel",
        "soundGroup", "beatLabel", "startButton", "beatsPerBarCombo", "beatValueCombo", "presetGroup", "volumeSlider",
        "soundCombo", "soundPackLabel", "presetCombo", "subdivisionCombo", "subdivisionLabel", "listenButton",
        "tempoMarkingCombo", "muteButton", "aboutButton", "addPresetButton", "deletePresetButton", "aboutPanel"
    };

    // Finds the child whose ID is at the given index of controls; valid indices run from 0 to 26.
    template <typename Type>
    Type& child (juce::Component& panel, int index)
    {
        return PanelControls::find<Type> (panel, controls[index]);
    }

    // Maps the child's bounds into the panel's coordinates, so controls nested in groups are
    // compared as placed on the panel.
    juce::Rectangle<int> boundsOf (juce::Component& panel, int index)
    {
        return PanelControls::boundsIn (panel, child<juce::Component> (panel, index));
    }
}

TEST (PanelLayout, EveryControlAtItsRectangle)
{
    PanelFixture f;
    auto& panel = f.panel;

    // The panel starts at 432 by 680, the size every rectangle below assumes.
    EXPECT_EQ (panel.getWidth(), 432);
    EXPECT_EQ (panel.getHeight(), 680);

    // One rectangle per entry of controls, in the same order: entry 0 is timeSignatureGroup and
    // entry 26 is the about overlay.
    const juce::Rectangle<int> rectangles[] = {
        { 8, 232, 408, 128 }, { 8, 40, 408, 184 }, { 24, 168, 376, 48 }, { 152, 64, 120, 48 }, { 288, 64, 112, 96 },
        { 288, 256, 104, 40 }, { 24, 64, 112, 48 }, { 144, 248, 24, 48 }, { 8, 368, 408, 128 }, { 16, 600, 112, 72 },
        { 144, 600, 264, 72 }, { 40, 256, 88, 40 }, { 176, 256, 88, 40 }, { 8, 504, 408, 80 }, { 144, 448, 256, 40 },
        { 200, 392, 200, 40 }, { 32, 400, 142, 24 }, { 24, 528, 224, 40 }, { 200, 310, 200, 40 }, { 32, 318, 142, 24 },
        { 152, 120, 120, 40 }, { 24, 120, 112, 40 }, { 24, 448, 104, 40 }, { 328, 8, 86, 24 }, { 272, 528, 64, 40 },
        { 336, 528, 64, 40 }, { 16, 16, 400, 648 },
    };

    for (int i = 0; i < 27; ++i)
    {
        EXPECT_EQ (boundsOf (panel, i), rectangles[i]) << controls[i];
        // i < 26 is false only for the overlay, which starts hidden; every control is visible.
        EXPECT_EQ (child<juce::Component> (panel, i).isVisible(), i < 26) << controls[i];
    }

    // The overlay is the topmost child, above every control.
    EXPECT_EQ (panel.getIndexOfChildComponent (&child<AboutPanel> (panel, 26)), panel.getNumChildComponents() - 1);

    // Only ABOUT and the about overlay follow the panel's size.
    panel.setSize (500, 700);
    // ABOUT keeps its 18-pixel gap to the right edge: 432 - 86 - 18 = 328 before and 500 - 86 - 18
    // = 396 after. The overlay keeps a 16-pixel margin all round: 500 - 32 = 468 by 700 - 32 =
    // 668.
    EXPECT_EQ (boundsOf (panel, 23), juce::Rectangle<int> (396, 8, 86, 24));
    EXPECT_EQ (boundsOf (panel, 26), juce::Rectangle<int> (16, 16, 468, 668));
    EXPECT_EQ (boundsOf (panel, 0), rectangles[0]);
}

TEST (PanelLayout, TextsItemsAndRanges)
{
    PanelFixture f;
    auto& panel = f.panel;

    EXPECT_EQ (child<juce::GroupComponent> (panel, 1).getText(), "Beats Per Minute");
    EXPECT_EQ (child<juce::GroupComponent> (panel, 1).findColour (juce::GroupComponent::outlineColourId), juce::Colour (0xff00ffff));
    EXPECT_EQ (child<juce::TextButton> (panel, 4).getTooltip(), "Tap BPM");
    EXPECT_EQ (child<juce::Label> (panel, 6).getText(), "120");   // the engine's tempo replaces the initial "100"
    // The tempo label opens for editing on a double click only, while the slash label opens on a
    // single click.
    EXPECT_TRUE (child<juce::Label> (panel, 6).isEditableOnDoubleClick());
    EXPECT_FALSE (child<juce::Label> (panel, 6).isEditableOnSingleClick());
    EXPECT_TRUE (child<juce::Label> (panel, 7).isEditableOnSingleClick());
    EXPECT_EQ (child<juce::Label> (panel, 9).getFont().getHeight(), 64.0f);
    EXPECT_EQ (child<juce::Label> (panel, 9).findColour (juce::Label::textColourId), juce::Colour (0xffffff00));

    auto& bpmSlider = child<juce::Slider> (panel, 2);
    EXPECT_EQ (bpmSlider.getMaximum(), 240.0);
    EXPECT_EQ (bpmSlider.getSliderStyle(), juce::Slider::LinearBar);
    // The stepper reaches 400 while the bar stops at 240, which is why the behaviour tests see the
    // bar pinned at 240.
    EXPECT_EQ (child<juce::Slider> (panel, 3).getMaximum(), 400.0);
    EXPECT_EQ (child<juce::Slider> (panel, 3).getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (child<juce::Slider> (panel, 14).getInterval(), 0.01);

    auto& beatsPerBar = child<juce::ComboBox> (panel, 11);
    // The seven beats-per-bar items run from "2" to "8" with one-based IDs, so ID 7 is "8".
    EXPECT_EQ (beatsPerBar.getNumItems(), 7);
    EXPECT_EQ (beatsPerBar.getItemText (0), "2");
    EXPECT_EQ (beatsPerBar.getItemId (6), 7);
    EXPECT_EQ (beatsPerBar.getItemText (6), "8");
    EXPECT_EQ (child<juce::ComboBox> (panel, 12).getNumItems(), 3);
    EXPECT_EQ (child<juce::ComboBox> (panel, 15).getItemText (2), "Techno");
    // With no preset file the list is empty and shows its placeholder text.
    EXPECT_EQ (child<juce::ComboBox> (panel, 17).getNumItems(), 0);
    EXPECT_EQ (child<juce::ComboBox> (panel, 17).getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (child<juce::ComboBox> (panel, 18).getItemText (3), "Triplets");

    auto& markings = child<juce::ComboBox> (panel, 21);
    ASSERT_EQ (markings.getNumItems(), 13);
    EXPECT_EQ (markings.getItemText (0), "Larghissimo");
    EXPECT_EQ (markings.getItemId (12), 13);
    EXPECT_EQ (markings.getItemText (12), "Prestissimo");

    EXPECT_EQ (child<juce::ToggleButton> (panel, 22).getName(), "mute button");
    // The add and delete buttons meet edge to edge: add is joined on its right and delete on its
    // left.
    EXPECT_EQ (child<juce::TextButton> (panel, 24).getConnectedEdgeFlags(), (int) juce::Button::ConnectedOnRight);
    EXPECT_EQ (child<juce::TextButton> (panel, 25).getConnectedEdgeFlags(), (int) juce::Button::ConnectedOnLeft);
}
