/*
 * Tests a practice log that appends one CSV line per run and reads the runs back, and a history
 * that sorts runs into thirty days of minutes and a list of timed runs. Each log lives in a
 * temporary folder, and `entry` builds runs whose tempo range is always 96 to 120.5, so only the
 * start, length, name and timing change. The log tests check how names are quoted and numbers
 * rounded, and that cut, foreign or missing files lose no whole run.
 */
#include "engine/PracticeHistory.h"
#include "engine/PracticeLog.h"

#include <gtest/gtest.h>

namespace
{
    // `createTempFile` gives a fresh path, the constructor makes it a directory, and the
    // destructor deletes it with its contents, so each test leaves nothing behind.
    struct TemporaryFolder
    {
        TemporaryFolder()   { folder.createDirectory(); }
        ~TemporaryFolder()  { folder.deleteRecursively(); }

        // The field's initializer runs before the constructor body, so the path already exists
        // when `createDirectory` is called.
        juce::File folder = juce::File::createTempFile ("practice");
    };

    // Leaving out the timing gives a run without it, which is written as three empty trailing
    // fields.
    PracticeLog::Entry entry (juce::Time start, double seconds, const juce::String& name, std::optional<PracticeLog::Timing> timing = {})
    {
        PracticeLog::Entry e;
        e.start = start;
        e.seconds = seconds;
        e.name = name;
        e.lowestBpm = 96.0;
        e.highestBpm = 120.5;
        e.timing = timing;
        return e;
    }
}

TEST (PracticeLog, AppendsALineForEachRunAndReadsThemBack)
{
    TemporaryFolder temp;
    // The file lies under folders that do not exist yet, so `append` has to create them; reading
    // before that finds no runs.
    PracticeLog log (temp.folder.getChildFile ("Orlavane/Tocksley/practice-log.csv"));
    EXPECT_TRUE (log.read().empty());

    const juce::Time start (2026, 11, 3, 18, 30, 5, 0, true);
    // The name has a comma, quotes and a newline. The written field is quoted, its quotes are
    // doubled and the newline becomes a space, so the run stays on one line.
    ASSERT_TRUE (log.append (entry (start, 95.34, "Samba, \"fast\"\nversion", PracticeLog::Timing { 180, -4.25, 7.5 })));
    ASSERT_TRUE (log.append (entry (start + juce::RelativeTime::minutes (5), 40.0, "Ballad")));

    // `trimEnd` drops the final newline, so `fromLines` counts only the header and the two runs.
    const auto lines = juce::StringArray::fromLines (log.getFile().loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 3) << log.getFile().loadFileAsString();
    EXPECT_EQ (lines[0], PracticeLog::header);
    EXPECT_TRUE (lines[1].contains ("\"Samba, \"\"fast\"\" version\"")) << lines[1];
    // The mean and spread are written with two decimals, so 7.5 comes out as "7.50".
    EXPECT_TRUE (lines[1].endsWith (",180,-4.25,7.50")) << lines[1];
    EXPECT_TRUE (lines[2].endsWith (",Ballad,96.0,120.5,,,")) << lines[2];

    const auto read = log.read();
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0].start, start);
    // The seconds are stored with one decimal, so 95.34 reads back as 95.3.
    EXPECT_DOUBLE_EQ (read[0].seconds, 95.3);
    EXPECT_EQ (read[0].name, "Samba, \"fast\" version");
    EXPECT_DOUBLE_EQ (read[0].lowestBpm, 96.0);
    EXPECT_DOUBLE_EQ (read[0].highestBpm, 120.5);
    ASSERT_TRUE (read[0].timing);
    EXPECT_EQ (read[0].timing->notes, 180);
    EXPECT_DOUBLE_EQ (read[0].timing->meanMs, -4.25);
    EXPECT_DOUBLE_EQ (read[0].timing->spreadMs, 7.5);
    EXPECT_EQ (read[1].name, "Ballad");
    EXPECT_FALSE (read[1].timing);
}

