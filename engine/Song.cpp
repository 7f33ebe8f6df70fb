/*
 * Converts songs and their sections between three forms: the in-memory value, the text typed into
 * the Songs page's cells, and the preset file's ValueTree. Reading a tree is lenient. Each
 * property is parsed strictly, then brought into range or left at its default, and anything not
 * understood goes into an unknown tree so that toValueTree writes it back. Editing from text is
 * strict. setFromText changes a copy, runs Section::validate on it, and assigns the copy only if
 * it passes, so a refused edit leaves the section untouched. Numbers are written through
 * formatNumber, in fixed notation.
 */
#include "Song.h"
#include "TempoMap.h"
#include "UnknownContent.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{
    // These section identifiers are the ones passed as known to UnknownContent::keep at the end of
    // sectionFromValueTree.
    const juce::Identifier nameId ("name"), labelId ("label"), barsId ("bars"), meterId ("meter"), tempoId ("tempo"),
                           patternId ("pattern"), volumeId ("volume"), subdivisionId ("subDivIndex");

    bool inRange (double value, double low, double high) noexcept
    {
        // Both ends are inclusive, and ints convert to double here. For example, inRange (999, 1,
        // maxBars) is true.
        return value >= low && value <= high;   // false for NaN
    }

    bool isBeatValue (int value) noexcept
    {
        // A linear search of MetronomeSettings::beatNoteValues. validate uses it to refuse a meter
        // whose lower number is not listed there.
        return std::find (std::begin (MetronomeSettings::beatNoteValues), std::end (MetronomeSettings::beatNoteValues), value)
                   != std::end (MetronomeSettings::beatNoteValues);
    }

    /** The whole text as one finite number, or nothing. */
    std::optional<double> strictNumber (const juce::String& text)
    {
        // Trimming first lets " 120 " through. strtod skips leading blanks itself, but trailing
        // ones would fail the end check below.
        const auto s = text.trim().toStdString();
        char* end = nullptr;
        const auto number = std::strtod (s.c_str(), &end);

        // Three cases are refused. Empty text is refused because strtod then gives 0 with end at
        // the start. Trailing characters are refused: for "120bpm", end stops at 'b'. Non-finite
        // results are refused, such as those from "inf", "nan" or an overflow like "1e999".
        if (s.empty() || end != s.c_str() + s.size() || ! std::isfinite (number))
            return std::nullopt;

        return number;
    }

    std::optional<double> numberProperty (const juce::ValueTree& tree, const juce::Identifier& id)
    {
        // A missing property is nothing, so the caller keeps the field's default.
        if (! tree.hasProperty (id))
            return std::nullopt;

        const auto& value = tree.getProperty (id);

        // A string is read strictly, which covers values such as volume that sectionToValueTree
        // writes as text.
        if (value.isString())
            return strictNumber (value.toString());

        // A bool counts as 0 or 1. Any other var type, such as an array or an object, reads as
        // nothing.
        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
            if (std::isfinite ((double) value))
                return (double) value;

        return std::nullopt;
    }

    juce::String rangeMessage (const juce::String& field, const juce::String& range, double value)
    {
        // For example, ("the volume", "0 to 1", 1.5) gives "the volume must be 0 to 1, not 1.5".
        return field + " must be " + range + ", not " + Song::formatNumber (value);
    }

    juce::String patternText (const std::vector<BeatLevel>& pattern)
    {
        // patternToText takes a fixed array and a count. The default pattern only fills the array;
        // just the first numBeats levels are written over and read.
        auto levels = PracticeSettings::makeDefaultPattern (false);
        // A pattern longer than the array is cut to the array's size.
        const auto numBeats = juce::jmin (pattern.size(), levels.size());
        std::copy (pattern.begin(), pattern.begin() + (std::ptrdiff_t) numBeats, levels.begin());
        return PracticeSettings::patternToText (levels, (int) numBeats);
    }

    juce::String describeSection (int index, const Song::Section& section)
    {
        // The number is 1-based: index 2 with label Chorus gives "section 3 (Chorus)".
        auto text = "section " + juce::String (index + 1);
        return section.label.isNotEmpty() ? text + " (" + section.label + ")" : text;
    }

    //==============================================================================
    juce::ValueTree sectionToValueTree (const Song::Section& section)
    {
        // Fields left to the panel are omitted rather than written empty, so a reader keeps them
        // open. Bars and tempo are always written.
        juce::ValueTree tree (Song::sectionType);

        if (section.label.isNotEmpty())
            tree.setProperty (labelId, section.label, nullptr);

        tree.setProperty (barsId, section.bars, nullptr);

        if (section.meter)
            tree.setProperty (meterId, section.meter->toText(), nullptr);

        tree.setProperty (tempoId, section.tempo.toText(), nullptr);

        if (! section.pattern.empty())
            tree.setProperty (patternId, patternText (section.pattern), nullptr);

        // Volume is omitted at 1.0, the same default the reader falls back to.
        if (section.volume != 1.0)
            tree.setProperty (volumeId, Song::formatNumber (section.volume), nullptr);

        if (section.subdivisionIndex)
            tree.setProperty (subdivisionId, *section.subdivisionIndex, nullptr);

        // Unknown content is restored after the known attributes and children have been set.
        UnknownContent::restore (tree, section.unknown);
        return tree;
    }

    /** A list resized to the given length, its last element repeated where it was short. */
    template <typename T>
    std::vector<T> resizedRepeatingLast (std::vector<T> values, size_t length, T fallback)
    {
        // For example, {120, 130} resized to 4 gives {120, 130, 130, 130}. An empty list is filled
        // with the fallback, and a longer list is cut.
        values.resize (length, values.empty() ? fallback : values.back());
        return values;
    }

    Song::Section sectionFromValueTree (const juce::ValueTree& tree)
    {
        Song::Section section;

        // Characters a label cannot hold are dropped, so that a label damaged in the file still names its section.
        section.label = tree.getProperty (labelId).toString().retainCharacters (Song::labelCharacters);

        // Rounded, then clamped to 1..maxBars: 2.6 becomes 3 and 0 becomes 1. A missing or
        // unreadable value keeps the default of 4.
        if (const auto bars = numberProperty (tree, barsId))
            section.bars = (int) juce::jlimit (1.0, (double) Song::maxBars, std::round (*bars));

        if (const auto meter = Song::TimeSignature::fromText (tree.getProperty (meterId).toString()))
        {
            auto m = *meter;
            // fromText does not check ranges, so "0/4" reaches here and becomes 1/4.
            m.beatsPerBar = juce::jlimit (1, Song::maxBeatsPerBar, m.beatsPerBar);
            // The note value is snapped: 1 or 2 becomes 2, 3 or 4 becomes 4, and anything above
            // becomes 8, so 6/16 reads as 6/8.
            m.beatValue = m.beatValue <= 2 ? 2 : (m.beatValue <= 4 ? 4 : 8);
            section.meter = m;
        }

        if (auto tempo = Song::Tempo::fromText (tree.getProperty (tempoId).toString()))
        {
            // fromText accepts only finite numbers, so every value reaching this clamp is finite.
            const auto clampBpm = [] (double bpm) { return juce::jlimit ((double) MetronomeSettings::bpm.minimum, (double) MetronomeSettings::bpm.maximum, bpm); };
            tempo->first = clampBpm (tempo->first);
            tempo->last = clampBpm (tempo->last);

            for (auto& bpm : tempo->perBeat)
                bpm = clampBpm (bpm);

            // validate needs bars times beatsPerBar tempi and a section meter for a per-beat
            // tempo. For 2 bars of 3/4 the list is resized to 6. Without a meter, the first beat's
            // tempo is kept as a constant.
            if (tempo->kind == Song::Tempo::Kind::perBeat)
            {
                if (section.meter)
                    tempo->perBeat = resizedRepeatingLast (tempo->perBeat, (size_t) (section.bars * section.meter->beatsPerBar), 120.0);
                else
                    *tempo = Song::Tempo::constant (tempo->perBeat.front());
            }

            section.tempo = *tempo;
        }

        // A pattern is read only when the section has its own meter, since validate refuses a
        // pattern without one.
        if (section.meter && tree.hasProperty (patternId))
        {
            const auto text = tree.getProperty (patternId).toString();

            // Only the first text.length() levels are used, one per character. Fitting them to the
            // meter repeats the last level: "Xo" under 4/4 becomes X o o o.
            if (const auto levels = PracticeSettings::patternFromText (text))
                section.pattern = resizedRepeatingLast (std::vector<BeatLevel> (levels->begin(), levels->begin() + text.length()),
                                                        (size_t) section.meter->beatsPerBar, BeatLevel::normal);
        }

        // Clamped to 0..1; a volume of 1.5 in the file reads as 1.
        if (const auto volume = numberProperty (tree, volumeId))
            section.volume = juce::jlimit (0.0, 1.0, *volume);

        // Rounded, then clamped to the subdivision's choice indices.
        if (const auto index = numberProperty (tree, subdivisionId))
            section.subdivisionIndex = (int) juce::jlimit (0.0, (double) MetronomeSettings::subdivision.getNumChoices() - 1, std::round (*index));

        // Attributes outside this list are kept and written back by sectionToValueTree. The empty
        // second argument names no child type.
        section.unknown = UnknownContent::keep (tree, { labelId, barsId, meterId, tempoId, patternId, volumeId, subdivisionId }, {});
        return section;
    }
}

