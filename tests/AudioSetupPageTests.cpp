/*
 * Tests the audio setup page against a device manager whose only device type offers one fake
 * output device that always opens, so every row of the device selector appears. Helpers walk the
 * visible component tree to find buttons, the list and combo box rows, and the selector with its
 * viewport. They also check that no two rows overlap and that the selector fits its viewport. The
 * SetupPage fixture initialises the manager, sizes and shows the page, and runs the message loop
 * so that posted layout changes land before any check. The tests then show and hide the advanced
 * settings, shrink the page, add a footer switch and hide the page, re-checking the layout after
 * each step.
 */
#include "app/AudioSetupPage.h"

#include <gtest/gtest.h>

// The "Audio Setup" page on a display, with a device of the test's own that is
// always there and always opens, so that every row of the selector is shown.

namespace
{
    // Two channels each way and two rates and buffer sizes give the selector real choices to show
    // in its rows.
    class FakeDevice : public juce::AudioIODevice
    {
    public:
        FakeDevice() : juce::AudioIODevice ("Fake Output", "Fake") {}

        juce::StringArray getOutputChannelNames() override          { return { "Left", "Right" }; }
        juce::StringArray getInputChannelNames() override           { return { "In Left", "In Right" }; }
        juce::Array<double> getAvailableSampleRates() override      { return { 44100.0, 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override         { return { 256, 512 }; }
        int getDefaultBufferSize() override                         { return 512; }

        // Keeps the requested channel masks; a zero or negative rate or size falls back to 48000
        // or 512, so open (…, 0.0, 0) reports 48000 Hz and 512 samples. The empty string returned
        // means the open succeeded.
        juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int size) override
        {
            activeInputs = inputs;
            activeOutputs = outputs;
            sampleRate = rate > 0.0 ? rate : 48000.0;
            bufferSize = size > 0 ? size : 512;
            opened = true;
            return {};
        }

        void close() override                                       { opened = false; }
        bool isOpen() override                                      { return opened; }
        void start (juce::AudioIODeviceCallback*) override          { playing = true; }
        void stop() override                                        { playing = false; }
        bool isPlaying() override                                   { return playing; }
        juce::String getLastError() override                        { return {}; }
        int getCurrentBufferSizeSamples() override                  { return bufferSize; }
        double getCurrentSampleRate() override                      { return sampleRate; }
        int getCurrentBitDepth() override                           { return 32; }
        juce::BigInteger getActiveOutputChannels() const override   { return activeOutputs; }
        juce::BigInteger getActiveInputChannels() const override    { return activeInputs; }
        int getOutputLatencyInSamples() override                    { return 0; }
        int getInputLatencyInSamples() override                     { return 0; }

    private:
        juce::BigInteger activeInputs, activeOutputs;
        double sampleRate = 48000.0;
        int bufferSize = 512;
        bool opened = false, playing = false;
    };

    // Lists the single name "Fake Output" at index 0, and getIndexOfDevice maps any non-null
    // device to that index. Each createDevice call returns a new device.
    class FakeDeviceType : public juce::AudioIODeviceType
    {
    public:
        FakeDeviceType() : juce::AudioIODeviceType ("Fake") {}

        void scanForDevices() override                                          {}
        juce::StringArray getDeviceNames (bool) const override                  { return { "Fake Output" }; }
        int getDefaultDeviceIndex (bool) const override                         { return 0; }
        int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
        // Reporting shared inputs and outputs lets the selector use one device list rather than
        // separate input and output lists.
        bool hasSeparateInputsAndOutputs() const override                       { return false; }
        juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new FakeDevice(); }
    };

    class FakeDeviceManager : public juce::AudioDeviceManager
    {
    public:
        // Only the fake type is added, so initialise never looks at the platform's real audio
        // drivers.
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
        {
            types.add (new FakeDeviceType());
        }
    };

    // Walks depth first, parent before children; an invisible child is skipped together with its
    // whole subtree, so collapsed parts never count. Matching is by dynamic_cast, so with
    // juce::Component as Type every visible descendant is collected.
    template <typename Type>
    void collect (juce::Component& parent, juce::Array<Type*>& found)
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;

            if (auto* c = dynamic_cast<Type*> (child))
                found.add (c);

