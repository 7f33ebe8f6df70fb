/*
 * Appends the Practice, Songs and Timing pages to a tabbed component, which takes ownership of
 * each. Practice and Songs press START by invoking the startStop keyboard command synchronously
 * rather than by calling the engine.
 */
#include "PracticeTabs.h"
#include "KeyboardCommands.h"
#include "panel/MetronomeComponent.h"
#include "panel/PracticePage.h"
#include "panel/SongsPage.h"
#include "panel/TimingPage.h"

TimingPage& PracticeTabs::add (juce::TabbedComponent& tabs, MetronomeProcessor& engine, MetronomeComponent& panel,
                               KeyboardCommands& commands, TimingRun& timingRun, PracticeLog& practiceLog)
{
    // The lambda keeps commands by reference, so the commands must outlive both pages.
    auto pressStart = [&commands] { commands.getCommandManager().invokeDirectly (KeyboardCommands::startStop, false); };
    tabs.addTab ("Practice", juce::Colours::black, new PracticePage (engine, pressStart), true);
    tabs.addTab ("Songs", juce::Colours::black, new SongsPage (panel.getController(), pressStart), true);

    auto* timingPage = new TimingPage (engine, timingRun, practiceLog);
    tabs.addTab ("Timing", juce::Colours::black, timingPage, true);
    return *timingPage;
}