const juce::Identifier Song::songType ("song"), Song::sectionType ("section");

//==============================================================================
juce::String Song::TimeSignature::toText() const
{
    // For example, beatsPerBar 6 and beatValue 8 give "6/8".
    return juce::String (beatsPerBar) + "/" + juce::String (beatValue);
}

std::optional<Song::TimeSignature> Song::TimeSignature::fromText (const juce::String& text)
{
    // Blanks around either number are allowed, so " 7 / 8 " reads as 7/8.
    const auto beats = text.upToFirstOccurrenceOf ("/", false, false).trim();
    const auto value = text.fromFirstOccurrenceOf ("/", false, false).trim();

    // The empty checks are needed because containsOnly holds on empty text. The six-digit cap
    // keeps getIntValue within int. "4/4/4" is refused because its value part "4/4" holds a '/'.
    if (! text.containsChar ('/') || ! beats.containsOnly ("0123456789") || ! value.containsOnly ("0123456789")
        || beats.isEmpty() || value.isEmpty() || beats.length() > 6 || value.length() > 6)
        return std::nullopt;

    return TimeSignature { beats.getIntValue(), value.getIntValue() };
}

//==============================================================================
Song::Tempo Song::Tempo::constant (double bpm)
{
    // first and last are equal for a constant tempo, which is what the reader and toText rely on.
    return { Kind::constant, bpm, bpm, {} };
}

