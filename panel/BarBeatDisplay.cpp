/*
 * Draws the bar and beat as large numbers in an orange frame, each with a small caption above it.
 * The setters store new values and repaint only when something differs, so calling them every tick
 * costs no redraw when nothing moved. A negative bar marks a count-in: its caption becomes
 * COUNT-IN, its number turns orange and any song captions give way.
 */
#include "BarBeatDisplay.h"

void BarBeatDisplay::setPosition (int newBar, int newBeat)
{
    if (newBar != bar || newBeat != beat)
    {
        bar = newBar;
        beat = newBeat;
        repaint();
    }
}

void BarBeatDisplay::setSongText (const juce::String& where, const juce::String& next)
{
    if (where != songWhere || next != songNext)
    {
        songWhere = where;
        songNext = next;
        repaint();
    }
}

juce::String BarBeatDisplay::getBarText() const
{
    return juce::String (bar);
}

void BarBeatDisplay::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    const auto countingIn = bar < 0;

    g.setColour (juce::Colour (0xfff7931d));
    g.drawRect (area, 1);

    // The bar takes the left three fifths and the beat takes the rest, each inset 6 by 2: a
    // 200-wide display gives the bar 120 - 12 = 108 pixels and the beat 68.
    auto barArea = area.removeFromLeft (area.getWidth() * 3 / 5).reduced (6, 2);
    auto beatArea = area.reduced (6, 2);

    const juce::Font caption (15.0f);
    // The size comes from the bar area's height, so both numbers match.
    const juce::Font number ("Consolas", (float) barArea.getHeight() * 0.7f, juce::Font::bold);

    g.setFont (caption);
    g.setColour (juce::Colours::azure);
    // Song captions appear only with a song text and no count-in; otherwise the beat caption reads
    // BEAT.
    const auto inSong = songWhere.isNotEmpty() && ! countingIn;
    g.drawFittedText (inSong ? songWhere : countingIn ? TRANS ("COUNT-IN") : TRANS ("BAR"), barArea.removeFromTop (18),
                      juce::Justification::centredLeft, 1, 0.7f);
    g.drawFittedText (inSong ? songNext : TRANS ("BEAT"), beatArea.removeFromTop (18), juce::Justification::centredLeft, 1, 0.7f);

    g.setFont (number);
    g.setColour (countingIn ? juce::Colours::orange : juce::Colours::yellow);
    g.drawText (getBarText(), barArea, juce::Justification::centred, false);
    g.setColour (juce::Colours::yellow);
    g.drawText (getBeatText(), beatArea, juce::Justification::centred, false);
}
