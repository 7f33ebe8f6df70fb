#include "JackTransport.h"

namespace
{
    /** What a master publishes as the ticks of a beat, as JACK's programs do. */
    constexpr double ticksPerBeat = 1920.0;

    const char* const clientName = "Tocksley-transport";
}

JackTransport::JackTransport (MetronomeProcessor& engineToTime)
    : engine (engineToTime),
      jack (JackLibrary::get())
{
}

JackTransport::~JackTransport()
{
    leave();
}

std::optional<JackTransport::Mode> JackTransport::modeFromText (const juce::String& text)
{
    if (text == "off")      return Mode::off;
    if (text == "follow")   return Mode::follow;
    if (text == "lead")     return Mode::lead;
    return {};
}

//==============================================================================
void JackTransport::setMode (Mode newMode)
{
    if (newMode == mode)
        return;

    mode = newMode;

    if (mode == Mode::off || ! deviceIsJack)
        leave();
    else if (client == nullptr)
        join();
    else
        updateTimebase();

    juce::NullCheckedInvocation::invoke (onChange);
}

void JackTransport::setDeviceIsJack (bool isJack)
{
    deviceIsJack = isJack;

    if (! isJack || mode == Mode::off)
        leave();
    else if (client == nullptr)
        join();

    juce::NullCheckedInvocation::invoke (onChange);
}

void JackTransport::join()
{
    problem.clear();

    if (jack == nullptr)
    {
        problem = TRANS ("JACK's library is not installed.");
        return;
    }

    jack_status_t status {};
    auto* opened = jack->clientOpen (clientName, JackNoStartServer, &status);

    if (opened == nullptr)
    {
        problem = TRANS ("The JACK server did not answer.");
        return;
    }

    shutDown = false;
    jack->setProcessCallback (opened, process, this);
    jack->onShutdown (opened, serverGone, this);

    if (jack->activate (opened) != 0)
    {
        jack->clientClose (opened);
        problem = TRANS ("The JACK server did not take Tocksley's transport client.");
        return;
    }

    client = opened;
    lastRolling = false;
    follower.reset();
    updateTimebase();

    // The audio thread reads the transport from the next block on.
    timelineBefore = engine.getExternalTimeline();
    engine.setExternalTimeline (this);
    startTimer (100);
}

void JackTransport::leave()
{
    stopTimer();

    if (client == nullptr)
        return;

    // The audio thread lets go of the client before it is closed.
    if (engine.getExternalTimeline() == this)
        engine.setExternalTimeline (timelineBefore);

    if (! shutDown && isMaster)
        jack->releaseTimebase (client);

    jack->clientClose (client);
    client = nullptr;
    isMaster = false;
}

void JackTransport::updateTimebase()
{
    if (client == nullptr || shutDown)
        return;

    if (mode.load() == Mode::lead && ! isMaster)
    {
        // Taken unconditionally: whoever leads now, the musician asked Tocksley to.
        publishedMeter = ownMeter();
        isMaster = jack->setTimebaseCallback (client, 0, timebase, this) == 0;

        if (! isMaster)
            problem = TRANS ("JACK did not let Tocksley lead the transport.");
    }
    else if (mode.load() != Mode::lead && isMaster)
    {
        jack->releaseTimebase (client);
        isMaster = false;
    }
}

TransportClock::Meter JackTransport::ownMeter() const noexcept
{
    return { (double) engine.getBpm(), engine.getBeatsPerBar(), engine.getBeatValue() };
}

void JackTransport::timerCallback()
{
    if (shutDown)
    {
        // The server went away: the device goes with it, and comes back through the device's reconnection.
        leave();
        problem = TRANS ("The JACK server has gone.");
        juce::NullCheckedInvocation::invoke (onChange);
        return;
    }

    if (isMaster)
    {
        // Rolling, the master is asked for its position at every cycle; stopped, only when the
        // transport moves: moved to where it is, it takes a new tempo or meter before it rolls again.
        const auto meter = ownMeter();
        const auto changed = meter.bpm != publishedMeter.bpm || meter.beatsPerBar != publishedMeter.beatsPerBar
                              || meter.beatValue != publishedMeter.beatValue;
        publishedMeter = meter;

        if (changed && ! rolling)
            jack->transportLocate (client, jack->currentTransportFrame (client));
    }

    // Rolling for half a second without being asked for a position: another program has taken the lead.
    const auto calls = timebaseCalls.load();
    quietTimerTicks = isMaster && rolling && calls == timebaseCallsSeen ? quietTimerTicks + 1 : 0;
    timebaseCallsSeen = calls;

    if (quietTimerTicks >= 5)
    {
        isMaster = false;
        quietTimerTicks = 0;
        juce::NullCheckedInvocation::invoke (onChange);
    }
}