Song::Tempo Song::Tempo::ramp (double from, double to)
{
    return { Kind::ramp, from, to, {} };
}

Song::Tempo Song::Tempo::eachBeat (std::vector<double> bpms)
{
    // A tempo for a single beat is that beat's constant tempo, as the text of either reads.
    if (bpms.size() == 1)
        return constant (bpms.front());

    // An empty list still makes a per-beat tempo, with both ends at 120. validate refuses it,
    // because no section has zero beats.
    const auto first = bpms.empty() ? 120.0 : bpms.front();
    const auto last = bpms.empty() ? 120.0 : bpms.back();
    return { Kind::perBeat, first, last, std::move (bpms) };
}

bool Song::Tempo::operator== (const Tempo& o) const noexcept
{
    // perBeat is empty for constant and ramp tempi, so comparing it changes nothing for those
    // kinds.
    return kind == o.kind && first == o.first && last == o.last && perBeat == o.perBeat;
}

juce::String Song::Tempo::toText() const
{
    // An unknown kind is written as a single tempo, like a constant one.
    switch (kind)
    {
        case Kind::ramp:
            return formatNumber (first) + "-" + formatNumber (last);

        case Kind::perBeat:
        {
            juce::StringArray values;
            for (auto bpm : perBeat)
                values.add (formatNumber (bpm));
            return values.joinIntoString (",");
        }

        case Kind::constant:
        default:
            return formatNumber (first);
    }
}