TEST (PracticeLog, ACrashLosesAtMostTheLineBeingWritten)
{
    TemporaryFolder temp;
    PracticeLog log (temp.folder.getChildFile ("practice-log.csv"));
    const juce::Time start (2026, 11, 3, 18, 30, 0, 0, true);
    ASSERT_TRUE (log.append (entry (start, 60.0, "first")));

    // The program died half-way through a line.
    {
        // `FileOutputStream` writes at the end of an existing file, so this adds a line with no
        // newline after the first run.
        juce::FileOutputStream out (log.getFile());
        out.writeText ("2026-12-03T19:00:00.000+00:00,61.0,cut sho", false, false, nullptr);
    }

    EXPECT_EQ (log.read().size(), 1u) << "the unfinished line is no run";

    // The next run starts on a line of its own, and both whole lines are read.
    ASSERT_TRUE (log.append (entry (start + juce::RelativeTime::hours (1), 45.0, "third")));
    const auto read = log.read();
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0].name, "first");
    EXPECT_EQ (read[1].name, "third");
    // The four lines are the header, "first", the cut fragment and "third": the fragment stays in
    // the file, but the next append starts on a fresh line.
    EXPECT_EQ (juce::StringArray::fromLines (log.getFile().loadFileAsString().trimEnd()).size(), 4);

    // Lines that are no run (edited by hand, other programs) are passed over, the rest read.
    {
        juce::FileOutputStream out (log.getFile());
        // None of these three lines (one word, all fields empty, seconds "nan") is read as a run,
        // so the count stays at two.
        out.writeText ("garbage\n,,,,,,,\n2026-12-03T19:00:00.000+00:00,nan,x,1,2,,,\n", false, false, nullptr);
    }
    EXPECT_EQ (log.read().size(), 2u);

    // No file, no log: nothing is written and nothing lost.
    PracticeLog nowhere { juce::File() };
    // A default `juce::File` has no path, so `append` returns false and reading gives nothing.
    EXPECT_FALSE (nowhere.append (entry (start, 60.0, "x")));
    EXPECT_TRUE (nowhere.read().empty());
}

TEST (PracticeHistory, ChartsTheLastThirtyDays)
{
    const juce::Time now (2026, 11, 13, 20, 0, 0, 0, true);
    const auto daysAgo = [&] (int days, int hour) { return juce::Time (2026, 11, 13, hour, 0, 0, 0, true) - juce::RelativeTime::days (days); };

    std::vector<PracticeLog::Entry> entries {
        entry (daysAgo (40, 10), 600.0, "too old"),
        entry (daysAgo (29, 9), 300.0, "oldest day", PracticeLog::Timing { 50, 3.0, 6.0 }),
        entry (daysAgo (2, 18), 1200.0, "a"),
        entry (daysAgo (2, 6), 600.0, "b", PracticeLog::Timing { 100, -8.0, 12.0 }),
        entry (daysAgo (0, 12), 90.0, "today", PracticeLog::Timing { 0, 0.0, 0.0 }),
    };

    // `minutes[0]` is the day 29 days back: 300 s is 5.0 minutes. Day 27 adds 1200 s and 600 s,
    // which is 30.0 minutes. Today holds 90 s, which is 1.5 minutes. The total is 36.5, because
    // the run from 40 days back falls outside the thirty days.
    const auto history = PracticeHistory::of (entries, now);
    ASSERT_EQ (history.minutes.size(), 30u);
    EXPECT_DOUBLE_EQ (history.minutes[0], 5.0);
    EXPECT_DOUBLE_EQ (history.minutes[27], 30.0);
    EXPECT_DOUBLE_EQ (history.minutes[29], 1.5);
    EXPECT_DOUBLE_EQ (history.totalMinutes(), 36.5);
    EXPECT_EQ (history.firstDay, juce::Time (2026, 10, 14, 0, 0, 0, 0, true));

    // Runs with TIMING and notes, in time order, where in their day they began.
    ASSERT_EQ (history.runs.size(), 2u);
    EXPECT_EQ (history.runs[0].day, 0);
    EXPECT_NEAR (history.runs[0].timeOfDay, 9.0 / 24.0, 1.0e-6);
    EXPECT_EQ (history.runs[1].day, 27);
    EXPECT_NEAR (history.runs[1].timeOfDay, 0.25, 1.0e-6);
    EXPECT_DOUBLE_EQ (history.runs[1].meanMs, -8.0);
    EXPECT_DOUBLE_EQ (history.runs[1].spreadMs, 12.0);

    EXPECT_TRUE (PracticeHistory::of ({}, now).runs.empty());
}
