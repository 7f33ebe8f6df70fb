#include "MetronomeController.h"

#include <cmath>

void MetronomeController::setTempo (float bpm)
{
    const auto& range = MetronomeSettings::bpm;
    engine.setParameter (MetronomeProcessor::bpmParameter, std::isfinite (bpm) ? range.clamp (bpm) : range.minimum);
}

void MetronomeController::nudgeTempo (float deltaBpm)
{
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
    updates.followedExternalTimeline = engine.followExternalTimeline();

    if (engine.isListenOn())
    {
        const auto detected = (float) engine.getDetectedBpm();

        if (TempoDetector::isAdoptableEstimate (detected))
        {
            setTempo (detected);
            updates.adoptedListenEstimate = true;
        }
    }

    return updates;
}
