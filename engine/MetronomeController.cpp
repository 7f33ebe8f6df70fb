/*
 * Turns the panel's and command line's requests into calls on the engine, bringing tempos into
 * range and resolving the song to choose where none is chosen yet.
 */
#include "MetronomeController.h"

#include <cmath>

void MetronomeController::setTempo (float bpm)
{
    const auto& range = MetronomeSettings::bpm;
    // A NaN or infinite tempo becomes the range's minimum, since clamping cannot order it.
    engine.setParameter (MetronomeProcessor::bpmParameter, std::isfinite (bpm) ? range.clamp (bpm) : range.minimum);
}

void MetronomeController::nudgeTempo (float deltaBpm)
{
    // Starts from the engine's current tempo, and setTempo clamps the sum, so repeated nudges stop
    // at the range's ends.
    setTempo (engine.getBpm() + deltaBpm);
}

void MetronomeController::tap()
{
    engine.setParameter (MetronomeProcessor::tapParameter, 1.0f);
}

MetronomeController::Updates MetronomeController::update()
{
    Updates updates;
    updates.followedLinkSession = engine.followLinkSession();

    if (engine.isListenOn())
    {
        const auto detected = (float) engine.getDetectedBpm();

        // Only an estimate the detector itself calls adoptable replaces the tempo; any other is
        // ignored this round.
        if (TempoDetector::isAdoptableEstimate (detected))
        {
            setTempo (detected);
            updates.adoptedListenEstimate = true;
        }
    }

    return updates;
}

//==============================================================================
void MetronomeController::chooseSong (int index)
{
    // With an empty set the range is -1 to -1, so any index chooses no song.
    engine.chooseSong (juce::jlimit (-1, engine.getSetlist().size() - 1, index));
}

void MetronomeController::nextSection()        { engine.moveInSong (BarPlanner::Move::nextSection); }
void MetronomeController::previousSection()    { engine.moveInSong (BarPlanner::Move::previousSection); }
void MetronomeController::songStart()          { engine.moveInSong (BarPlanner::Move::songStart); }

void MetronomeController::nextSong()
{
    // A negative song index means none is chosen, so there is no position to move from.
    if (engine.getSongPosition().song < 0)
        chooseSong (0);
    else
        engine.moveInSong (BarPlanner::Move::nextSong);
}

void MetronomeController::previousSong()
{
    if (engine.getSongPosition().song < 0)
        chooseSong (engine.getSetlist().size() - 1);
    else
        engine.moveInSong (BarPlanner::Move::previousSong);
}
