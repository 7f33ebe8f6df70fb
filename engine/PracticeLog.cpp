/*
 * Reads and writes the practice log as CSV, one line per entry with eight fields: ISO 8601 start,
 * seconds, name, lowest and highest BPM, then notes, mean and spread, which are left empty when
 * there was no timing. toLine writes the format that parse reads. append adds one line, putting
 * the header first in an empty file. read parses only the file's last maxBytesRead bytes.
 */
#include "PracticeLog.h"
#include "PresetFile.h"

#include <cmath>

namespace
{
    // Each of \r and \n becomes a space. The name is quoted only if it holds a comma or quote,
    // with inner quotes doubled, so a "b",c becomes "a ""b"",c".
    juce::String quoted (const juce::String& text)
    {
        // One line each: the name's own line breaks become spaces.
        const auto oneLine = text.replaceCharacters ("\r\n", "  ");

        if (! oneLine.containsAnyOf (",\""))
            return oneLine;

        return "\"" + oneLine.replace ("\"", "\"\"") + "\"";
    }

    // Only a comma outside quotes ends a field, and a doubled quote inside quotes gives one quote.
    // The last field is always added, so "a," gives two fields and an empty line gives one.
    juce::StringArray splitFields (const juce::String& line)
    {
        juce::StringArray fields;
        juce::String field;
        auto inQuotes = false;

        for (auto p = line.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (inQuotes)
            {
                if (c == '"' && *p == '"')
                {
                    field += '"';
                    ++p;
                }
                else if (c == '"')
                {
                    inQuotes = false;
                }
                else
                {
                    field += c;
                }
            }
            else if (c == '"')
            {
                inQuotes = true;
            }
            else if (c == ',')
            {
                fields.add (field);
                field.clear();
            }
            else
            {
                field += c;
            }
        }

        fields.add (field);
        return fields;
    }

    std::optional<double> numberIn (const juce::String& text)
    {
        const auto trimmed = text.trim();

        // Text with other characters, such as words, is refused before conversion.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
            return {};

        const auto value = trimmed.getDoubleValue();
        // Values out of range, like 1e999, give no number.
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    juce::String number (double value, int decimals)
    {
        return juce::String (value, decimals);
    }
}

PracticeLog::PracticeLog (juce::File fileToUse)
    : file (std::move (fileToUse))
{
}

juce::String PracticeLog::toLine (const Entry& entry)
{
    juce::String line;
    line << entry.start.toISO8601 (true) << ',' << number (entry.seconds, 1) << ',' << quoted (entry.name) << ','
         << number (entry.lowestBpm, 1) << ',' << number (entry.highestBpm, 1) << ',';

    if (entry.timing)
        line << entry.timing->notes << ',' << number (entry.timing->meanMs, 2) << ',' << number (entry.timing->spreadMs, 2);
    else
        line << ",,";

    return line;
}

std::optional<PracticeLog::Entry> PracticeLog::parse (const juce::String& line)
{
    const auto fields = splitFields (line);

    if (fields.size() != 8)
        return {};

    Entry entry;
    entry.start = juce::Time::fromISO8601 (fields[0]);
    const auto seconds = numberIn (fields[1]), low = numberIn (fields[3]), high = numberIn (fields[4]);

    // The line is refused if its start is zero milliseconds, its length is missing or negative, or
    // either tempo is missing.
    if (entry.start.toMilliseconds() == 0 || ! seconds || *seconds < 0.0 || ! low || ! high)
        return {};

    entry.seconds = *seconds;
    entry.name = fields[2];
    entry.lowestBpm = *low;
    entry.highestBpm = *high;

    const auto notes = numberIn (fields[5]), mean = numberIn (fields[6]), spread = numberIn (fields[7]);

    // Timing is kept only when all three numbers are present; the note count is truncated to an
    // int.
    if (notes && mean && spread && *notes >= 0.0)
        entry.timing = Timing { (int) *notes, *mean, *spread };

    return entry;
}

bool PracticeLog::append (const Entry& entry)
{
    if (file == juce::File() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::String text;

    if (file.getSize() == 0)
    {
        text << header << '\n';
    }
    else
    {
        // A line a crash left unfinished stays alone on its line.
        juce::FileInputStream in (file);

        // If the last byte is not a line end, a line end is added first.
        if (in.openedOk() && in.setPosition (in.getTotalLength() - 1) && in.readByte() != '\n')
            text << '\n';
    }

    text << toLine (entry) << '\n';

    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    // Written whole and flushed to the disk at once: the stream's buffer holds the line until then.
    const auto bytes = text.toRawUTF8();
    // The comma operator flushes and then checks the stream's status, so a failed write or flush
    // returns false.
    return out.write (bytes, std::strlen (bytes)) && (out.flush(), out.getStatus().wasOk());
}

std::vector<PracticeLog::Entry> PracticeLog::read() const
{
    std::vector<Entry> entries;
    juce::FileInputStream in (file);

    if (file == juce::File() || ! in.openedOk())
        return entries;

    // For a file of maxBytesRead + 100 bytes, the first 100 bytes are skipped.
    const auto skipped = juce::jmax ((juce::int64) 0, in.getTotalLength() - maxBytesRead);
    in.setPosition (skipped);
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data);

    auto text = juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());

    // Whatever follows the last end of line is a line still being written, or one a crash cut.
    text = text.upToLastOccurrenceOf ("\n", false, false);

    auto lines = juce::StringArray::fromLines (text);

    // Read from the middle of the file: its first line may be cut.
    if (skipped > 0)
        lines.remove (0);

    // Lines that don't parse, such as a cut one, are left out.
    for (const auto& line : lines)
        if (auto entry = parse (line))
            entries.push_back (*entry);

    return entries;
}

juce::File PracticeLog::getDefaultFile()
{
    // The log sits next to the preset file.
    return PresetFile::getDefaultFile().getSiblingFile ("practice-log.csv");
}
