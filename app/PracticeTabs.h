#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KeyboardCommands;
class MetronomeComponent;
class MetronomeProcessor;
class PracticeLog;
class TimingPage;
class TimingRun;

/**
    The pages the program's window and the plug-in's editor both show after
    their own: Practice, Songs and Timing, each pressing START through the
    panel's keys, so that the keys' rules hold wherever START is pressed.
*/
struct PracticeTabs
{
    /** Adds the three pages to the tabs, which own them; returns the Timing page. */
    static TimingPage& add (juce::TabbedComponent& tabs, MetronomeProcessor& engine, MetronomeComponent& panel,
                            KeyboardCommands& commands, TimingRun& timingRun, PracticeLog& practiceLog);
};
