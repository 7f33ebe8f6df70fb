/*
 * Shows a timing run: a TIMING toggle for the engine's timing, the latest figures in words, each
 * note's offset over the last bars, a histogram of offsets, the run's figures as text, and the
 * player's tempo in the gap click's silent stretches. refresh updates the run, copies the figures
 * and notes out of its analysis and repaints. The draw methods read those copies and the
 * analysis's ticks. A DisplayRefresh calls refresh while the page is showing and either the engine
 * runs or the run reports a change.
 */
#include "TimingPage.h"
#include "PanelWidgets.h"

#include <cmath>

using namespace PanelWidgets;

namespace
{
    const juce::Colour pageColour (0xff102030);
    const juce::Colour sectionColours[] = { juce::Colour (0xfff7931d), juce::Colour (0xff00ffff), juce::Colour (0xff7fff00),
                                            juce::Colour (0xfffff8dc) };

    // Writes + for zero and above, the sign string otherwise, then the absolute value to one
    // decimal: 2.46 becomes +2.5 ms.
    juce::String signedMs (double ms)
    {
        return (ms >= 0.0 ? "+" : juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"))) + juce::String (std::abs (ms), 1) + " ms";
    }
}

TimingPage::TimingPage (MetronomeProcessor& processor, TimingRun& timingRun)
    : engine (processor), run (timingRun)
{
    plotGroup = makeGroup (*this, TRANS ("Last 8 bars"), sectionColours[1]);
    histogramGroup = makeGroup (*this, TRANS ("Offsets"), sectionColours[2]);
    figuresGroup = makeGroup (*this, TRANS ("Run"), sectionColours[0]);
    gapsGroup = makeGroup (*this, TRANS ("Gap tempo"), sectionColours[3]);

    timingButton = makeButton<juce::ToggleButton> (*this, "timing", TRANS ("TIMING"),
                                                   TRANS ("Hear the player at the first input and say how early or late each note is."));
    timingButton->setComponentID ("timing");
    // Refreshes at once so the toggle and the figures show what the engine now reports.
    timingButton->onClick = [this] { engine.setTimingOn (timingButton->getToggleState()); refresh(); };

    recentLabel = makeLabel (*this, {}, juce::Font (22.0f, juce::Font::bold), juce::Justification::centredRight);
    recentLabel->setColour (juce::Label::textColourId, juce::Colours::yellow);

    figuresLabel = makeLabel (*this, {}, juce::Font ("Consolas", 14.0f, juce::Font::plain), juce::Justification::topLeft);
    figuresLabel->setColour (juce::Label::textColourId, juce::Colours::azure);

    // Clicks on the page leave the keyboard focus where it is.
    setMouseClickGrabsKeyboardFocus (false);
    setSize (432, 680);
    refresh();
    refresher = std::make_unique<DisplayRefresh> (*this, 50, [this]
    {
        // While the engine runs, every tick refreshes and takeChanged is not asked. While it is
        // stopped, only a change the run reports triggers a refresh.
        if (isShowing() && (engine.isRunning() || run.takeChanged()))
            refresh();
    });
}

TimingPage::~TimingPage() = default;

juce::Colour TimingPage::colourOfBeat (int beat)
{
    static const juce::Colour colours[] = { juce::Colour (0xffff5050), juce::Colour (0xff50c8ff), juce::Colour (0xff7fff00),
                                            juce::Colour (0xffffd700), juce::Colour (0xffda70d6), juce::Colour (0xffff8c00),
                                            juce::Colour (0xff40e0d0), juce::Colour (0xfff0f0f0) };
    // Beats below 1 take the first colour, and beats above 8 wrap: beat 9 gets beat 1's colour and
    // beat 10 gets beat 2's.
    return colours[(size_t) ((juce::jmax (1, beat) - 1) % 8)];
}

void TimingPage::refresh()
{
    run.update();
    timingButton->setToggleState (engine.isTimingOn(), juce::dontSendNotification);

    const auto& analysis = run.getAnalysis();
    // paint draws from these copies until the next refresh.
    figures = analysis.getFigures();
    notes = analysis.getNotes();

    recentLabel->setText (figures.describeRecent(), juce::dontSendNotification);

    juce::String text;
    text << TRANS ("notes") << " " << figures.notes << "   " << TRANS ("extra") << " " << figures.extraNotes << "\n";

    // The mean, the spread and the per-beat lines appear only once a note has been counted.
    if (figures.notes > 0)
    {
        text << TRANS ("mean") << " " << signedMs (figures.meanMs) << "\n"
             << TRANS ("spread") << " " << juce::String (figures.spreadMs, 1) << " ms\n";

        for (const auto& beat : figures.beats)
            text << TRANS ("beat") << " " << beat.index << ": " << signedMs (beat.meanMs) << "\n";
    }

    // The latency is taken as samples, and times 1000 over the sample rate gives milliseconds: 480
    // at 48000 Hz reads 10.0 ms.
    text << TRANS ("round trip") << " " << juce::String (engine.getRoundTripLatency() * 1000.0 / analysis.getSampleRate(), 1) << " ms";
    figuresLabel->setText (text, juce::dontSendNotification);
    repaint();
}

//==============================================================================
void TimingPage::paint (juce::Graphics& g)
{
    g.fillAll (pageColour);
    // Each graph sits inside its frame, 10 in from the sides, 22 down from the top and 18 up from
    // the bottom.
    drawPlot (g, plotGroup->getBounds().reduced (10, 18).withTrimmedTop (4).toFloat());
    drawHistogram (g, histogramGroup->getBounds().reduced (10, 18).withTrimmedTop (4).toFloat());
    drawGaps (g, gapsGroup->getBounds().reduced (10, 18).withTrimmedTop (4).toFloat());
}

void TimingPage::drawPlot (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto& ticks = run.getAnalysis().getTicks();

    if (ticks.empty())
        return;

    // The last eight bars (bar 1 on, the count-in apart), from the first tick of the first of them.
    const auto lastBar = ticks.back().bar;
    // Were recentBars 8, a last tick in bar 20 shows bars 13 to 20, and one in bar 3 shows bars 1
    // to 3.
    const auto firstBar = juce::jmax (1, lastBar - TimingFigures::recentBars + 1);
    auto first = ticks.size() - 1;
    // Steps back while the tick before is still in a shown bar, so first ends on the earliest tick
    // of the shown bars.
    while (first > 0 && ticks[first - 1].bar >= firstBar)
        --first;

    const auto start = (double) ticks[first].sample;
    // The axis runs one spacing past the last tick and is at least one sample long, so xOf never
    // divides by zero.
    const auto end = juce::jmax (start + 1.0, (double) ticks.back().sample + ticks.back().spacing);
    const auto xOf = [&] (double sample) { return area.getX() + (float) ((sample - start) / (end - start)) * area.getWidth(); };
    // Offsets are clipped to plus or minus plotRangeMs, with late upwards: plotRangeMs reaches the
    // top edge and 0 lies on the centre line.
    const auto yOf = [&] (double ms) { return area.getCentreY() - (float) juce::jlimit (-1.0, 1.0, ms / plotRangeMs) * area.getHeight() * 0.5f; };

    // The silent bars of the gap click, shaded.
    for (auto t = first; t < ticks.size(); ++t)
    {
        auto barEnd = t;
        auto silent = true;
        // barEnd stops at the first tick of the next bar, and a bar counts as silent only if none
        // of its ticks sounds.
        for (; barEnd < ticks.size() && ticks[barEnd].bar == ticks[t].bar; ++barEnd)
            silent = silent && ! ticks[barEnd].sounds;

        if (silent)
        {
            // A silent last bar is shaded to the axis end.
            const auto right = barEnd < ticks.size() ? (double) ticks[barEnd].sample : end;
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf ((double) ticks[t].sample), area.getY(), xOf (right), area.getBottom()));
        }