            collect (*child, found);
        }
    }

    // Returns the first visible TextButton whose text matches exactly, or nullptr when none does.
    juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
    {
        juce::Array<juce::TextButton*> buttons;
        collect (parent, buttons);

        for (auto* button : buttons)
            if (button->getButtonText() == text)
                return button;

        return nullptr;
    }

    /** The rows a musician reads: every visible list and selector box, in the page's coordinates. */
    juce::Array<std::pair<juce::String, juce::Rectangle<int>>> rows (juce::Component& page)
    {
        juce::Array<juce::Component*> all;
        collect (page, all);

        juce::Array<std::pair<juce::String, juce::Rectangle<int>>> found;

        // Each row is labelled with its name and title for failure messages. Bounds are converted
        // into page coordinates so that rows held by different parents can be compared.
        for (auto* c : all)
            if (dynamic_cast<juce::ComboBox*> (c) != nullptr || dynamic_cast<juce::ListBox*> (c) != nullptr)
                found.add ({ c->getName() + " " + c->getTitle(), page.getLocalArea (c, c->getLocalBounds()) });

        return found;
    }

    struct SetupPage
    {
        SetupPage()
        {
            // Zero inputs and two outputs, no saved state, and the default device selected; an
            // empty string means the manager opened the fake device.
            EXPECT_EQ (manager.initialise (0, 2, nullptr, true), juce::String());
            page = std::make_unique<AudioSetupPage> (manager);
            page->setSize (430, 679);   // the page area of the window's tabs
            page->setVisible (true);
            // The 50 ms dispatch loop lets any layout the page posts asynchronously run before the
            // tests inspect it.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        ~SetupPage()
        {
            // The page, built on the manager, is destroyed first, and the device is closed
            // afterwards while the manager still exists.
            page.reset();
            manager.closeAudioDevice();
        }

        void showAdvancedSettings()
        {
            auto* button = findButton (*page, "Show advanced settings...");
            // A failing ASSERT here returns only from this helper, though the test is still marked
            // failed.
            ASSERT_NE (button, nullptr);
            button->triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            // The button's text flips on a successful click, which confirms that the advanced rows
            // are now shown.
            ASSERT_NE (findButton (*page, "Hide advanced settings..."), nullptr);
        }

        FakeDeviceManager manager;
        std::unique_ptr<AudioSetupPage> page;
    };

    ::testing::AssertionResult noRowsOverlap (juce::Component& page)
    {
        const auto found = rows (page);

        // Fewer than four rows means the selector's rows never appeared, so the check fails
        // instead of passing on nothing. Every pair is then compared, and the first overlap is
        // reported with both labels and rectangles.
        if (found.size() < 4)
            return ::testing::AssertionFailure() << "only " << found.size() << " rows";

        for (int i = 0; i < found.size(); ++i)
            for (int j = i + 1; j < found.size(); ++j)
                if (found[i].second.intersects (found[j].second))
                    return ::testing::AssertionFailure() << found[i].first << " at " << found[i].second.toString()
                                                         << " overlaps " << found[j].first << " at " << found[j].second.toString();

        return ::testing::AssertionSuccess();
    }

    /** The selector, its parts and the viewport that holds it. */
    ::testing::AssertionResult laidOutInAViewport (juce::Component& page)
    {
        juce::Array<juce::AudioDeviceSelectorComponent*> selectors;
        collect (page, selectors);

        // Exactly one visible selector is expected; zero or two are reported with their count.
        if (selectors.size() != 1)
            return ::testing::AssertionFailure() << selectors.size() << " selectors";

        auto* selector = selectors.getFirst();
        auto* viewport = selector->findParentComponentOfClass<juce::Viewport>();

        // The viewport must view the selector itself and not a wrapper around it.
        if (viewport == nullptr || viewport->getViewedComponent() != selector)
            return ::testing::AssertionFailure() << "the selector is not viewed in a viewport";

        // Every part inside the selector's height, so none is out of reach of the scroll bar.
        for (auto* part : selector->getChildren())
            if (part->isVisible() && part->getBottom() > selector->getHeight())
                return ::testing::AssertionFailure() << part->getName() << " ends at " << part->getBottom()
                                                     << ", below the selector's height " << selector->getHeight();

        // The selector's right edge must lie within the width the viewport shows, so nothing is
        // reachable only by scrolling sideways.
        if (selector->getRight() > viewport->getMaximumVisibleWidth())
            return ::testing::AssertionFailure() << "the selector is wider than the viewport shows";

        return ::testing::AssertionSuccess();
    }
}

// Layout is checked in three states: first shown, with advanced settings expanded, and collapsed
// again.
TEST (AudioSetupPage, RowsStayApartWhenTheAdvancedSettingsAreShownAndHidden)
{
    SetupPage p;
    EXPECT_TRUE (noRowsOverlap (*p.page));
    EXPECT_TRUE (laidOutInAViewport (*p.page));

    p.showAdvancedSettings();
    EXPECT_TRUE (noRowsOverlap (*p.page));
    EXPECT_TRUE (laidOutInAViewport (*p.page));

    auto* hide = findButton (*p.page, "Hide advanced settings...");
    ASSERT_NE (hide, nullptr);
    hide->triggerClick();
    // Collapsing posts a relayout, so the loop runs before the rows are measured again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (noRowsOverlap (*p.page));
    EXPECT_TRUE (laidOutInAViewport (*p.page));
}

