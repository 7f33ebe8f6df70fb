/*
 * Paints the rows handed to setRows as two columns over a rounded opaque backing and reports the
 * height that fits them all. It takes no mouse clicks, so clicks pass through to whatever lies
 * beneath it.
 */
#include "KeyTable.h"

KeyTable::KeyTable()
{
    setInterceptsMouseClicks (false, false);
}

void KeyTable::setRows (std::vector<Row> newRows)
{
    rows = std::move (newRows);
    repaint();
}

int KeyTable::getIdealHeight() const noexcept
{
    // Example: 14 rows give 14 × 17 + 2 × 8 = 254 pixels; with no rows it is just the padding, 16.
    return (int) rows.size() * rowHeight + 2 * padding;
}

void KeyTable::paint (juce::Graphics& g)
{
    // Opaque: the panel below the overlay must not show through the text.
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);

    g.setFont (font);
    const auto area = getLocalBounds().reduced (padding);
    // The keys take two fifths of the padded width, right-aligned against the actions, which start
    // 12 pixels further on.
    const auto keysWidth = area.getWidth() * 2 / 5;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto y = area.getY() + (int) i * rowHeight;
        g.setColour (juce::Colours::orange);
        g.drawFittedText (rows[i].keys, area.getX(), y, keysWidth, rowHeight, juce::Justification::centredRight, 1, 0.6f);
        g.setColour (juce::Colours::azure);
        g.drawFittedText (rows[i].action, area.getX() + keysWidth + 12, y, area.getWidth() - keysWidth - 12, rowHeight,
                          juce::Justification::centredLeft, 1, 0.6f);
    }
}
