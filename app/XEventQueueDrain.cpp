// The framework's own X11 declarations: its display connection and the Xlib it loaded.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "XEventQueueDrain.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

XEventQueueDrain::XEventQueueDrain()
{
    startTimer (200);
}

XEventQueueDrain::~XEventQueueDrain() = default;

void XEventQueueDrain::timerCallback()
{
    takeWaitingEvents();
}

bool XEventQueueDrain::takeWaitingEvents()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return false;

    auto& x = *juce::X11Symbols::getInstance();
    int connection = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Only what is already in the queue: a read from the socket would queue
        // more events without their being taken.
        if (x.xEventsQueued (display, QueuedAlready) == 0)
            return false;

        connection = x.xConnectionNumber (display);
    }

    // The callback the framework runs when the socket has data; it takes the whole queue.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}
