#pragma once

#include <jack/jack.h>
#include <jack/transport.h>

/**
    The entry points of JACK's client library that transport needs, found at
    run time as the framework finds those of its JACK device: the package only
    recommends JACK's library, so Tocksley starts, and plays through ALSA,
    where it is not installed.
*/
class JackLibrary
{
public:
    /** The library, opened once; nullptr where it or one of its entry points is missing. */
    static const JackLibrary* get();

    decltype (&::jack_client_open) clientOpen = nullptr;
    decltype (&::jack_client_close) clientClose = nullptr;
    decltype (&::jack_activate) activate = nullptr;
    decltype (&::jack_set_process_callback) setProcessCallback = nullptr;
    decltype (&::jack_on_shutdown) onShutdown = nullptr;
    decltype (&::jack_transport_query) transportQuery = nullptr;
    decltype (&::jack_transport_start) transportStart = nullptr;
    decltype (&::jack_transport_stop) transportStop = nullptr;
    decltype (&::jack_transport_locate) transportLocate = nullptr;
    decltype (&::jack_get_current_transport_frame) currentTransportFrame = nullptr;
    decltype (&::jack_set_timebase_callback) setTimebaseCallback = nullptr;
    decltype (&::jack_release_timebase) releaseTimebase = nullptr;

private:
    JackLibrary() = default;
    bool load();
};
