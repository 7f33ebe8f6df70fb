/*
 * Tests that PracticeRecorder writes one PracticeLog entry for each run of clicks lasting at least
 * 30 seconds by its clock, with the run's start, length, tempo range and whether TIMING was on.
 * The fixture gives a metronome engine, a timing run, a log file in a temporary folder and a clock
 * that returns the fixture's own settable time, so tests move time by hand. The tests call
 * recorder.update() after each change of start state, tempo or time so that the recorder sees it.
 */
#include "engine/MetronomeProcessor.h"
#include "engine/PracticeLog.h"
#include "engine/PracticeRecorder.h"
#include "engine/TimingRun.h"

#include <gtest/gtest.h>

namespace
{
    struct Fixture
    {
        Fixture()
        {
            folder.createDirectory();
            engine.prepareToPlay (48000.0, 512);
        }

        ~Fixture()  { folder.deleteRecursively(); }

        /** Runs the clicks for the given seconds of the recorder's clock. */
        void runFor (PracticeRecorder& recorder, double seconds)
        {
            engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
            recorder.update();
            // Time moves only here, so the run lasts exactly the given seconds, and the next run
            // starts where this one stopped.
            now = now + juce::RelativeTime::seconds (seconds);
            recorder.update();
            engine.setParameter (MetronomeProcessor::startParameter, 0.0f);
            recorder.update();
        }

        juce::File folder = juce::File::createTempFile ("recorder");
        MetronomeProcessor engine { juce::File() };
        TimingRun run { engine };
        PracticeLog log { folder.getChildFile ("practice-log.csv") };
        juce::Time now { 2026, 11, 13, 18, 0, 0, 0, true };
        // The lambda captures this, so the clock follows every change to now; the fixture must
        // outlive any recorder that holds the clock.
        PracticeRecorder::Clock clock = [this] { return now; };
    };
}

TEST (PracticeRecorder, LogsEachRunOfThirtySecondsOrMore)
{
    Fixture f;
    PracticeRecorder recorder (f.engine, f.run, f.log, f.clock);
    auto logged = 0;
    recorder.onLogged = [&] { ++logged; };

    // 29.5 s falls just under the 30 s threshold.
    f.runFor (recorder, 29.5);
    EXPECT_TRUE (f.log.read().empty()) << "a run shorter than 30 s is no practice";
    EXPECT_EQ (logged, 0);

    f.runFor (recorder, 30.0);
    f.runFor (recorder, 75.0);
    const auto entries = f.log.read();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (logged, 2);
    EXPECT_DOUBLE_EQ (entries[0].seconds, 30.0);
    EXPECT_DOUBLE_EQ (entries[1].seconds, 75.0);
    // The second entry starts after the 29.5 s and 30 s runs, 59.5 s past the fixture's starting
    // time.
    EXPECT_EQ (entries[1].start, juce::Time (2026, 11, 13, 18, 0, 0, 0, true) + juce::RelativeTime::seconds (29.5 + 30.0));
    EXPECT_DOUBLE_EQ (entries[0].lowestBpm, (double) f.engine.getBpm());
    EXPECT_FALSE (entries[0].timing) << "TIMING was off";
}

TEST (PracticeRecorder, NotesTheTempoRangeAndTimingAndLogsARunStillGoingAtTheEnd)
{
    Fixture f;
    f.engine.setTimingOn (true);

    {
        PracticeRecorder recorder (f.engine, f.run, f.log, f.clock);
        f.engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
        recorder.update();
        f.engine.setParameter (MetronomeProcessor::bpmParameter, 90.0f);
        recorder.update();
        f.engine.setParameter (MetronomeProcessor::bpmParameter, 150.0f);
        recorder.update();
        // Time moves with no further update, so the recorder must log the 120 s run when it is
        // destroyed at the end of this scope.
        f.now = f.now + juce::RelativeTime::minutes (2);
        // The program ends with the clicks running.
    }

    const auto entries = f.log.read();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_DOUBLE_EQ (entries[0].seconds, 120.0);
    EXPECT_NEAR (entries[0].lowestBpm, 90.0, 0.05);
    EXPECT_NEAR (entries[0].highestBpm, 150.0, 0.05);
    ASSERT_TRUE (entries[0].timing) << "TIMING was on";
    EXPECT_EQ (entries[0].timing->notes, 0);
}
