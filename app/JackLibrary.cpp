/*
 * Loads JACK's client library at run time and fills the entry-point members from it, at most once
 * per process.
 */
#include "JackLibrary.h"

#include <dlfcn.h>

namespace
{
    template <typename Function>
    bool resolve (void* library, const char* name, Function& function)
    {
        // Stores whatever dlsym finds, so a missing name leaves the member null and the check
        // fails.
        function = reinterpret_cast<Function> (dlsym (library, name));
        return function != nullptr;
    }
}

const JackLibrary* JackLibrary::get()
{
    // The lambda runs only at the first call; every later call returns the same pointer, null if
    // loading failed.
    static const auto* library = []() -> const JackLibrary*
    {
        // Never closed: the framework's JACK device holds the same library open for good.
        static JackLibrary loaded;
        return loaded.load() ? &loaded : nullptr;
    }();

    return library;
}

bool JackLibrary::load()
{
    auto* library = dlopen ("libjack.so.0", RTLD_LAZY);

    if (library == nullptr)
        library = dlopen ("libjack.so", RTLD_LAZY);

    if (library == nullptr)
        return false;

    // The && chain stops at the first missing entry point, leaving the rest null; get then returns
    // nullptr, so callers never receive a half-filled library.
    return resolve (library, "jack_client_open", clientOpen)
        && resolve (library, "jack_client_close", clientClose)
        && resolve (library, "jack_activate", activate)
        && resolve (library, "jack_set_process_callback", setProcessCallback)
        && resolve (library, "jack_on_shutdown", onShutdown)
        && resolve (library, "jack_transport_query", transportQuery)
        && resolve (library, "jack_transport_start", transportStart)
        && resolve (library, "jack_transport_stop", transportStop)
        && resolve (library, "jack_transport_locate", transportLocate)
        && resolve (library, "jack_get_current_transport_frame", currentTransportFrame)
        && resolve (library, "jack_set_timebase_callback", setTimebaseCallback)
        && resolve (library, "jack_release_timebase", releaseTimebase);
}
