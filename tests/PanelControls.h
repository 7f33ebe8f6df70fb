#pragma once

#include "panel/PanelWidgets.h"

#include <stdexcept>

/** The window's controls as tests reach them: by their component IDs, at any
    depth below a page, and their rectangles in the page that holds them. */
namespace PanelControls
{
    template <typename Type = juce::Component>
    Type& find (juce::Component& page, const juce::String& id)
    {
        if (auto* found = PanelWidgets::findById<Type> (page, id))
            return *found;

        throw std::runtime_error ("no control with the ID " + id.toStdString());
    }

    inline juce::Rectangle<int> boundsIn (juce::Component& page, juce::Component& control)
    {
        return page.getLocalArea (&control, control.getLocalBounds());
    }

    /** A click on a momentary button, reported as the button reports one. */
    inline void click (juce::Button& button)
    {
        button.onClick();
    }
}