TEST (AudioSetupPage, ScrollsWhereTheRowsDoNotFit)
{
    SetupPage p;
    // At 200 pixels high the page is too short for the expanded rows, which forces the viewport to
    // scroll. The resize comes before expanding so the page lays out at this height.
    p.page->setSize (430, 200);
    p.showAdvancedSettings();

    EXPECT_TRUE (noRowsOverlap (*p.page));
    EXPECT_TRUE (laidOutInAViewport (*p.page));

    juce::Viewport* scrolling = nullptr;
    // Only direct children of the page are searched; if there were several viewports the last one
    // would win.
    for (auto* child : p.page->getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            scrolling = viewport;
    ASSERT_NE (scrolling, nullptr);
    EXPECT_TRUE (scrolling->getVerticalScrollBar().isVisible());
    // Content taller than the viewport confirms the vertical scroll bar has something to scroll.
    EXPECT_GT (scrolling->getViewedComponent()->getHeight(), scrolling->getHeight());
}

TEST (AudioSetupPage, ItsFrameStaysAroundTheSelectorAndTheFooterSwitchKeepsItsSize)
{
    FakeDeviceManager manager;
    ASSERT_EQ (manager.initialise (0, 2, nullptr, true), juce::String());
    // The footer is declared before the page, so it outlives the page that places it.
    juce::ToggleButton footer ("LINK: start and stop with the session");
    footer.setSize (320, 36);

    {
        // The inner scope destroys the page before the device is closed below.
        AudioSetupPage page (manager, { &footer });
        page.setSize (430, 679);
        page.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        const auto frameAround = [&page]
        {
            // The first visible GroupComponent among the page's direct children is taken as the
            // frame; an empty rectangle means none was found.
            for (auto* child : page.getChildren())
                if (auto* frame = dynamic_cast<juce::GroupComponent*> (child); frame != nullptr && frame->isVisible())
                    return frame->getBounds();
            return juce::Rectangle<int>();
        };

        const auto before = frameAround();
        ASSERT_FALSE (before.isEmpty());

        auto* show = findButton (page, "Show advanced settings...");
        ASSERT_NE (show, nullptr);
        show->triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        // Expanding the settings grows the content inside the viewport, so the frame's bounds must
        // stay the same.
        EXPECT_EQ (frameAround(), before);
        juce::Array<juce::AudioDeviceSelectorComponent*> selectors;
        collect (page, selectors);
        ASSERT_EQ (selectors.size(), 1);
        // The selector's parent, mapped into page coordinates, has to sit wholly inside the frame.
        EXPECT_TRUE (before.contains (page.getLocalArea (selectors.getFirst()->getParentComponent(), selectors.getFirst()->getParentComponent()->getLocalBounds())));

        // The switch at its own size, centred below the frame, not a bar across the page.
        EXPECT_EQ (footer.getWidth(), 320);
        // The page keeps the footer at the 320 by 36 size the test gave it rather than stretching
        // it across the page.
        EXPECT_EQ (footer.getHeight(), 36);
        EXPECT_EQ (footer.getBounds().getCentreX(), page.getLocalBounds().getCentreX());
        // The footer must start below the frame's bottom edge, not overlap it.
        EXPECT_GT (footer.getY(), before.getBottom());
    }

    manager.closeAudioDevice();
}

TEST (AudioSetupPage, HoldsTheSelectorOnlyWhileItIsVisible)
{
    // Behind another tab the selector's input meter would still poll the device.
    SetupPage p;
    // Relies on the page's child order, with the frame at index 0 and the viewport at index 1.
    auto* viewport = dynamic_cast<juce::Viewport*> (p.page->getChildComponent (1));   // after the frame
    ASSERT_NE (viewport, nullptr);
    EXPECT_NE (viewport->getViewedComponent(), nullptr);

    p.page->setVisible (false);
    // Hiding the page takes the selector out of the viewport. Showing it again puts the selector
    // back, and its rows must still lie apart.
    EXPECT_EQ (viewport->getViewedComponent(), nullptr);

    p.page->setVisible (true);
    EXPECT_NE (viewport->getViewedComponent(), nullptr);
    EXPECT_TRUE (noRowsOverlap (*p.page));
}
