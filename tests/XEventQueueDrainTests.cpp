#include <gtest/gtest.h>
#include <thread>

// The framework's own X11 declarations, its display connection among them; after
// the test framework's, whose names Xlib's macros would take.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "app/XEventQueueDrain.h"

// X events that Xlib has read into its queue while the program was busy with
// something else are taken all the same.

namespace
{
    juce::Point<int> moveTarget (int step)    { return { 100 + 40 * step, 80 + 30 * step }; }

    /** Moves the window from a connection of its own, as a window manager does;
        the server tells the program so with a ConfigureNotify event. */
    void moveFromOutside (juce::Component& window, int step)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        const auto target = moveTarget (step);
        XMoveWindow (display, (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle(), target.x, target.y);
        XSync (display, False);
        XCloseDisplay (display);
    }

    /** The same, and the program's connection reads the event into Xlib's queue in a
        round trip of its own, as a paint or a property read does. */
    void moveWhileTheProgramWaitsOnARoundTrip (juce::Component& window, int step)
    {
        moveFromOutside (window, step);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        XSync (juce::XWindowSystem::getInstance()->getDisplay(), False);
    }

    bool movedTo (juce::Component& window, int step, int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return window.getScreenPosition() == moveTarget (step);
    }
}

TEST (XEventQueueDrain, AnEventReadDuringARoundTripIsTaken)
{
    juce::DocumentWindow window ("Queue drain", juce::Colours::grey, juce::DocumentWindow::allButtons, true);
    window.setUsingNativeTitleBar (true);
    window.setBounds (10, 10, 240, 120);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    // Taken at once when the socket brings it.
    moveFromOutside (window, 0);
    ASSERT_TRUE (movedTo (window, 0, 300));

    // Read off the socket elsewhere, it waits: the framework's loop sleeps on the socket.
    moveWhileTheProgramWaitsOnARoundTrip (window, 1);
    ASSERT_FALSE (movedTo (window, 1, 600)) << "the loop took a queued event by itself; the test shows nothing";

    XEventQueueDrain drain;
    EXPECT_TRUE (movedTo (window, 1, 600));

    // Again while watched, within the timer's period and a little.
    moveWhileTheProgramWaitsOnARoundTrip (window, 2);
    EXPECT_TRUE (movedTo (window, 2, 600));

    // Taken at once when asked, and then nothing waits.
    moveWhileTheProgramWaitsOnARoundTrip (window, 3);
    EXPECT_TRUE (drain.takeWaitingEvents());
    EXPECT_EQ (window.getScreenPosition(), moveTarget (3));
    EXPECT_FALSE (drain.takeWaitingEvents());
}
