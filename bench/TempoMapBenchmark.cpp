#include "engine/TempoMap.h"
#include "tests/RandomSong.h"

#include <benchmark/benchmark.h>

// What a song's tempo map costs: building it on the message thread (per
// section), and on the audio thread walking from tick to tick (per tick) and
// finding a tick or a time at random (per query). Songs of random sections:
// ramps, tempi a beat and meters, at 48 kHz.

namespace
{
    Song songOf (int numSections)
    {
        RandomSong::Options options;
        options.numSections = numSections;
        return RandomSong::song (42, options);
    }
}

static void build (benchmark::State& state)
{
    const auto song = songOf ((int) state.range (0));

    for (auto _ : state)
    {
        const TempoMap map (song, {}, 48000.0);
        benchmark::DoNotOptimize (map.getLengthInSamples());
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
    state.SetLabel ("per section");
}

static void walkTicks (benchmark::State& state)
{
    const TempoMap map (songOf (300), {}, 48000.0);
    auto tick = map.tickAt (0);

    for (auto _ : state)
    {
        tick = map.nextTick (tick);
        if (tick.isEnd)
            tick = map.tickAt (0);
        benchmark::DoNotOptimize (tick.sample);
    }

    state.SetItemsProcessed (state.iterations());
    state.SetLabel (std::to_string (map.getNumTicks()) + " ticks");
}

static void findTickAtRandom (benchmark::State& state)
{
    const TempoMap map (songOf (300), {}, 48000.0);
    juce::Random random (7);

    for (auto _ : state)
        benchmark::DoNotOptimize (map.tickAt (random.nextInt64() % map.getNumTicks()).sample);

    state.SetItemsProcessed (state.iterations());
}

static void findTimeAtRandom (benchmark::State& state)
{
    const TempoMap map (songOf (300), {}, 48000.0);
    juce::Random random (7);

    for (auto _ : state)
        benchmark::DoNotOptimize (map.firstTickAtOrAfter (random.nextDouble() * map.getLengthInSamples()).sample);

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (build)->Arg (10)->Arg (300);
BENCHMARK (walkTicks);
BENCHMARK (findTickAtRandom);
BENCHMARK (findTimeAtRandom);
BENCHMARK_MAIN();
