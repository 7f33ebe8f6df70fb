#pragma once

#include "ExternalTimeline.h"

#include <juce_audio_basics/juce_audio_basics.h>

/**
    A plug-in host's playhead as the timeline the clicks fall on: beat 1 on the
    host's bar, the host's tempo and meter, silent while it is stopped.

    The host's beats are counted in the note value of its meter (eighths in
    6/8), as its bars are. A block that does not start where the last one ended
    on the host's timeline (a loop's jump, the playhead moved, a new tempo the
    host did not announce at a block's start) starts the clicks afresh on the
    host's next beat. A host that says where it stands only when that changes
    (as some LV2 hosts do) is followed as a timeline that goes on as it was
    between its messages.

    Threads: the audio thread reads the host at each block (read) and the
    engine asks for the position it read; nothing is allocated or locked.
*/
class HostPlayheadTimeline : public ExternalTimeline
{
public:
    /** The device's rate; before the first block is read. */
    void setSampleRate (double newRate) noexcept        { sampleRate = newRate; }

    /** What the host says for the block about to be rendered; nullptr for a host without a playhead. */
    void read (juce::AudioPlayHead* playHead) noexcept;

    /** The same, from what a host said (for tests and hosts that hand it over). */
    void read (const juce::Optional<juce::AudioPlayHead::PositionInfo>& info) noexcept;

    /** The host's position in the timeline's terms, beats counted in its meter's note value;
        nothing where it does not say both its beat and its tempo. */
    static std::optional<TimelinePosition> toTimeline (const juce::AudioPlayHead::PositionInfo&, double sampleRate) noexcept;

    //==============================================================================
    std::optional<TimelinePosition> positionAtBlockStart (int numSamples) noexcept override;

    /** A host's playhead is started and stopped in the host: START and STOP here change nothing there. */
    void requestPlaying (bool) override {}

private:
    double sampleRate = 44100.0;
    juce::Optional<juce::AudioPlayHead::PositionInfo> latest;

    std::optional<TimelinePosition> last;   // what the last block was told, carried on to its end
    double expectedBeat = 0.0;
};
