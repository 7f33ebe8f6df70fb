/*
 * Sends tocksley-cli's first argument to one of four commands, passes the rest of the arguments
 * on, and returns that command's exit code.
 */
#include "LatencyCommand.h"
#include "ListenCommand.h"
#include "RenderCommand.h"
#include "TimingCommand.h"

#include <iostream>

namespace
{
    // Writes every command's usage, one per line, with the later lines indented under the first.
    void printUsage (std::ostream& out)
    {
        out << "usage: " << RenderCommand::usage << "\n       " << ListenCommand::usage
            << "\n       " << TimingCommand::usage << "\n       " << LatencyCommand::usage << std::endl;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    // With no arguments the command is empty and matches nothing, so the usage goes to stderr with
    // exit code 2.
    const auto command = arguments[0];
    arguments.remove (0);

    if (command == "render")
        return RenderCommand::run (arguments);

    if (command == "listen")
        return ListenCommand::run (arguments);

    if (command == "timing")
        return TimingCommand::run (arguments);

    if (command == "latency")
        return LatencyCommand::run (arguments);

    // Asking for the usage is a success; anything else unknown is a mistake.
    if (command == "--help" || command == "-h")
    {
        printUsage (std::cout);
        return 0;
    }

    printUsage (std::cerr);
    return 2;
}