std::optional<Song::Tempo> Song::Tempo::fromText (const juce::String& text)
{
    // A comma marks a per-beat list, and one bad item refuses the whole text. For example,
    // "120-140,130" fails because "120-140" is not a number.
    if (text.containsChar (','))
    {
        std::vector<double> values;

        for (const auto& item : juce::StringArray::fromTokens (text, ",", {}))
        {
            const auto value = strictNumber (item);
            if (! value)
                return std::nullopt;
            values.push_back (*value);
        }

        return eachBeat (std::move (values));
    }

    // A dash after the first character separates a ramp's two tempi.
    const auto dash = text.trim().indexOfChar (1, '-');

    // For example, "120-140" has its dash at 3, giving a ramp from 120 to 140. In "-5-10" the
    // leading minus is skipped, giving -5 to 10, which validate then refuses.
    if (dash > 0)
    {
        const auto from = strictNumber (text.trim().substring (0, dash));
        // Blanks around the dash pass, because strictNumber trims each half.
        const auto to = strictNumber (text.trim().substring (dash + 1));
        return from && to ? std::optional<Tempo> (ramp (*from, *to)) : std::nullopt;
    }

    // With no comma and no inner dash, the text is one number, such as "-5", which validate later
    // refuses.
    if (const auto value = strictNumber (text))
        return constant (*value);

    return std::nullopt;
}

//==============================================================================
juce::Result Song::Section::validate() const
{
    // Fields are checked in a fixed order and the first failure is returned, with a message naming
    // the field and the offending value.
    const auto fail = [] (const juce::String& message) { return juce::Result::fail (message); };

    // An empty label passes this check.
    if (! isValidLabel (label))
        return fail ("the label \"" + label + "\" may hold only letters, digits, _ and -");

    if (! inRange (bars, 1, maxBars))
        return fail (rangeMessage ("the number of bars", "1 to " + juce::String (maxBars), bars));

    if (meter && ! inRange (meter->beatsPerBar, 1, maxBeatsPerBar))
        return fail (rangeMessage ("the beats per bar", "1 to " + juce::String (maxBeatsPerBar), meter->beatsPerBar));

    if (meter && ! isBeatValue (meter->beatValue))
        return fail (rangeMessage ("the beat's note value", "2, 4 or 8", meter->beatValue));

    // The range in the message shows the BPM limits cast to int.
    const auto tempoRange = juce::String ((int) MetronomeSettings::bpm.minimum) + " to " + juce::String ((int) MetronomeSettings::bpm.maximum) + " BPM";
    const auto isTempo = [] (double bpm) { return inRange (bpm, MetronomeSettings::bpm.minimum, MetronomeSettings::bpm.maximum); };

    switch (tempo.kind)
    {
        case Tempo::Kind::constant:
            if (! isTempo (tempo.first))
                return fail (rangeMessage ("the tempo", tempoRange, tempo.first));
            break;

        case Tempo::Kind::ramp:
            if (! isTempo (tempo.first))
                return fail (rangeMessage ("the ramp's first tempo", tempoRange, tempo.first));
            if (! isTempo (tempo.last))
                return fail (rangeMessage ("the ramp's last tempo", tempoRange, tempo.last));
            break;

        case Tempo::Kind::perBeat:
        {
            // A per-beat list is counted in beats of the section's own meter, so it cannot rest on
            // the panel's.
            if (! meter)
                return fail ("a tempo for each beat needs the section's own meter");

            // For example, 4 bars of 3/4 need exactly 12 tempi.
            const auto numBeats = bars * meter->beatsPerBar;
            if ((int) tempo.perBeat.size() != numBeats)
                return fail ("a tempo for each beat needs " + juce::String (numBeats) + " tempi ("
                             + juce::String (bars) + " bars of " + juce::String (meter->beatsPerBar) + "), not "
                             + juce::String ((int) tempo.perBeat.size()));

            for (size_t i = 0; i < tempo.perBeat.size(); ++i)
                if (! isTempo (tempo.perBeat[i]))
                    return fail (rangeMessage ("beat " + juce::String ((int) i + 1) + "'s tempo", tempoRange, tempo.perBeat[i]));
            break;
        }

        default:
            return fail ("the tempo is of no known kind");
    }

    if (! pattern.empty())
    {
        if (! meter)
            return fail ("an accent pattern needs the section's own meter");

        if ((int) pattern.size() != meter->beatsPerBar)
            return fail ("the accent pattern needs one symbol a beat: " + juce::String (meter->beatsPerBar)
                         + ", not " + juce::String ((int) pattern.size()));

        // A level is accepted only if its number is no greater than silent's.
        for (auto level : pattern)
            if ((int) level > (int) BeatLevel::silent)
                return fail ("the accent pattern holds a level of no known kind");
    }

    if (! inRange (volume, 0.0, 1.0))
        return fail (rangeMessage ("the volume", "0 to 1", volume));

    // A subdivision left open passes; a set one must index a choice.
    if (subdivisionIndex && ! inRange (*subdivisionIndex, 0, MetronomeSettings::subdivision.getNumChoices() - 1))
        return fail (rangeMessage ("the subdivision", "0 to " + juce::String (MetronomeSettings::subdivision.getNumChoices() - 1), *subdivisionIndex));

    return juce::Result::ok();
}