juce::String JackTransport::describe() const
{
    if (mode == Mode::off)
        return {};

    if (! deviceIsJack)
        return TRANS ("Waits for the JACK audio device.");

    if (client == nullptr)
        return problem.isNotEmpty() ? problem : TRANS ("Not joined.");

    if (mode == Mode::lead)
        return isMaster ? TRANS ("Tocksley leads the transport: its tempo, meter and bars.")
                        : TRANS ("Another program leads the transport now: Tocksley follows it.");

    return masterPublishing ? TRANS ("Follows the transport's master: its tempo, meter and bars.")
                            : TRANS ("No program leads the transport: the frames count at Tocksley's tempo from frame 0.");
}

//==============================================================================
std::optional<TimelinePosition> JackTransport::positionAtBlockStart (int numSamples) noexcept
{
    if (client == nullptr || shutDown)
        return {};

    jack_position_t pos {};
    const auto state = jack->transportQuery (client, &pos);
    const auto isRolling = state == JackTransportRolling;
    const auto sampleRate = pos.frame_rate > 0 ? (double) pos.frame_rate : 48000.0;
    const auto moved = isRolling && lastRolling && pos.frame - lastFrame != (juce::uint32) lastNumFrames;
    lastFrame = pos.frame;
    lastNumFrames = numSamples;
    lastRolling = isRolling;
    rolling.store (isRolling, std::memory_order_relaxed);

    if ((pos.valid & JackPositionBBT) != 0)
    {
        TransportFollower::Reading reading;
        reading.frame = pos.frame;
        reading.numFrames = numSamples;
        reading.rolling = isRolling;
        reading.bar = pos.bar;
        reading.beat = pos.beat;
        reading.exactTick = (pos.valid & JackTickDouble) != 0;
        reading.tick = reading.exactTick ? pos.tick_double : (double) pos.tick;
        reading.ticksPerBeat = pos.ticks_per_beat;
        reading.beatsPerBar = (double) pos.beats_per_bar;
        reading.beatType = (double) pos.beat_type;
        reading.bpm = pos.beats_per_minute;
        reading.sampleRate = sampleRate;

        if (auto position = follower.follow (reading))
        {
            // What Tocksley published itself for this cycle holds its own tempo: taken for another
            // master's, it would set a tempo just typed back to the one published before it.
            position->tempoIsOwn = mode.load (std::memory_order_relaxed) == Mode::lead
                                    && (publishedFrame.load (std::memory_order_acquire) == pos.frame
                                        || publishedFrameBefore.load (std::memory_order_acquire) == pos.frame);
            masterPublishing.store (true, std::memory_order_relaxed);
            return position;
        }
    }

    // No master: the frames count at Tocksley's own tempo and meter.
    follower.reset();
    masterPublishing.store (false, std::memory_order_relaxed);
    auto position = ownTimeline.positionAt (pos.frame, isRolling, moved, ownMeter(), sampleRate).timeline;
    position.tempoIsOwn = true;
    return position;
}

void JackTransport::requestPlaying (bool shouldPlay)
{
    if (client == nullptr || shutDown)
        return;

    if (shouldPlay)
        jack->transportStart (client);
    else
        jack->transportStop (client);
}

//==============================================================================
int JackTransport::process (jack_nframes_t, void*)
{
    // Nothing to play: the client exists for the transport, and its thread calls the timebase callback.
    return 0;
}

void JackTransport::serverGone (void* self)
{
    static_cast<JackTransport*> (self)->shutDown = true;
}

void JackTransport::timebase (jack_transport_state_t state, jack_nframes_t numFrames, jack_position_t* pos,
                              int newPosition, void* arg)
{
    auto& self = *static_cast<JackTransport*> (arg);
    ++self.timebaseCalls;

    // Asked for the next cycle's position: a frame that does not follow the last asked for is a
    // relocate, which JACK does not always say.
    const auto rolling = state == JackTransportRolling;
    const auto moved = newPosition != 0 || (rolling && pos->frame - self.lastPublishedFrame != numFrames);
    self.lastPublishedFrame = pos->frame;

    const auto sampleRate = pos->frame_rate > 0 ? (double) pos->frame_rate : 48000.0;
    const auto position = self.leader.positionAt (pos->frame, rolling, moved, self.ownMeter(), sampleRate);
    const auto bbt = TransportClock::toBarBeatTick (position, ticksPerBeat);
    const auto& t = position.timeline;

    pos->valid = (jack_position_bits_t) (JackPositionBBT | JackTickDouble);
    pos->bar = bbt.bar;
    pos->beat = bbt.beat;
    pos->tick = bbt.tick;
    pos->tick_double = bbt.exactTick;
    pos->beats_per_bar = (float) t.beatsPerBar;
    pos->beat_type = (float) t.beatValue;
    pos->ticks_per_beat = ticksPerBeat;
    pos->beats_per_minute = t.tempo;

    // The ticks from frame 0 to the bar's start, along the timeline as it went.
    pos->bar_start_tick = (t.barStartBeat + (double) (bbt.bar - position.barAtBarStart) * t.beatsPerBar) * ticksPerBeat;
    self.publishedFrameBefore.store (self.publishedFrame.load (std::memory_order_relaxed), std::memory_order_release);
    self.publishedFrame.store (pos->frame, std::memory_order_release);
}
