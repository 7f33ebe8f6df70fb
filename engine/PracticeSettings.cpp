/*
 * Converts practice settings between their struct, pattern text and preset attributes.
 * forEachValue drives clamping, comparison, writing and reading through one list of settings.
 * numberOf and assign turn each field to and from a double: a bool as 0 or 1, an enum as its int.
 * Reading is strict: numberIn wants a single finite number, and the setting must accept it,
 * otherwise the default stays.
 */
#include "PracticeSettings.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace
{
    // Indexed by BeatLevel's value: accent 0 is 'X', normal 1 'x', soft 2 'o', silent 3 '.'; both
    // pattern conversions rely on this order.
    constexpr char levelSymbols[] = { 'X', 'x', 'o', '.' };

    /** An attribute's number, strictly: the whole text must be one finite number. */
    std::optional<double> numberIn (const juce::ValueTree& preset, const juce::Identifier& name)
    {
        if (! preset.hasProperty (name))
            return std::nullopt;

        const auto& value = preset.getProperty (name);

        // A non-string value is taken as its double; NaN or infinity reads as absent.
        if (! value.isString())
            return std::isfinite ((double) value) ? std::optional<double> ((double) value) : std::nullopt;

        const auto text = value.toString().trim().toStdString();
        char* end = nullptr;
        const auto number = std::strtod (text.c_str(), &end);

        // strtod must consume the whole trimmed text: "120" passes, "120bpm" stops at 'b', an
        // empty text is refused, and "inf" parses but fails isfinite.
        if (text.empty() || end != text.c_str() + text.size() || ! std::isfinite (number))
            return std::nullopt;

        return number;
    }

    /** A field of whatever type as the setting's value in the engine's convention. */
    template <typename T>
    double numberOf (T field)
    {
        if constexpr (std::is_enum_v<T>)
            return (double) (int) field;
        else
            return (double) field;
    }

    /** A field of whatever type from a setting's value in the engine's convention. */
    template <typename T>
    void assign (T& field, double value)
    {
        // Any nonzero value is true, so 0.5 becomes true; an enum is cast through int, so 1.7
        // becomes value 1.
        if constexpr (std::is_same_v<T, bool>)
            field = value != 0.0;
        else if constexpr (std::is_enum_v<T>)
            field = (T) (int) value;
        else
            field = (T) value;
    }
}

std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> PracticeSettings::makeDefaultPattern (bool accentOn) noexcept
{
    std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> levels;
    levels.fill (BeatLevel::normal);
    levels[0] = accentOn ? BeatLevel::accent : BeatLevel::normal;
    return levels;
}

PracticeSettings PracticeSettings::clamped() const noexcept
{
    auto s = *this;

    // A level above silent, which only a cast can produce, falls back to normal.
    for (auto& level : s.pattern)
        if ((int) level > (int) BeatLevel::silent)
            level = BeatLevel::normal;

    // Each field passes through the setting's float clamp; assign then casts the result back,
    // truncating it for int fields.
    forEachValue (s, [] (const Setting& setting, auto& field) { assign (field, setting.clamp ((float) numberOf (field))); });
    return s;
}

bool PracticeSettings::operator== (const PracticeSettings& o) const noexcept
{
    // Compared as numbers, all of them: no field can be forgotten here.
    const auto values = [] (const PracticeSettings& p)
    {
        // forEachValue visits ten settings; the remaining slots stay zero on both sides, so they
        // compare equal.
        std::array<double, 16> v {};
        size_t n = 0;
        forEachValue (p, [&] (const Setting&, const auto& field) { v[n++] = numberOf (field); });
        return v;
    };

    // Compares all 16 pattern levels, including beats past the bar's length.
    return pattern == o.pattern && values (*this) == values (o);
}

//==============================================================================
juce::String PracticeSettings::patternToText (const std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar>& levels, int numBeats)
{
    juce::String text;

    // numBeats is held to 0..16; four beats of accent, normal, soft, silent give "Xxo.".
    for (int i = 0; i < juce::jlimit (0, MetronomeSettings::maxBeatsPerBar, numBeats); ++i)
        text += levelSymbols[(size_t) levels[(size_t) i]];

    return text;
}

std::optional<std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar>> PracticeSettings::patternFromText (const juce::String& text)
{
    if (text.isEmpty() || text.length() > MetronomeSettings::maxBeatsPerBar)
        return std::nullopt;

    // Beats past the text's length stay normal: "X." gives accent, silent, then normal for the
    // rest.
    auto levels = makeDefaultPattern (false);

    for (int i = 0; i < text.length(); ++i)
    {
        const auto* symbol = std::find (std::begin (levelSymbols), std::end (levelSymbols), (char) text[i]);

        // Characters above 127 are refused, since their cast to char could match a symbol.
        if (text[i] > 127 || symbol == std::end (levelSymbols))
            return std::nullopt;

        levels[(size_t) i] = (BeatLevel) (symbol - std::begin (levelSymbols));
    }

    return levels;
}

//==============================================================================
void PracticeSettings::writeTo (juce::ValueTree& preset, int beatsPerBar) const
{
    const auto numBeats = juce::jlimit (1, MetronomeSettings::maxBeatsPerBar, beatsPerBar);

    // Beat 1's accent is the preset's "accent"; the pattern is stored only when it says more.
    auto plain = makeDefaultPattern (pattern[0] == BeatLevel::accent);
    // Only the bar's beats are compared: with four beats and beat 1 accented, "Xxxx" equals the
    // plain pattern and writes nothing, while "Xxox" is written.
    if (! std::equal (pattern.begin(), pattern.begin() + numBeats, plain.begin()))
        preset.setProperty (MetronomeSettings::pattern.presetAttribute, patternToText (pattern, numBeats), nullptr);

    forEachValue (*this, [&preset] (const Setting& setting, const auto& field)
    {
        // A value back at its default sets nothing, so an attribute already on the tree is left as
        // it was.
        if (numberOf (field) != (double) setting.defaultValue)
            preset.setProperty (setting.presetAttribute, numberOf (field), nullptr);
    });
}

PracticeSettings PracticeSettings::readFrom (const juce::ValueTree& preset, bool accentOn)
{
    PracticeSettings s;
    s.pattern = makeDefaultPattern (accentOn);

    // Malformed text such as "Xq" keeps the default pattern built just above.
    if (const auto text = preset.getProperty (MetronomeSettings::pattern.presetAttribute); ! text.isVoid())
        if (const auto levels = patternFromText (text.toString()))
            s.pattern = *levels;

    // A value out of its range, or not a number at all, leaves the default.
    forEachValue (s, [&preset] (const Setting& setting, auto& field)
    {
        // accepts is checked on the double before assign casts it to the field's type.
        if (const auto number = numberIn (preset, setting.presetAttribute); number && setting.accepts (*number))
            assign (field, *number);
    });

    return s;
}
