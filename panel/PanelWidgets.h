#pragma once

#include "engine/Setting.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cmath>
#include <cstdlib>
#include <optional>

/** The controls of the window's pages, made alike: framed sections, labels,
    selectors and buttons in the panel's colours and fonts. Each control carries
    its name as its component ID, by which tests and other code find it. */
namespace PanelWidgets
{
    /** The panel's background, behind every page. */
    inline const juce::Colour background { 0xff102030 };

    /** The control, known from now on by the given ID. */
    template <typename ComponentType>
    std::unique_ptr<ComponentType> withId (std::unique_ptr<ComponentType> component, const juce::String& id)
    {
        component->setComponentID (id);
        return component;
    }

    /** The control with that ID below the component, at any depth; none if there is none. */
    template <typename ComponentType = juce::Component>
    ComponentType* findById (juce::Component& parent, const juce::String& id)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getComponentID() == id)
                if (auto* found = dynamic_cast<ComponentType*> (child))
                    return found;

            if (auto* found = findById<ComponentType> (*child, id))
                return found;
        }

        return nullptr;
    }

    template <typename ComponentType, typename... Args>
    std::unique_ptr<ComponentType> addVisible (juce::Component& parent, Args&&... args)
    {
        auto child = std::make_unique<ComponentType> (std::forward<Args> (args)...);
        parent.addAndMakeVisible (*child);
        return child;
    }

    inline std::unique_ptr<juce::GroupComponent> makeGroup (juce::Component& parent, const juce::String& text, juce::Colour colour)
    {
        auto group = addVisible<juce::GroupComponent> (parent, "new group", text);
        group->setColour (juce::GroupComponent::outlineColourId, colour);
        group->setColour (juce::GroupComponent::textColourId, colour);
        return group;
    }

    /** A label of the panel's kind, not editable, typed into in black on a see-through box once made so. */
    template <typename LabelType>
    std::unique_ptr<LabelType> styleLabel (std::unique_ptr<LabelType> label, const juce::Font& font, juce::Justification justification)
    {
        label->setFont (font);
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        return label;
    }

    inline std::unique_ptr<juce::Label> makeLabel (juce::Component& parent, const juce::String& text, const juce::Font& font,
                                                   juce::Justification justification)
    {
        return styleLabel (addVisible<juce::Label> (parent, "new label", text), font, justification);
    }

    /** What was typed as a number: its first word, whole, is one finite number ("96",
        "120.5", "90 bpm"); nothing for any other text ("abc", "12O", "", "1..2"), so that
        a typo keeps the value that was there. */
    inline std::optional<double> numberTyped (const juce::String& typed)
    {
        const auto raw = typed.trim().initialSectionNotContaining (" \t\r\n").toStdString();
        char* end = nullptr;
        const auto value = std::strtod (raw.c_str(), &end);

        if (raw.empty() || end != raw.c_str() + raw.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    /** A tempo as the window shows it: whole, or with the one decimal that plays ("120.5"). */
    inline juce::String tempoText (double bpm)
    {
        const auto tenths = std::round (bpm * 10.0) / 10.0;
        return tenths == std::floor (tenths) ? juce::String ((int) tenths) : juce::String (tenths, 1);
    }

    /** A stepper's text box takes only a number: other text keeps the value it had. */
    inline void keepValueOnTypo (juce::Slider& slider)
    {
        slider.valueFromTextFunction = [&slider] (const juce::String& text)
        {
            const auto number = numberTyped (text);
            return number ? *number : slider.getValue();
        };
    }

    /** A choice setting's labels, as the window shows them. */
    inline juce::StringArray choicesOf (const Setting& setting)
    {
        juce::StringArray items;
        for (int i = 0; i < setting.getNumChoices(); ++i)
            items.add (TRANS (setting.getLabel (i)));
        return items;
    }

    inline std::unique_ptr<juce::ComboBox> makeCombo (juce::Component& parent, juce::Justification justification,
                                                      const juce::StringArray& items)
    {
        auto combo = addVisible<juce::ComboBox> (parent, "new combo box");
        combo->setEditableText (false);
        combo->setJustificationType (justification);
        combo->setTextWhenNothingSelected ({});
        combo->setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));

        for (int i = 0; i < items.size(); ++i)
            combo->addItem (items[i], i + 1);

        return combo;
    }

    inline std::unique_ptr<juce::Slider> makeSlider (juce::Component& parent, double minimum, double maximum, double interval,
                                                     juce::Slider::SliderStyle style)
    {
        auto slider = addVisible<juce::Slider> (parent, "new slider");
        slider->setRange (minimum, maximum, interval);
        slider->setSliderStyle (style);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        return slider;
    }

    /** The orange thumb and outline of the panel's long bars. */
    inline void colourBar (juce::Slider& slider)
    {
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffd2691e));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xfff7931d));
    }

    /** What is typed into a label reads in the label's own light text, not in black on the navy panel. */
    inline void typeInLabelsOwnColour (juce::Label& label)
    {
        label.onEditorShow = [&label]
        {
            if (auto* editor = label.getCurrentTextEditor())
            {
                const auto lightText = label.findColour (juce::Label::textColourId);
                editor->setColour (juce::TextEditor::textColourId, lightText);
                editor->setColour (juce::CaretComponent::caretColourId, lightText);
                editor->applyColourToAllText (lightText);
            }
        };
    }

    template <typename ButtonType>
    std::unique_ptr<ButtonType> makeButton (juce::Component& parent, const juce::String& name, const juce::String& text,
                                            const juce::String& tooltip = {})
    {
        auto button = addVisible<ButtonType> (parent, name);
        button->setButtonText (text);
        button->setTooltip (tooltip);
        return button;
    }
}