        // The loop's increment then lands on barEnd, so each bar is scanned once.
        t = barEnd - 1;
    }

    // The ±10 ms band, the beat lines and on the beat.
    g.setColour (juce::Colour (0xff7fff00).withAlpha (0.15f));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (area.getX(), yOf (10.0), area.getRight(), yOf (-10.0)));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    for (auto t = first; t < ticks.size(); ++t)
        if (ticks[t].tickInBeat == 1)
            g.drawVerticalLine ((int) xOf ((double) ticks[t].sample), area.getY(), area.getBottom());
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawHorizontalLine ((int) yOf (0.0), area.getX(), area.getRight());

    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.drawText (TRANS ("late"), area.withHeight (14.0f), juce::Justification::topLeft);
    g.drawText (TRANS ("early"), area.withTrimmedTop (area.getHeight() - 14.0f), juce::Justification::bottomLeft);

    for (const auto& note : notes)
    {
        // note.tick indexes ticks. Notes on ticks before the shown bars are skipped.
        if (note.tick < first)
            continue;

        const auto& tick = ticks[note.tick];
        // The heard sample is moved back by the analysis's round trip to line up with the ticks,
        // while the height is the offset.
        const auto x = xOf ((double) note.heardSample - run.getAnalysis().getRoundTrip());
        const auto y = yOf (note.offsetMs);
        g.setColour (colourOfBeat (tick.beat));
        g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
    }
}

