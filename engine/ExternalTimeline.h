#pragma once

#include "TimelinePosition.h"

#include <optional>

/**
    A timeline outside the metronome that rules its clicks while it is set:
    JACK transport, or the playhead of a plug-in's host. While the timeline
    plays, the clicks fall on its beats, beat 1 on its bar, and while it is
    stopped they are silent; where it can say nothing for a block, the
    metronome plays on its own clock.
*/
class ExternalTimeline
{
public:
    virtual ~ExternalTimeline() = default;

    /** Where the timeline stands at the first sample of the block about to be
        rendered, numSamples long; nothing where it cannot say. Called on the
        audio thread at every block: it allocates nothing, takes no lock and
        never waits. */
    virtual std::optional<TimelinePosition> positionAtBlockStart (int numSamples) noexcept = 0;

    /** START or STOP pressed in the metronome, on the message thread: a timeline that
        can be started and stopped from here (JACK transport) is asked to; one that
        cannot (a host's playhead) goes on as it is. */
    virtual void requestPlaying (bool shouldPlay) = 0;
};
