/*
 * Builds the plug-in window: the app's panel editor becomes the first tab, and keyboard commands,
 * the timing run, the practice log and the practice tabs are added after it. Host parameter
 * changes are routed to showEngineSettings, and the destructor tears everything down in an
 * explicit order.
 */
#include "TocksleyPluginEditor.h"
#include "TocksleyPluginProcessor.h"
#include "app/KeyboardCommands.h"
#include "app/MetronomeProcessorEditor.h"
#include "app/PracticeTabs.h"
#include "engine/PracticeLog.h"
#include "engine/TimingRun.h"
#include "panel/MetronomeComponent.h"

TocksleyPluginEditor::TocksleyPluginEditor (TocksleyPluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    auto& engine = processor.getEngine();
    panelEditor.reset (new MetronomeProcessorEditor (processor));
    // The panel's size is read before it goes into the tabs, which lay it out to their content
    // area.
    const auto panelWidth = panelEditor->getWidth();
    const auto panelHeight = panelEditor->getHeight();

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setTabBarDepth (30);
    addAndMakeVisible (*tabs);

    // The display holds its first page weakly: the panel's editor is deleted here, before it.
    tabs->addTab ("Tocksley", juce::Colours::black, panelEditor.get(), false);

    commands = std::make_unique<KeyboardCommands> (getPanel());
    commands->listenToKeysOf (this);
    getPanel().getAboutPanel().showKeys (commands->describeKeys());

    // Created before PracticeTabs::add, which takes the run and the log by reference.
    timingRun = std::make_unique<TimingRun> (engine);
    practiceLog = std::make_unique<PracticeLog> (PracticeLog::getDefaultFile());
    PracticeTabs::add (*tabs, engine, getPanel(), *commands, *timingRun, *practiceLog);
    tabs->getTabbedButtonBar().setCurrentTabIndex (0);

    setWantsKeyboardFocus (true);
    processor.getHostParameters().onEngineChanged = [this] { showEngineSettings(); };

    // At least 432 wide and 640 tall, plus 30 for the tab bar's depth.
    setSize (juce::jmax (panelWidth, 432), juce::jmax (panelHeight, 640) + 30);
}

TocksleyPluginEditor::~TocksleyPluginEditor()
{
    // Unhooked first, so a host change during teardown never reaches a half-destroyed editor.
    processor.getHostParameters().onEngineChanged = nullptr;
    commands->listenToKeysOf (nullptr);
    // The tabs go first, because their pages refer to the commands and the timing run reset after
    // them.
    tabs.reset();
    commands.reset();
    panelEditor.reset();
    timingRun.reset();
}

MetronomeComponent& TocksleyPluginEditor::getPanel() noexcept
{
    // The cast holds because the constructor always makes panelEditor a MetronomeProcessorEditor.
    return static_cast<MetronomeProcessorEditor&> (*panelEditor).getPanel();
}

void TocksleyPluginEditor::showEngineSettings()
{
    getPanel().updateControlsFromProcessor();
    getPanel().refreshPresetList();
}

void TocksleyPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffc1d0ff));
}

void TocksleyPluginEditor::resized()
{
    tabs->setBounds (getLocalBounds());
}