void TimingPage::drawHistogram (juce::Graphics& g, juce::Rectangle<float> area) const
{
    constexpr int numBins = 24;    // 5 ms each, from -60 to +60 ms
    std::array<int, numBins> counts {};

    for (const auto& note : notes)
        ++counts[(size_t) juce::jlimit (0, numBins - 1, (int) std::floor ((note.offsetMs + plotRangeMs) / (2.0 * plotRangeMs / numBins)))];

    // Heights are scaled to the fullest bin. The floor of 1 keeps an empty run from dividing by
    // zero; it then draws bars of no height.
    const auto most = juce::jmax (1, *std::max_element (counts.begin(), counts.end()));
    const auto width = area.getWidth() / numBins;

    g.setColour (juce::Colour (0xff7fff00).withAlpha (0.15f));
    // With 24 bins, bins 10 to 13 span the middle sixth, the ±10 ms band shaded as in the plot.
    g.fillRect (area.withX (area.getX() + width * 10.0f).withWidth (width * 4.0f));

    for (int i = 0; i < numBins; ++i)
    {
        const auto height = area.getHeight() * (float) counts[(size_t) i] / (float) most;
        g.setColour (juce::Colour (0xff00ffff).withAlpha (0.8f));
        g.fillRect (area.getX() + width * (float) i + 1.0f, area.getBottom() - height, width - 2.0f, height);
    }

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawVerticalLine ((int) area.getCentreX(), area.getY(), area.getBottom());
    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + "60", area.withHeight (14.0f), juce::Justification::topLeft);
    g.drawText ("+60 ms", area.withHeight (14.0f), juce::Justification::topRight);
}

void TimingPage::drawGaps (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setFont (juce::Font (14.0f, juce::Font::plain));

    // While no gap has been measured, a hint is shown instead.
    if (figures.gaps.empty())
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawText (TRANS ("With the gap click on (Practice page), your tempo in each silent stretch shows here."),
                    area, juce::Justification::centred);
        return;
    }

    // The latest stretches, the click's tempo a line, the player's a bar above or below it.
    const auto shown = (int) juce::jmin ((size_t) 4, figures.gaps.size());
    const auto rowHeight = area.getHeight() / (float) shown;

    for (int i = 0; i < shown; ++i)
    {
        // Indexes count from the end: with 6 gaps, rows show gaps 2 to 5.
        const auto& gap = figures.gaps[figures.gaps.size() - (size_t) shown + (size_t) i];
        auto row = area.withY (area.getY() + rowHeight * (float) i).withHeight (rowHeight).reduced (0.0f, 2.0f);
        auto meter = row.removeFromLeft (row.getWidth() * 0.35f);
        const auto centre = meter.getCentreX();

        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawVerticalLine ((int) centre, meter.getY(), meter.getBottom());

        // One bar reads "bars 5", and a stretch reads "bars 5-8".
        juce::String text = TRANS ("bars") + " " + juce::String (gap.firstBar) + (gap.lastBar > gap.firstBar ? "-" + juce::String (gap.lastBar) : juce::String());

        if (gap.playerBpm)
        {
            const auto difference = *gap.playerBpm - (double) gap.clickBpm;
            // Half the meter stands for 5 BPM, clipped there. A player at 122 against a click at
            // 120 fills two fifths of the right half, and a difference within 1 BPM takes the
            // first colour.
            const auto length = (float) juce::jlimit (-1.0, 1.0, difference / 5.0) * meter.getWidth() * 0.5f;
            g.setColour (std::abs (difference) <= 1.0 ? juce::Colour (0xff7fff00) : juce::Colour (0xfff7931d));
            // jmin puts the left edge at the far end when the player was slower. The extra pixel
            // keeps a zero difference visible.
            g.fillRect (juce::Rectangle<float> (juce::jmin (centre, centre + length), meter.getY() + 3.0f, std::abs (length) + 1.0f,
                                                meter.getHeight() - 6.0f));
            text << ": " << juce::String (*gap.playerBpm, 1) << " BPM (" << (difference >= 0 ? "+" : "") << juce::String (difference, 1) << ")";
        }

        if (gap.returnMs)
            text << ", " << TRANS ("back") << " " << juce::roundToInt (std::abs (*gap.returnMs)) << " ms "
                 << (*gap.returnMs < 0 ? TRANS ("early") : TRANS ("late"));

        g.setColour (juce::Colours::azure);
        // A long text wraps onto at most two lines.
        g.drawFittedText (text, row.reduced (6.0f, 0.0f).toNearestInt(), juce::Justification::centredLeft, 2);
    }
}

void TimingPage::resized()
{
    // The positions are fixed and fit the 432 by 680 size set in the constructor.
    timingButton->setBounds (16, 12, 120, 32);
    recentLabel->setBounds (144, 12, 272, 32);
    plotGroup->setBounds (8, 52, 408, 250);
    histogramGroup->setBounds (8, 310, 200, 190);
    figuresGroup->setBounds (216, 310, 200, 190);
    figuresLabel->setBounds (226, 330, 184, 164);
    gapsGroup->setBounds (8, 508, 408, 164);
}
