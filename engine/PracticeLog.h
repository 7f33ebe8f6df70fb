#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

/**
    The practice log: a CSV file in the user's data folder with a line for
    each run of the clicks of 30 s or more (start time, duration, the preset
    or song, the tempo range, and with TIMING the notes, mean and spread).

    Each line is appended whole with one write and flushed to the disk, so a
    crash loses at most the line being written; a line left unfinished is
    skipped on reading, and the next line starts on a line of its own.

    Message thread.
*/
class PracticeLog
{
public:
    struct Timing
    {
        int notes = 0;
        double meanMs = 0.0, spreadMs = 0.0;
    };

    struct Entry
    {
        juce::Time start;
        double seconds = 0.0;
        juce::String name;              // the preset or song
        double lowestBpm = 0.0, highestBpm = 0.0;
        std::optional<Timing> timing;
    };

    /** A log in the given file; a default-constructed File keeps nothing. */
    explicit PracticeLog (juce::File file);

    /** Appends a line for the run. False if it could not be written. */
    bool append (const Entry&);

    /** Every complete line the file holds (of its last maxBytesRead), oldest first. */
    std::vector<Entry> read() const;

    /** The line for a run, without its end of line. */
    static juce::String toLine (const Entry&);

    /** The run a line holds; none for a line that is not one. */
    static std::optional<Entry> parse (const juce::String& line);

    /** practice-log.csv beside the presets. */
    static juce::File getDefaultFile();

    const juce::File& getFile() const noexcept      { return file; }

    static constexpr const char* header = "start,duration_s,preset_or_song,bpm_low,bpm_high,notes,mean_ms,sd_ms";
    static constexpr double shortestRunSeconds = 30.0;
    static constexpr juce::int64 maxBytesRead = 8 * 1024 * 1024;

private:
    juce::File file;
};
