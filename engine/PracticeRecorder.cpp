/*
 * Polls the engine through update() every 50 ms to record practice runs. When the engine starts,
 * update() opens a run entry. While the engine runs, update() widens the entry's tempo range and
 * records whether TIMING was ever on. When the engine stops, finishRun() measures the run and
 * appends it to the log. The destructor closes a run that is still open.
 */
#include "PracticeRecorder.h"
#include "MetronomeProcessor.h"
#include "TimingRun.h"

PracticeRecorder::PracticeRecorder (MetronomeProcessor& processor, TimingRun& timingRun, PracticeLog& practiceLog, Clock now)
    : engine (processor), timing (timingRun), log (practiceLog), clock (std::move (now))
{
    // With a 50 ms poll, a stop followed by a start within one interval is seen as a single
    // continuing run.
    startTimer (50);
}

PracticeRecorder::~PracticeRecorder()
{
    stopTimer();

    if (running)
        finishRun();
}

void PracticeRecorder::update()
{
    const auto isRunning = engine.isRunning();

    if (isRunning && ! running)
    {
        running = true;
        timingSeen = false;
        run = {};
        run.start = clock();
        run.name = whatPlays();
        // Seeds the range with the current tempo so the jmin and jmax below start from a real
        // value, not the entry's 0.0.
        run.lowestBpm = run.highestBpm = engine.getBpm();
    }

    if (isRunning)
    {
        run.lowestBpm = juce::jmin (run.lowestBpm, (double) engine.getBpm());
        run.highestBpm = juce::jmax (run.highestBpm, (double) engine.getBpm());
        // Once set, this stays set, even if TIMING is turned off before STOP.
        timingSeen = timingSeen || engine.isTimingOn();
    }

    if (! isRunning && running)
        finishRun();
}

void PracticeRecorder::finishRun()
{
    running = false;
    // With the injected clock, a start at 10:00:00 and a stop at 10:00:45 give 45.0 s.
    run.seconds = (double) (clock() - run.start).inMilliseconds() / 1000.0;

    // A 29.9 s run is dropped; running is already false, so the next start opens a fresh entry.
    if (run.seconds < PracticeLog::shortestRunSeconds)
        return;

    if (timingSeen)
    {
        // The run's notes are decided at STOP.
        timing.update();
        const auto figures = timing.getAnalysis().getFigures();
        run.timing = PracticeLog::Timing { figures.notes, figures.meanMs, figures.spreadMs };
    }

    if (log.append (run) && onLogged != nullptr)
        onLogged();
}

juce::String PracticeRecorder::whatPlays() const
{
    const auto song = engine.getSongPosition().song;
    const auto& songs = engine.getSetlist();

    // A song index outside the setlist, such as a negative one, falls back to the preset; a
    // negative program gives an empty name.
    if (juce::isPositiveAndBelow (song, songs.size()))
        return songs[song].name;

    const auto preset = engine.getCurrentProgram();
    return preset >= 0 ? engine.getProgramName (preset) : juce::String();
}
