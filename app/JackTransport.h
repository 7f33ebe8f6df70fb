#pragma once

#include "JackLibrary.h"
#include "TransportClock.h"
#include "TransportFollower.h"
#include "engine/MetronomeProcessor.h"

#include <juce_events/juce_events.h>
#include <atomic>

/**
    JACK transport, followed or led, as the timeline the clicks fall on.

    Follow: the clicks play while the transport rolls, on the beats and bars a
    timebase master publishes (Ardour, Hydrogen, klick -T), its meter
    included; without a master, on Tocksley's own tempo and meter counted from
    frame 0. Lead: Tocksley is the timebase master and publishes its tempo,
    meter and bar position, and the clicks follow what it publishes as they
    would follow any master. In both, START and STOP start and stop the
    transport for every program on the server.

    It is a JACK client of its own, "Tocksley-transport", beside the audio
    device's, on the same server: joined while the audio device plays through
    JACK and a mode is chosen. JACK's library is opened at run time.

    Threads: the message thread chooses the mode and the device; the audio
    thread reads the transport at each block (JACK's position is the cycle's,
    read without locks); the timebase callback, on the client's own thread,
    publishes Tocksley's position for the next cycle.
*/
class JackTransport : public ExternalTimeline,
                      private juce::Timer
{
public:
    enum class Mode { off, follow, lead };

    explicit JackTransport (MetronomeProcessor& engine);
    ~JackTransport() override;

    /** "off", "follow" or "lead"; nothing for any other text. */
    static std::optional<Mode> modeFromText (const juce::String&);

    //==============================================================================
    // Message thread

    void setMode (Mode);
    Mode getMode() const noexcept                   { return mode.load(); }

    /** Whether the audio device now plays through JACK; the transport is joined only then. */
    void setDeviceIsJack (bool isJack);

    /** Whether the transport is joined: a mode is chosen, the device plays through JACK and the server answered. */
    bool isJoined() const noexcept                  { return client != nullptr; }

    /** What it does, in words. */
    juce::String describe() const;

    /** Called when what describe() says may have changed. */
    std::function<void()> onChange;

    //==============================================================================
    // ExternalTimeline
    std::optional<TimelinePosition> positionAtBlockStart (int numSamples) noexcept override;
    void requestPlaying (bool shouldPlay) override;

private:
    void timerCallback() override;
    void join();
    void leave();
    void updateTimebase();
    TransportClock::Meter ownMeter() const noexcept;

    static int process (jack_nframes_t, void*);
    static void serverGone (void* self);
    static void timebase (jack_transport_state_t, jack_nframes_t, jack_position_t*, int newPosition, void* self);

    MetronomeProcessor& engine;
    const JackLibrary* jack;
    std::atomic<Mode> mode { Mode::off };
    bool deviceIsJack = false;
    jack_client_t* client = nullptr;
    bool isMaster = false;
    ExternalTimeline* timelineBefore = nullptr;
    juce::String problem;

    std::atomic<bool> shutDown { false };
    std::atomic<bool> masterPublishing { false };      // the last block had a master's position
    std::atomic<bool> rolling { false };
    std::atomic<int> timebaseCalls { 0 };
    // The frames the timebase callback last published for, and the one before: the callback, in
    // a client of its own, may already have published the next cycle's position when the
    // device's callback reads this cycle's.
    std::atomic<juce::uint32> publishedFrame { 0 }, publishedFrameBefore { 0 };

    // What the tempo and meter were when the position was last published, for a stopped leader.
    TransportClock::Meter publishedMeter;
    int timebaseCallsSeen = 0;
    int quietTimerTicks = 0;

    // The audio thread's own.
    TransportFollower follower;
    TransportClock ownTimeline;
    juce::uint32 lastFrame = 0;
    int lastNumFrames = 0;
    bool lastRolling = false;

    // The timebase callback's own.
    TransportClock leader;
    juce::uint32 lastPublishedFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackTransport)
};
