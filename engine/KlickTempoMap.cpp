/*
 * Reads klick tempo maps into a Song and writes a Song back as one. Parsing splits the text at
 * newlines and hands each line to a LineReader, which reads bars, meter, tempo, pattern and volume
 * in that order into a Song::Section and stops at the first fault. parse then fills in what klick
 * plays by default and reports the first faulty line by its number. Writing turns each section
 * back into a line, converting tempos to quarter notes and adding a trailing comment for what
 * klick cannot play; save writes the text through a temporary file.
 */
#include "KlickTempoMap.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{
    using std::string_view;

    /** A line's fault, in words; empty for none. */
    using Fault = juce::String;

    bool isDigit (char c) noexcept          { return c >= '0' && c <= '9'; }
    bool isLabelChar (char c) noexcept      { return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-'; }
    bool isPatternChar (char c) noexcept    { return c == 'X' || c == 'x' || c == '.'; }
    bool isBlank (char c) noexcept          { return c == ' ' || c == '\t'; }

    // An empty text never passes, so every caller also refuses an empty token through this check:
    // allOf ("", isDigit) is false.
    bool allOf (string_view text, bool (*predicate) (char) noexcept) noexcept
    {
        return ! text.empty() && std::all_of (text.begin(), text.end(), predicate);
    }

    /** Text for a message: what the line held, with any byte that is not printable ASCII shown as '?'. */
    juce::String quoted (string_view text)
    {
        // At most 40 bytes are shown, and a longer text ends in ... inside the quotes. Whether
        // char is signed or not, a byte of 128 or more fails one of the two tests below and
        // becomes '?'.
        std::string printable (text.substr (0, 40));
        for (auto& c : printable)
            if (c < 32 || c > 126)
                c = '?';

        return "'" + juce::String (printable) + (text.size() > 40 ? "...'" : "'");
    }

    /** klick's numbers: digits with an optional fraction, or a fraction alone; no sign, no exponent. */
    bool isKlickNumber (string_view text) noexcept
    {
        // With no dot, whole is the entire text and fraction is empty. "12." and ".5" pass; "."
        // has neither part and fails; "1.2.3" fails because its fraction holds a dot.
        const auto dot = text.find ('.');
        const auto whole = text.substr (0, dot);
        const auto fraction = dot == string_view::npos ? string_view() : text.substr (dot + 1);

        if (! whole.empty() && ! allOf (whole, isDigit))
            return false;

        if (! fraction.empty() && ! allOf (fraction, isDigit))
            return false;

        return ! whole.empty() || ! fraction.empty();
    }

    /** A klick number's value; a value too large for a double reads as infinite, one too small as the smallest. */
    double klickNumberValue (string_view text) noexcept
    {
        double value = 0.0;
        const auto result = std::from_chars (text.data(), text.data() + text.size(), value, std::chars_format::fixed);

        // std::from_chars leaves value untouched when the number is out of range, so the size is
        // judged from the digits. Any nonzero whole digit means too large; "0.000…1" with too many
        // zeros becomes the smallest positive double rather than zero.
        if (result.ec == std::errc::result_out_of_range)
        {
            const auto whole = text.substr (0, text.find ('.'));
            const bool large = whole.find_first_not_of ('0') != string_view::npos;
            return large ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::denorm_min();
        }

        return value;
    }

    /** A whole number of digits, as large as it is (saturating). */
    juce::int64 wholeNumberValue (string_view digits) noexcept
    {
        juce::int64 value = 0;

        // Capped at 10^9 before each step, so value * 10 + 9 stays far inside int64. For example,
        // "99999999999" reads as 1000000000, and callers compare the result against their own
        // limits afterwards.
        for (auto c : digits)
            value = juce::jmin ((juce::int64) 1000000000, value * 10 + (c - '0'));

        return value;
    }

    juce::String noteName (int beatValue)
    {
        // Only 2 and 8 have names of their own here. readMeter lets no note value other than 2, 4
        // or 8 through, and the default meter is 4/4.
        return beatValue == 2 ? "half notes" : (beatValue == 8 ? "eighth notes" : "quarter notes");
    }

    std::vector<string_view> splitBlanks (string_view text)
    {
        // Runs of spaces and tabs separate tokens, and no empty token is kept: "  8  120 " gives 8
        // and 120.
        std::vector<string_view> tokens;
        size_t i = 0;

        while (i < text.size())
        {
            while (i < text.size() && isBlank (text[i]))
                ++i;

            const auto start = i;
            while (i < text.size() && ! isBlank (text[i]))
                ++i;

            if (i > start)
                tokens.push_back (text.substr (start, i - start));
        }

        return tokens;
    }

    //==============================================================================
    /** One line of a map, read into a section or found at fault. */
    class LineReader
    {
    public:
        explicit LineReader (string_view lineText) : text (lineText) {}

        /** A fault, or none with the section filled in (isEmpty() for a line without one). */
        Fault read()
        {
            // Everything from the first '#' on is a comment and is neither checked nor read.
            const auto content = text.substr (0, text.find ('#'));

            if (content.find ('\r') != string_view::npos)
                return "the line ends in a carriage return (a Windows line end), which klick refuses";

            // Bytes from 128 up fail this test too, whether char is signed (they are negative) or
            // unsigned (they are above 126).
            for (auto c : content)
                if (! isBlank (c) && (c < 33 || c > 126))
                    return "the line holds a character that is no part of a tempo map; klick refuses it";

            auto tokens = splitBlanks (content);

            if (tokens.empty())
                return {};

            // Set before the fields are read. A fault returned below ends the whole parse, so a
            // half-read section is never kept.
            hasSection = true;
            size_t next = 0;

            if (const auto colon = tokens[0].find (':'); colon != string_view::npos)
            {
                const auto label = tokens[0].substr (0, colon);

                // allOf refuses an empty label too, so a line starting with ':' is at fault.
                if (! allOf (label, isLabelChar))
                    return "the label " + quoted (tokens[0]) + " may hold only letters, digits, _ and -, followed by ':'";

                section.label = juce::String (std::string (label));

                // klick takes "intro:8 120" as well as "intro: 8 120".
                if (colon + 1 < tokens[0].size())
                    tokens[0] = tokens[0].substr (colon + 1);
                else
                    ++next;
            }

            // next can only be past the end here when the first token was a bare label.
            if (next >= tokens.size())
                return "the line has a label but no bars and tempo";

            if (auto fault = readBars (tokens[next++]); fault.isNotEmpty())
                return fault;

            // The meter is optional and is recognised only by its slash. Without one, the 4/4
            // default in meter stands, and readTempo counts beats in whichever meter applies.
            if (next < tokens.size() && tokens[next].find ('/') != string_view::npos)
                if (auto fault = readMeter (tokens[next++]); fault.isNotEmpty())
                    return fault;

            if (next >= tokens.size())
                return "the tempo is missing";

            if (auto fault = readTempo (tokens[next++]); fault.isNotEmpty())
                return fault;

            // A token made only of X, x and . is a pattern; any other token after the tempo is
            // tried as a volume. So "120 0.5" sets a volume and "120 Xxxx" sets a pattern.
            if (next < tokens.size() && allOf (tokens[next], isPatternChar))
                if (auto fault = readPattern (tokens[next++]); fault.isNotEmpty())
                    return fault;

            if (next < tokens.size())
                if (auto fault = readVolume (tokens[next++]); fault.isNotEmpty())
                    return fault;

            if (next < tokens.size())
                return "nothing may follow the volume, but " + quoted (tokens[next]) + " does";

            // The line's meter, whether given or defaulted, is always stored, so every imported
            // section carries its own meter; Section::validate can still refuse the section.
            section.meter = meter;
            const auto check = section.validate();
            return check.wasOk() ? Fault() : Fault (check.getErrorMessage());
        }

        bool hasSection = false;
        Song::Section section;

    private:
        Fault readBars (string_view token)
        {
            if (! allOf (token, isDigit))
                return quoted (token) + " is not a number of bars (a whole number)";

            // Saturating, so a run of digits too long for any integer still reaches the range
            // check below instead of wrapping.
            const auto bars = wholeNumberValue (token);

            if (bars == 0)
                return "the number of bars must be greater than zero";

            if (bars > Song::maxBars)
                return "a section holds 1 to " + juce::String (Song::maxBars) + " bars, not " + juce::String (bars);

            section.bars = (int) bars;
            return {};
        }

        Fault readMeter (string_view token)
        {
            const auto slash = token.find ('/');
            // The token is split at its first slash. In "3/4/4" the value part "4/4" is not all
            // digits and is refused, as is "/4", which has no beats.
            const auto beats = token.substr (0, slash), value = token.substr (slash + 1);

            if (! allOf (beats, isDigit) || ! allOf (value, isDigit))
                return "the meter " + quoted (token) + " is not beats/note value, like 3/4";

            const auto numBeats = wholeNumberValue (beats), noteValue = wholeNumberValue (value);

            if (numBeats == 0 || noteValue == 0)
                return "the meter " + quoted (token) + " is not one klick plays (invalid time signature)";

            if (numBeats > Song::maxBeatsPerBar || (noteValue != 2 && noteValue != 4 && noteValue != 8))
                return "the meter " + quoted (token) + " is not one a section can have: 1 to "
                       + juce::String (Song::maxBeatsPerBar) + " beats over 2, 4 or 8";

            meter = { (int) numBeats, (int) noteValue };
            return {};
        }

        Fault readTempo (string_view token)
        {
            const auto dash = token.find ('-');
            // Uses this line's meter, which was read before the tempo: 2 bars of 3/4 need 6
            // values.
            const auto numBeats = (size_t) (section.bars * meter.beatsPerBar);
            std::vector<string_view> values;

            if (dash != string_view::npos)
            {
                // Split at the first dash only, so "120-140-160" leaves "140-160" as the ramp's
                // end, which then fails as a number.
                values = { token.substr (0, dash), token.substr (dash + 1) };
            }
            else if (token.find (',') != string_view::npos)
            {
                // Counted before anything is read, so that a runaway line costs nothing.
                const auto count = (size_t) std::count (token.begin(), token.end(), ',') + 1;

                if (count != numBeats)
                    return "a tempo for each beat needs " + juce::String ((int) numBeats) + " values ("
                           + juce::String (section.bars) + (section.bars == 1 ? " bar of " : " bars of ")
                           + juce::String (meter.beatsPerBar) + "), not " + juce::String ((int) count);

                // start runs to one past the size, so a trailing comma yields an empty last value
                // that fails isKlickNumber. For example, "120,130," for 3 beats passes the count
                // but is refused here.
                for (size_t start = 0; start <= token.size();)
                {
                    const auto comma = std::min (token.find (',', start), token.size());
                    values.push_back (token.substr (start, comma - start));
                    start = comma + 1;
                }
            }
            else
            {
                values = { token };
            }

            std::vector<double> bpms;

            for (size_t i = 0; i < values.size(); ++i)
            {
                if (! isKlickNumber (values[i]))
                    return quoted (token) + " is not a tempo: a number (like 120 or 92.5), two joined by '-' for a ramp,"
                                            " or one a beat joined by ','";

                const auto quarters = klickNumberValue (values[i]);

                // klick refuses a zero tempo, except as a ramp's end.
                if (quarters == 0.0 && ! (dash != string_view::npos && i == 1))
                    return "the tempo must be greater than zero";

                // klick counts quarter notes, while sections count the meter's beats: 60 in 6/8
                // gives 60 × 8 / 4 = 120 eighths a minute. A ramp's zero end still has to pass the
                // range check.
                const auto bpm = quarters * meter.beatValue / 4.0;

                // An infinite value, from a number too large for a double, fails the upper bound
                // here.
                if (! (bpm >= MetronomeSettings::bpm.minimum && bpm <= MetronomeSettings::bpm.maximum))
                {
                    const auto range = "a beat's tempo must be " + juce::String ((int) MetronomeSettings::bpm.minimum) + " to "
                                       + juce::String ((int) MetronomeSettings::bpm.maximum);
                    const auto what = describeTempo (values[i], i, values.size(), dash != string_view::npos);

                    // In a quarter-note meter the value read is already the beat's tempo, so the
                    // message shows no conversion.
                    if (meter.beatValue == 4)
                        return what + ": " + range;

                    return what + " (quarter notes) is " + Song::formatNumber (bpm) + " " + noteName (meter.beatValue)
                           + " a minute in " + meter.toText() + "; " + range;
                }

                bpms.push_back (bpm);
            }

            // A ramp keeps its two ends. Several values, which only commas can give, become one
            // tempo per beat; a single value is a constant tempo.
            if (dash != string_view::npos)
                section.tempo = Song::Tempo::ramp (bpms[0], bpms[1]);
            else if (bpms.size() > 1 || token.find (',') != string_view::npos)
                section.tempo = Song::Tempo::eachBeat (std::move (bpms));
            else
                section.tempo = Song::Tempo::constant (bpms[0]);

            return {};
        }

        static juce::String describeTempo (string_view value, size_t index, size_t count, bool isRamp)
        {
            // The value is cut to 24 characters for the message, and beats are numbered from 1.
            const auto number = juce::String (std::string (value.substr (0, 24)));

            if (isRamp)
                return (index == 0 ? "the ramp's first tempo " : "the ramp's last tempo ") + number;

            if (count > 1)
                return "beat " + juce::String ((int) index + 1) + "'s tempo " + number;

            return "the tempo " + number;
        }

        Fault readPattern (string_view token)
        {
            // The pattern needs one symbol per beat of this line's meter: "Xx." fits only a 3-beat
            // meter.
            if (token.size() != (size_t) meter.beatsPerBar)
                return "the pattern " + quoted (token) + " has " + juce::String ((int) token.size())
                       + " symbols for " + juce::String (meter.beatsPerBar) + " beats: it needs one a beat";

            for (auto c : token)
                section.pattern.push_back (c == 'X' ? BeatLevel::accent : (c == 'x' ? BeatLevel::normal : BeatLevel::silent));

            return {};
        }

        Fault readVolume (string_view token)
        {
            if (! isKlickNumber (token))
            {
                // A token of pattern symbols that includes an 'o' would be a soft beat and gets
                // its own message; any other token is reported as neither a pattern nor a volume.
                if (token.find ('o') != string_view::npos && allOf (token, [] (char c) noexcept { return isPatternChar (c) || c == 'o'; }))
                    return "the pattern " + quoted (token) + " holds a soft beat ('o'), which klick does not read:"
                                                              " its symbols are X, x and .";

                return quoted (token) + " after the tempo is neither a pattern (X, x and .) nor a volume (a number)";
            }

            const auto volume = klickNumberValue (token);

            // No sign can reach here, so the volume is at least 0. An infinite value fails this
            // bound.
            if (volume > 1.0)
                return "the volume " + quoted (token) + " is above 1: a section's volume is 0 to 1";

            section.volume = volume;
            return {};
        }

        string_view text;
        Song::TimeSignature meter;      // klick's default, 4/4, until the line says otherwise
    };

    /** Fills in what klick plays where a line leaves it open. */
    void completeAsKlickPlays (Song::Section& section)
    {
        // Sections straight from LineReader always carry a meter; value_or covers any that do not.
        const auto meter = section.meter.value_or (Song::TimeSignature());

        // One click a beat: the subdivision is the beat's own note value.
        const auto* values = std::begin (MetronomeSettings::subdivisionNoteValues);
        // The index is the position of the beat's own note value in subdivisionNoteValues, so the
        // section clicks once per beat as klick does.
        section.subdivisionIndex = (int) (std::find (values, std::end (MetronomeSettings::subdivisionNoteValues), meter.beatValue) - values);

        if (section.pattern.empty())
        {
            // A line without a pattern gets klick's default: the first beat accented and the rest
            // normal, so 3/4 gives X x x.
            section.pattern.assign ((size_t) meter.beatsPerBar, BeatLevel::normal);
            section.pattern[0] = BeatLevel::accent;
        }
    }

    KlickTempoMap::Import rejected (int line, const juce::String& why)
    {
        KlickTempoMap::Import import;
        import.line = line;
        import.result = juce::Result::fail (line > 0 ? "line " + juce::String (line) + ": " + why : why);
        return import;
    }

    //==============================================================================
    juce::String tempoInQuarters (const Song::Tempo& tempo, int beatValue)
    {
        // The inverse of readTempo's conversion: a beat tempo of 120 in 6/8 is written as 120 × 4
        // / 8 = 60.
        const auto quarters = [beatValue] (double bpm) { return Song::formatNumber (bpm * 4.0 / beatValue); };

        switch (tempo.kind)
        {
            case Song::Tempo::Kind::ramp:
                return quarters (tempo.first) + "-" + quarters (tempo.last);

            case Song::Tempo::Kind::perBeat:
            {
                juce::StringArray values;
                for (auto bpm : tempo.perBeat)
                    values.add (quarters (bpm));
                return values.joinIntoString (",");
            }

            // An unknown kind is written as a constant tempo.
            case Song::Tempo::Kind::constant:
            default:
                return quarters (tempo.first);
        }
    }

    juce::String subdivisionName (int noteValue)
    {
        // Any note value not listed here is named sixteenth notes.
        switch (noteValue)
        {
            case 2:  return "half notes";
            case 4:  return "quarter notes";
            case 8:  return "eighth notes";
            case 12: return "triplet eighths";
            default: return "sixteenth notes";
        }
    }

    /** A comment's text on one line. */
    juce::String oneLine (const juce::String& text)
    {
        juce::String line;

        // Control characters and DEL become spaces, so a name containing a line break cannot end
        // the comment line and start a map line.
        for (auto c : text)
            line += (c < 32 || c == 127) ? (juce::juce_wchar) ' ' : c;

        return line;
    }
}

