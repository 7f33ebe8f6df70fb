/*
 * Reads a command's arguments into a map of flag to value once, at construction, and answers every
 * later query from that map, returning the caller's fallback for a flag that was not given.
 * getNumber parses the whole text with strtod and checks it against a range, getInteger adds a
 * wholeness check on top of getNumber, and get chooses label matching or numeric reading from a
 * Setting's kind and flag form. Each refusal throws Error.
 */
#include "CommandLineOptions.h"

#include <cmath>
#include <cstdlib>

CommandLineOptions::CommandLineOptions (const juce::StringArray& arguments, const juce::StringArray& knownFlags)
{
    // Arguments are taken two at a time. For {"--a", "1", "--b"} with both flags known, i=2 finds
    // i+1=3 not below the size of 3 and throws "needs a value". An unknown trailing flag is
    // reported as unknown first.
    for (int i = 0; i < arguments.size(); i += 2)
    {
        const auto& flag = arguments[i];

        if (! knownFlags.contains (flag))
            throw Error ("unknown option " + flag.toStdString());

        if (values.count (flag) != 0)
            throw Error (flag.toStdString() + " is given twice");

        if (i + 1 >= arguments.size())
            throw Error (flag.toStdString() + " needs a value");

        values[flag] = arguments[i + 1];
    }
}

bool CommandLineOptions::has (const juce::String& flag) const
{
    return values.count (flag) != 0;
}

juce::String CommandLineOptions::getText (const juce::String& flag, const juce::String& fallback) const
{
    const auto found = values.find (flag);
    return found != values.end() ? found->second : fallback;
}

double CommandLineOptions::getNumber (const juce::String& flag, double fallback, double minimum, double maximum) const
{
    const auto found = values.find (flag);

    if (found == values.end())
        return fallback;

    const auto text = found->second.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);

    // end must reach the text's end, so "12abc" and a trailing space are refused, and "inf" or
    // "nan" parse but fail isfinite.
    if (text.empty() || end != text.c_str() + text.size() || ! std::isfinite (value))
        throw Error (flag.toStdString() + " needs a number, not '" + text + "'");

    if (value < minimum || value > maximum)
        throw Error (flag.toStdString() + " must lie between " + juce::String (minimum).toStdString()
                     + " and " + juce::String (maximum).toStdString() + ", not " + text);

    return value;
}

int CommandLineOptions::getInteger (const juce::String& flag, int fallback, int minimum, int maximum) const
{
    const auto value = getNumber (flag, fallback, minimum, maximum);

    // "2.5" passes getNumber's range check, but its floor of 2 differs, so it is refused here,
    // quoting the text as given.
    if (value != std::floor (value))
        throw Error (flag.toStdString() + " needs a whole number, not " + getText (flag, {}).toStdString());

    return (int) value;
}

double CommandLineOptions::get (const Setting& setting) const
{
    const juce::String flag (setting.commandLineFlag);

    // Only a labelled choice whose flag was given is matched by label; an absent flag falls
    // through to the numeric default below.
    if (setting.kind == Setting::Kind::choice && setting.flagForm == Setting::FlagForm::label && has (flag))
    {
        juce::StringArray labels;

        for (int i = 0; i < setting.getNumChoices(); ++i)
            labels.add (setting.getLabel (i));

        const auto text = getText (flag, {});

        // The message lists every label, the last joined by "or", e.g. "must be a, b or c, not d".
        // Matching is exact and case-sensitive.
        if (! labels.contains (text))
            throw Error (flag.toStdString() + " must be " + labels.joinIntoString (", ", 0, labels.size() - 1).toStdString()
                         + " or " + labels[labels.size() - 1].toStdString() + ", not " + text.toStdString());

        return labels.indexOf (text);
    }

    // The setting's bounds and default are cast to int, so fractional bounds are truncated toward
    // zero.
    if (setting.isWhole())
        return getInteger (flag, (int) setting.defaultValue, (int) setting.minimum, (int) setting.maximum);

    return getNumber (flag, setting.defaultValue, setting.minimum, setting.maximum);
}
