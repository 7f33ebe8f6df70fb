#include "engine/KlickTempoMap.h"
#include "engine/TempoMap.h"

#include <cmath>

// Any bytes as a klick tempo map: a clean error, or a song that validates, whose
// map klick could read again to the same song, and whose ticks are finite.

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto import = KlickTempoMap::parse (data, size);

    if (! import.wasOk())
    {
        if (import.result.getErrorMessage().isEmpty() || ! import.song.sections.empty())
            __builtin_trap();

        return 0;
    }

    if (import.song.validate().failed())
        __builtin_trap();

    // What is written back reads back as the same sections.
    const auto again = KlickTempoMap::parse (KlickTempoMap::write (import.song, {}));
    if (! again.wasOk() || again.song.sections != import.song.sections)
        __builtin_trap();

    // And through the preset file's tree.
    if (Song::fromValueTree (import.song.toValueTree()) != import.song)
        __builtin_trap();

    const TempoMap map (import.song, {}, 44100.0);
    if (! std::isfinite (map.getLengthInSamples()) || map.getLengthInSamples() <= 0.0)
        __builtin_trap();

    // The last tick lies before the song's end.
    const auto last = map.tickAt (map.getNumTicks() - 1);
    if (last.isEnd || ! (last.exactSample < map.getLengthInSamples()))
        __builtin_trap();

    return 0;
}
