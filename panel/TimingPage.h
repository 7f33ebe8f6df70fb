#pragma once

#include "DisplayRefresh.h"
#include "engine/MetronomeProcessor.h"
#include "engine/TimingRun.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The Timing tab: the TIMING switch, and while the clicks run with it on, how
    the player keeps time. A plot of the last eight bars, each note a dot at its
    time and offset (early below, late above), coloured by its beat of the bar,
    the ±10 ms band behind them and the silent bars of the gap click shaded; a
    histogram of the run's offsets; the run's figures; and for the gap click the
    player's tempo through each silent stretch against the click's.

    Redrawn only while shown and running.
*/
class TimingPage : public juce::Component
{
public:
    TimingPage (MetronomeProcessor&, TimingRun&);
    ~TimingPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Takes the run's latest figures (the display refresh does it while shown and running). */
    void refresh();

    juce::ToggleButton& getTimingButton()   { return *timingButton; }
    juce::Label& getFiguresLabel()          { return *figuresLabel; }
    juce::Label& getRecentLabel()           { return *recentLabel; }

    /** The colour of a beat of the bar in the plot. */
    static juce::Colour colourOfBeat (int beat);

    static constexpr float plotRangeMs = 60.0f;

private:
    void drawPlot (juce::Graphics&, juce::Rectangle<float>) const;
    void drawHistogram (juce::Graphics&, juce::Rectangle<float>) const;
    void drawGaps (juce::Graphics&, juce::Rectangle<float>) const;

    MetronomeProcessor& engine;
    TimingRun& run;
    TimingFigures figures;
    std::vector<TimingAnalysis::Note> notes;

    std::unique_ptr<juce::GroupComponent> plotGroup, histogramGroup, figuresGroup, gapsGroup;
    std::unique_ptr<juce::ToggleButton> timingButton;
    std::unique_ptr<juce::Label> recentLabel, figuresLabel;
    std::unique_ptr<DisplayRefresh> refresher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimingPage)
};
