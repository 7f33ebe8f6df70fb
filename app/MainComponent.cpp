#include "MainComponent.h"
#include "AudioSetupPage.h"
#include "DeviceLatencyReporter.h"
#include "DeviceReconnector.h"
#include "FocusRing.h"
#include "JackTransport.h"
#include "KeyboardCommands.h"
#include "LatencyPanel.h"
#include "MetronomeAudioProcessor.h"
#include "MetronomeProcessorEditor.h"
#include "PracticeTabs.h"
#include "TransportOptions.h"
#include "panel/MetronomeComponent.h"
#include "panel/PanelWidgets.h"
#include "panel/TimingPage.h"
#include "engine/DeviceLatencies.h"
#include "engine/PracticeLog.h"
#include "engine/PracticeRecorder.h"
#include "engine/TimingRun.h"

MainComponent::MainComponent (const juce::File& presetFile)
{
    // Without any device the program still runs; audio starts once one is chosen on the setup page.
    deviceManager.initialise (2, 2, nullptr, true, {}, nullptr);

    processor = std::make_unique<MetronomeAudioProcessor> (presetFile);
    editor.reset (processor->createEditor());
    auto& engine = processor->getEngine();

    const auto besidePresets = [&presetFile] (const char* name) { return presetFile == juce::File() ? juce::File() : presetFile.getSiblingFile (name); };
    latencies = std::make_unique<DeviceLatencies> (besidePresets ("latency.xml"));
    practiceLog = std::make_unique<PracticeLog> (besidePresets ("practice-log.csv"));
    latencyReporter = std::make_unique<DeviceLatencyReporter> (deviceManager, engine, *latencies);
    latencyPanel = std::make_unique<LatencyPanel> (deviceManager, engine, *latencies, *latencyReporter);

    // The editor's own size: once it is a page, the display shrinks it to the page area.
    const auto editorWidth = editor->getWidth();
    const auto editorHeight = editor->getHeight();

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);
    tabs->setSize (editorWidth, editorHeight + 30);
    tabs->setTabBarDepth (30);

    // The display holds its pages weakly: the editor is deleted here, before the display.
    tabs->addTab ("Tocksley", juce::Colours::black, editor.get(), true);
    // How Tocksley keeps time with other programs lives with the setup, not on the panel.
    jackTransport = std::make_unique<JackTransport> (engine);
    transportOptions = std::make_unique<TransportOptions> (engine, *jackTransport, deviceManager);
    transportOptions->onNotice = [this] (const juce::String& text) { showNoticeAtLink (text); };
    tabs->addTab ("Audio Setup", juce::Colours::black, new AudioSetupPage (deviceManager, { latencyPanel.get(), transportOptions.get() }), true);

    commands = std::make_unique<KeyboardCommands> (getPanel());
    commands->listenToKeysOf (this);
    getPanel().getAboutPanel().showKeys (commands->describeKeys());

    timingRun = std::make_unique<TimingRun> (engine);
    auto& timingPage = PracticeTabs::add (*tabs, engine, getPanel(), *commands, *timingRun, *practiceLog);
    recorder = std::make_unique<PracticeRecorder> (engine, *timingRun, *practiceLog);
    recorder->onLogged = [&timingPage] { timingPage.refreshHistory(); };
    tabs->getTabbedButtonBar().setCurrentTabIndex (panelTab);

    focusRing = std::make_unique<FocusRing>();
    addChildComponent (*focusRing);

    // A click on the window's background takes the focus from a field being typed
    // into, and Tab moves on from here.
    setWantsKeyboardFocus (true);

    player.setProcessor (processor.get());
    deviceManager.addAudioCallback (&player);
    deviceManager.addMidiInputDeviceCallback ({}, &player.getMidiMessageCollector());
    reconnector = std::make_unique<DeviceReconnector> (deviceManager);

    setSize (juce::jmax (editorWidth, 432), juce::jmax (editorHeight, 640) + 30);
}

MainComponent::~MainComponent()
{
    // The player dies before the device manager: its collector must not stay registered.
    deviceManager.removeMidiInputDeviceCallback ({}, &player.getMidiMessageCollector());
    deviceManager.removeAudioCallback (&player);
    // A run still going is logged before the pages go.
    recorder.reset();
    player.setProcessor (nullptr);
    notice.reset();
    transportOptions.reset();
    jackTransport.reset();

    commands->listenToKeysOf (nullptr);
    focusRing.reset();
    editor.reset();
    processor.reset();
    tabs.reset();
    latencyPanel.reset();
    latencyReporter.reset();
    timingRun.reset();
    commands.reset();
}

MetronomeProcessor& MainComponent::getProcessor() noexcept
{
    return processor->getEngine();
}

void MainComponent::showNoticeAtLink (const juce::String& text)
{
    auto* link = PanelWidgets::findById (getPanel(), "linkButton");

    if (link == nullptr || ! link->isShowing())
        return;

    notice = std::make_unique<juce::BubbleMessageComponent> (400);
    addChildComponent (*notice);
    juce::AttributedString words;
    words.append (text, juce::Font (14.0f), juce::Colours::black);
    notice->showAt (getLocalArea (link, link->getLocalBounds()), words, 5000, true, false);
}

MetronomeComponent& MainComponent::getPanel() noexcept
{
    return static_cast<MetronomeProcessorEditor&> (*editor).getPanel();
}

void MainComponent::parentHierarchyChanged()
{
    // While no control has the focus, keys go to the window itself: they are heard there.
    commands->listenToKeysOf (getTopLevelComponent());
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffc1d0ff));
}

void MainComponent::resized()
{
    tabs->setBounds (getLocalBounds());
}
