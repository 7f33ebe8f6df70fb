/*
 * Reads the command line, refuses a malformed or conflicting option before any window exists, then
 * opens the main window and applies the requested start state to it.
 */
#include "JUCEHelloWorldApplication.h"

#include <iostream>

JUCEHelloWorldApplication::~JUCEHelloWorldApplication()
{
    mainWindow.reset();
}

void JUCEHelloWorldApplication::initialise (const juce::String& commandLine)
{
    // For scripts: "tocksley --link" joins the Link session from the start, and
    // "tocksley --jack-transport follow" (or lead) chooses JACK transport.
    const auto arguments = juce::StringArray::fromTokens (commandLine, true);
    const auto linked = arguments.contains ("--link");
    std::optional<JackTransport::Mode> transport;

    if (const auto index = arguments.indexOf ("--jack-transport"); index >= 0)
    {
        // When the flag comes last there is no next token, so the array gives an empty string; no
        // mode matches it, and it is refused like an unknown word.
        transport = JackTransport::modeFromText (arguments[index + 1]);

        if (! transport.has_value() || *transport == JackTransport::Mode::off)
            return refuse ("--jack-transport takes follow or lead, not \"" + arguments[index + 1] + "\"");

        if (linked)
            return refuse ("--link and --jack-transport exclude each other: both would give the beat");
    }

    // The window is made before the options are applied, because both options act through its
    // content.
    mainWindow = std::make_unique<HelloWorldWindow>();

    if (linked)
        mainWindow->startLinked();

    if (transport.has_value())
        mainWindow->chooseJackTransport (*transport);
}

void JUCEHelloWorldApplication::refuse (const juce::String& reason)
{
    std::cerr << "tocksley: " << reason << std::endl;
    setApplicationReturnValue (2);
    quit();
}

void JUCEHelloWorldApplication::shutdown()
{
    mainWindow.reset();
}

void JUCEHelloWorldApplication::systemRequestedQuit()
{
    quit();
}