juce::String Song::Section::toText (Field field) const
{
    // Fields the section leaves to the panel give empty text, which setFromText reads back as
    // clearing them.
    switch (field)
    {
        case Field::label:          return label;
        case Field::bars:           return juce::String (bars);
        case Field::meter:          return meter ? meter->toText() : juce::String();
        case Field::tempo:          return tempo.toText();
        case Field::volume:         return formatNumber (volume);
        // The subdivision is shown by its label, which setFromText matches without regard to case.
        case Field::subdivision:    return subdivisionIndex ? juce::String (MetronomeSettings::subdivision.getLabel (*subdivisionIndex)) : juce::String();

        case Field::pattern:
        {
            // The pattern is copied into the fixed array that patternToText takes, with its own
            // size as the count.
            std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> levels {};
            std::copy_n (pattern.begin(), juce::jmin (pattern.size(), levels.size()), levels.begin());
            return PracticeSettings::patternToText (levels, (int) pattern.size());
        }

        default:                    return {};
    }
}

juce::Result Song::Section::setFromText (Field field, const juce::String& typed)
{
    // Typed text is trimmed once, so every field, the label included, ignores surrounding blanks.
    const auto text = typed.trim();
    // Every change is made to this copy. The section itself is assigned only after the copy
    // validates.
    auto changed = *this;

    // A number, strictly: the whole text, finite.
    const auto number = [&text]() -> std::optional<double>
    {
        const auto raw = text.toStdString();
        char* end = nullptr;
        const auto value = std::strtod (raw.c_str(), &end);

        if (raw.empty() || end != raw.c_str() + raw.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    };

    const auto notA = [&text] (const juce::String& what) { return juce::Result::fail ("\"" + text + "\" is not " + what); };

    switch (field)
    {
        case Field::label:
            // The label is taken as typed. validate refuses characters it may not hold, and empty
            // text removes the label.
            changed.label = text;
            break;

        case Field::bars:
        {
            const auto bars = number();

            // "4.5" is refused as not a number of bars, while "0" gets the range message below.
            if (! bars || *bars != std::floor (*bars))
                return notA ("a number of bars");

            if (! inRange (*bars, 1, maxBars))
                return juce::Result::fail (rangeMessage ("the number of bars", "1 to " + juce::String (maxBars), *bars));

            changed.bars = (int) *bars;
            break;
        }

        case Field::meter:
            if (text.isEmpty())
            {
                // The pattern is cleared with the meter because validate refuses a pattern without
                // one. Clearing the meter of a section with a per-beat tempo is still refused by
                // validate.
                changed.meter.reset();
                changed.pattern.clear();
            }
            else if (const auto meter = TimeSignature::fromText (text))
            {
                changed.meter = meter;

                // A pattern is cut or padded with normal beats: "Xxo" under 5/4 becomes X x o x x.
                // A per-beat tempo is not resized, so going from 2 bars of 4/4 with 8 tempi to
                // 3/4, which needs 6, is refused by validate.
                if (! changed.pattern.empty() && inRange (meter->beatsPerBar, 1, maxBeatsPerBar))
                    changed.pattern.resize ((size_t) meter->beatsPerBar, BeatLevel::normal);
            }
            else
            {
                return notA ("a meter such as 4/4 or 6/8");
            }
            break;

        case Field::tempo:
            // Tempo ranges are left to validate.
            if (const auto tempo = Tempo::fromText (text))
                changed.tempo = *tempo;
            else
                return notA ("a tempo such as 120, 120-140 or 120,124,128");
            break;

        case Field::pattern:
            if (text.isEmpty())
            {
                changed.pattern.clear();
            }
            else if (const auto levels = PracticeSettings::patternFromText (text))
            {
                // One level per character, as in sectionFromValueTree. A pattern typed for a
                // section without a meter is refused by validate.
                changed.pattern.assign (levels->begin(), levels->begin() + text.length());
            }
            else
            {
                return notA ("an accent pattern of X (accent), x (normal), o (soft) and . (silent)");
            }
            break;

        case Field::volume:
        {
            const auto volume = number();

            if (! volume)
                return notA ("a volume");

            // Any finite number is taken here; validate gives "1.5" the range message.
            changed.volume = *volume;
            break;
        }

        case Field::subdivision:
        {
            if (text.isEmpty())
            {
                changed.subdivisionIndex.reset();
                break;
            }

            const auto& subdivision = MetronomeSettings::subdivision;
            int index = 0;

            // If no label matches, index ends at the number of choices.
            while (index < subdivision.getNumChoices() && ! text.equalsIgnoreCase (subdivision.getLabel (index)))
                ++index;

            if (index == subdivision.getNumChoices())
                return notA ("a subdivision");

            changed.subdivisionIndex = index;
            break;
        }

        default:
            return juce::Result::fail ("no such field");
    }

    // Validating the whole copy also catches clashes between fields, such as a pattern whose
    // length no longer matches the meter.
    if (const auto result = changed.validate(); result.failed())
        return result;

    *this = changed;
    return juce::Result::ok();
}

bool Song::Section::operator== (const Section& o) const noexcept
{
    // Unknown content is not compared.
    return label == o.label && bars == o.bars && meter == o.meter && tempo == o.tempo && pattern == o.pattern
        && volume == o.volume && subdivisionIndex == o.subdivisionIndex;
}

//==============================================================================
juce::Result Song::validate() const
{
    // A song needs at least one section.
    if (sections.empty())
        return juce::Result::fail ("the song has no sections");

    for (size_t i = 0; i < sections.size(); ++i)
    {
        const auto result = sections[i].validate();

        // Only the first failing section is reported, named by its number and label.
        if (result.failed())
            return juce::Result::fail (describeSection ((int) i, sections[i]) + ": " + result.getErrorMessage());
    }

    return juce::Result::ok();
}

int Song::lengthInBars() const noexcept
{
    int bars = 0;

    // Sections that leave their meter to the panel still count their bars here.
    for (const auto& section : sections)
        bars += section.bars;

    return bars;
}

double Song::lengthInSeconds (const Defaults& defaults) const
{
    // A map at one sample a second measures in seconds.
    return TempoMap (*this, defaults, 1.0).getLengthInSamples();
}

bool Song::operator== (const Song& o) const noexcept
{
    // Unknown content is not compared.
    return name == o.name && sections == o.sections;
}

//==============================================================================
juce::ValueTree Song::toValueTree() const
{
    juce::ValueTree tree (songType);
    // The name is always written, even when empty; fromValueTree reads a missing name as empty.
    tree.setProperty (nameId, name, nullptr);

    for (const auto& section : sections)
        tree.appendChild (sectionToValueTree (section), nullptr);

    UnknownContent::restore (tree, unknown);
    return tree;
}

Song Song::fromValueTree (const juce::ValueTree& tree)
{
    Song song;
    song.name = tree.getProperty (nameId).toString();

    // Section children are read in file order. Children of other types are left to
    // UnknownContent::keep below.
    for (const auto& child : tree)
        if (child.hasType (sectionType))
            song.sections.push_back (sectionFromValueTree (child));

    // nameId and sectionType mark what this function has already read.
    song.unknown = UnknownContent::keep (tree, { nameId }, sectionType);
    return song;
}

bool Song::isValidLabel (const juce::String& label)
{
    // An empty label passes, since containsOnly holds on empty text.
    return label.containsOnly (Song::labelCharacters);
}

juce::String Song::formatNumber (double value)
{
    // Fixed notation writes every digit before the point, so a value near 1e300 needs about 300
    // characters. The buffer allows for that.
    char text[400];
    // Without a precision, to_chars gives the shortest fixed text that reads back to the same
    // double: 120.0 becomes "120" and 0.5 becomes "0.5".
    const auto result = std::to_chars (std::begin (text), std::end (text), value, std::chars_format::fixed);

    // If conversion fails, juce::String's own formatting of the double is used instead.
    if (result.ec != std::errc())
        return juce::String (value);

    return juce::String (text, (size_t) (result.ptr - text));
}