//==============================================================================
KlickTempoMap::Import KlickTempoMap::parse (const void* data, size_t numBytes)
{
    // Null data reads as empty text and so ends in the empty-map rejection below.
    const string_view text (static_cast<const char*> (data), data != nullptr ? numBytes : 0);
    Import import;
    int lineNumber = 0;

    for (size_t start = 0; start < text.size();)
    {
        // A last line without a newline ends at the text's end. A final newline adds no empty
        // line, because start then equals the size.
        const auto end = std::min (text.find ('\n', start), text.size());
        // Lines are counted from 1, including blank and comment-only lines, so messages match an
        // editor's numbering.
        ++lineNumber;

        LineReader line (text.substr (start, end - start));

        // The first faulty line rejects the whole map, and sections read before it are dropped.
        if (const auto fault = line.read(); fault.isNotEmpty())
            return rejected (lineNumber, fault);

        if (line.hasSection)
        {
            completeAsKlickPlays (line.section);
            import.song.sections.push_back (std::move (line.section));
        }

        start = end + 1;
    }

    if (import.song.sections.empty())
        return rejected (0, "the map holds no section (klick refuses an empty map)");

    return import;
}

KlickTempoMap::Import KlickTempoMap::parse (const juce::String& text)
{
    // Parsed as the string's UTF-8 bytes, so any non-ASCII character outside a comment fails the
    // per-byte check.
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

KlickTempoMap::Import KlickTempoMap::load (const juce::File& file)
{
    if (! file.existsAsFile())
        return rejected (0, "there is no file " + file.getFullPathName());

    // The size is checked before any byte is read, so an oversized file costs no memory.
    if (file.getSize() > maxFileBytes)
        return rejected (0, file.getFileName() + " is larger than a tempo map can be ("
                              + juce::String (maxFileBytes / (1024 * 1024)) + " MiB)");

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return rejected (0, file.getFileName() + " cannot be read");

    auto import = parse (bytes.getData(), bytes.getSize());
    import.song.name = file.getFileNameWithoutExtension();
    return import;
}

juce::String KlickTempoMap::write (const Song& song, const Song::Defaults& defaults)
{
    juce::String map;
    // Two comment lines head the map, and oneLine keeps the song's name on the first.
    map << "# " << oneLine (song.name.isNotEmpty() ? song.name : "A song") << ", from Tocksley\n"
        << "# [label:] bars meter tempo [pattern] [volume]; the tempo counts quarter notes\n";

    for (const auto& section : song.sections)
    {
        const auto meter = section.meter.value_or (defaults.meter);
        juce::StringArray notes;

        // Characters outside Song::labelCharacters are dropped, and a label left empty is not
        // written at all.
        const auto label = section.label.retainCharacters (Song::labelCharacters);

        map << (label.isNotEmpty() ? label + ": " : juce::String())
            << section.bars << " " << meter.toText() << " " << tempoInQuarters (section.tempo, meter.beatValue);

        std::vector<BeatLevel> levels (section.pattern);

        // A section without a pattern writes the first beats of the default pattern for its meter,
        // at least 1 and at most maxBeatsPerBar of them.
        if (levels.empty())
            levels.assign (defaults.pattern.begin(), defaults.pattern.begin() + juce::jlimit (1, MetronomeSettings::maxBeatsPerBar, meter.beatsPerBar));

        juce::String pattern;
        bool hasSoftBeat = false;

        for (size_t i = 0; i < levels.size(); ++i)
        {
            hasSoftBeat = hasSoftBeat || levels[i] == BeatLevel::soft;
            // klick has no soft level, so soft and normal beats both become x.
            pattern << (levels[i] == BeatLevel::accent ? "X" : (levels[i] == BeatLevel::silent ? "." : "x"));
        }

        // klick's own default needs no pattern written.
        if (pattern != "X" + juce::String::repeatedString ("x", (int) levels.size() - 1))
            map << " " << pattern;

        // The volume is written only when it differs from 1.
        if (section.volume != 1.0)
            map << " " << Song::formatNumber (section.volume);

        if (hasSoftBeat)
            notes.add ("soft beats (o) written as x: klick has no soft click");

        // The subdivision index, given or defaulted, is clamped to the subdivision choices before
        // the lookup, so it stays within the table.
        const auto subdivision = MetronomeSettings::subdivisionNoteValues[juce::jlimit (0, MetronomeSettings::subdivision.getNumChoices() - 1,
                                                                                  section.subdivisionIndex.value_or (defaults.subdivisionIndex))];
        // A section subdivided finer or coarser than its beat keeps its meter in the map, with a
        // note that klick clicks the beat alone.
        if (subdivision != meter.beatValue)
            notes.add ("Tocksley clicks this section in " + subdivisionName (subdivision) + "; klick clicks each beat of "
                       + meter.toText() + " once");

        // Notes go after '#', the part of a line that parse ignores.
        if (! notes.isEmpty())
            map << "  # " << notes.joinIntoString ("; ");

        map << "\n";
    }

    return map;
}

juce::Result KlickTempoMap::save (const Song& song, const Song::Defaults& defaults, const juce::File& file)
{
    const auto text = write (song, defaults);
    // The text goes to a temporary file beside the target, which then replaces the target; if
    // either step fails, the same message naming the path is returned.
    const juce::TemporaryFile temporary (file);

    if (! temporary.getFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8())
        || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write " + file.getFullPathName());

    return juce::Result::ok();
}
