#pragma once

#include "JackTransport.h"
#include "WindowSizePin.h"
#include "XEventQueueDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The main window: native title bar, fixed size taken from its content (the
    MainComponent), centred on the main display. Closing it ends the program.
*/
class HelloWorldWindow : public juce::DocumentWindow
{
public:
    HelloWorldWindow();
    ~HelloWorldWindow() override;

    /** Switches LINK on, as its button does. */
    void startLinked();

    /** Chooses how JACK transport is used, as the Audio Setup page does. */
    void chooseJackTransport (JackTransport::Mode);

    void closeButtonPressed() override;

private:
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    std::unique_ptr<WindowSizePin> sizePin;
    std::unique_ptr<XEventQueueDrain> eventDrain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelloWorldWindow)
};
