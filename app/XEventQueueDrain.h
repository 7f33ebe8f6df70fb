#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Sees that the X events Xlib has already read for the program are dispatched.

    The framework's event loop takes X events when the display connection's
    socket has data. An event that Xlib reads into its queue during a round trip
    made elsewhere on the message thread (painting, reading a property) leaves
    the socket empty, and then waits, untaken, until the server sends something
    else: on a desktop the pointer's next move, on a still screen perhaps never.
    A close request from the window manager was lost that way. Five times a
    second this looks into Xlib's queue and, if events wait there, has the
    framework take them, as a host that runs the event loop itself does.
*/
class XEventQueueDrain : private juce::Timer
{
public:
    XEventQueueDrain();
    ~XEventQueueDrain() override;

    /** Looks into the queue now, as the timer does; true if events waited there. */
    bool takeWaitingEvents();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventQueueDrain)
};
