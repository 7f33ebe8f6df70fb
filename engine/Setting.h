#pragma once

#include <cmath>

/**
    Everything the program knows of one setting, said in one place: its
    identifier, its kind, its range or its choices with their labels, its
    default, the preset attribute that stores it and the tocksley-cli flag that
    sets it. The engine's parameters and live preset, the preset store, the
    command line and the choices of the window's controls are all read from
    these declarations (Settings.h holds them).

    Values are plain numbers in the engine's own convention: a tempo in BPM, a
    count, 0 or 1 for a switch, the index of a choice. A declaration is a
    constant expression, so that its range can size the engine's tables.
*/
struct Setting
{
    enum class Kind
    {
        number,     // any value in the range
        integer,    // whole values in the range
        toggle,     // 0 or 1
        choice,     // the index of one of the labels
        text        // not a number: stored and given as text
    };

    /** How a choice is written on the command line: by its index, or by its label ("--beat-value 8"). */
    enum class FlagForm { index, label };

    const char* identifier = "";
    Kind kind = Kind::number;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    double step = 1.0;                          // what one step of a control moves
    float shownMinimum = 0.0f;                  // the part of the range the first tab offers
    float shownMaximum = 0.0f;
    const char* const* labels = nullptr;        // a choice's labels, one per index
    const int* choiceValues = nullptr;          // what each choice stands for, where it is a number (a note value)
    const char* presetAttribute = nullptr;      // none: never stored in a preset
    const char* commandLineFlag = nullptr;      // none: no flag of its own
    FlagForm flagForm = FlagForm::index;

    //==============================================================================
    static constexpr Setting number (const char* id, float lowest, float highest, float fallback, double stepSize)
    {
        Setting s;
        s.identifier = id;
        s.minimum = s.shownMinimum = lowest;
        s.maximum = s.shownMaximum = highest;
        s.defaultValue = fallback;
        s.step = stepSize;
        return s;
    }

    static constexpr Setting integer (const char* id, int lowest, int highest, int fallback)
    {
        auto s = number (id, (float) lowest, (float) highest, (float) fallback, 1.0);
        s.kind = Kind::integer;
        return s;
    }

    static constexpr Setting toggle (const char* id, bool fallback = false)
    {
        auto s = integer (id, 0, 1, fallback ? 1 : 0);
        s.kind = Kind::toggle;
        return s;
    }

    template <int numChoices>
    static constexpr Setting choice (const char* id, const char* const (&choiceLabels)[numChoices], int fallback)
    {
        auto s = integer (id, 0, numChoices - 1, fallback);
        s.kind = Kind::choice;
        s.labels = choiceLabels;
        return s;
    }

    static constexpr Setting text (const char* id)
    {
        Setting s;
        s.identifier = id;
        s.kind = Kind::text;
        return s;
    }

    constexpr Setting storedAs (const char* attribute) const        { auto s = *this; s.presetAttribute = attribute; return s; }
    constexpr Setting withFlag (const char* flag, FlagForm form = FlagForm::index) const
    {
        auto s = *this;
        s.commandLineFlag = flag;
        s.flagForm = form;
        return s;
    }

    constexpr Setting shownFrom (float lowest, float highest) const { auto s = *this; s.shownMinimum = lowest; s.shownMaximum = highest; return s; }
    template <int numChoices>
    constexpr Setting standingFor (const int (&values)[numChoices]) const   { auto s = *this; s.choiceValues = values; return s; }

    //==============================================================================
    bool isWhole() const noexcept               { return kind == Kind::integer || kind == Kind::toggle || kind == Kind::choice; }
    int getNumChoices() const noexcept          { return (int) maximum + 1; }
    const char* getLabel (int index) const noexcept    { return labels != nullptr ? labels[clampIndex (index)] : ""; }
    int getChoiceValue (int index) const noexcept      { return choiceValues != nullptr ? choiceValues[clampIndex (index)] : clampIndex (index); }

    /** The value brought into the range, whole where the setting is; a value that
        is not a number is the default. */
    float clamp (float value) const noexcept
    {
        if (std::isnan (value))
            return defaultValue;

        value = value < minimum ? minimum : (value > maximum ? maximum : value);
        return isWhole() ? std::trunc (value) : value;
    }

    /** Whether a value read from outside (a preset file, say) is one this setting can hold as it is. */
    bool accepts (double value) const noexcept
    {
        return std::isfinite (value) && value >= (double) minimum && value <= (double) maximum
            && (! isWhole() || value == std::floor (value));
    }

private:
    int clampIndex (int index) const noexcept   { return index < 0 ? 0 : (index > (int) maximum ? (int) maximum : index); }
};
