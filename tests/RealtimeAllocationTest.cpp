/*
 * Checks that the engine's audio-block processing and the tempo map's queries make no heap
 * allocation, by counting allocations made only inside a watched window. The replaced global
 * allocation functions below bump a thread-local counter while a thread-local flag is up. Each
 * test raises the flag just around the real-time call, adds the count to its running total and
 * clears it. Between blocks, with the flag down, the tests change parameters, setlists, song
 * positions, the Link session and the external timeline, where allocating is allowed. The last
 * test proves the counter sees both operator new and malloc.
 */
#include "RandomPractice.h"
#include "RandomSong.h"
#include "ScriptedTimeline.h"
#include "ToneFile.h"
#include "engine/HostPlayheadTimeline.h"
#include "engine/MetronomeProcessor.h"
#include "engine/TempoMap.h"

#include <ableton/Link.hpp>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <cstdlib>
#include <new>

// Counts every heap allocation made while a flag is up on the calling thread,
// by replacing the global allocation functions of this test program: operator
// new for our code and the framework, malloc and its kin for aubio.

extern "C" void* __libc_malloc (std::size_t);
// The replacements forward to these glibc entry points rather than to malloc itself, so counting
// never recurses back into the replaced functions.
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

namespace
{
    // Both are thread_local so that allocations on other threads, such as Link's own, are not
    // counted; only the test's thread, which calls processBlock, is watched.
    thread_local bool watching = false;
    thread_local int allocations = 0;

    // Every counted allocation passes through here; the count only grows while the calling
    // thread's flag is up.
    void countAllocation() noexcept
    {
        if (watching)
            ++allocations;
    }

    // A zero-byte request still gets a distinct non-null block, and a failed malloc throws, as a
    // throwing operator new must. The count itself happens inside the replaced malloc that
    // std::malloc reaches.
    void* allocate (std::size_t size)
    {
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

// Only allocation is counted; free is left as it is, since releasing memory is not what these
// tests look for.
extern "C" void* malloc (std::size_t size)                     { countAllocation(); return __libc_malloc (size); }
extern "C" void* calloc (std::size_t count, std::size_t size)  { countAllocation(); return __libc_calloc (count, size); }
extern "C" void* realloc (void* p, std::size_t size)           { countAllocation(); return __libc_realloc (p, size); }

// All forms of new route through malloc, so each C++ allocation is counted exactly once and not
// twice.
void* operator new (std::size_t size)                                { return allocate (size); }
void* operator new[] (std::size_t size)                              { return allocate (size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
// Every delete form frees with std::free, matching the malloc that every new form used.
void operator delete (void* p) noexcept                              { std::free (p); }
void operator delete[] (void* p) noexcept                            { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                 { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept               { std::free (p); }

TEST (RealtimeSafety, ProcessBlockNeverAllocates)
{
    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (44100, 512);
    engine.setParameter (MetronomeProcessor::accentParameter, 1.0f);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    engine.setParameter (MetronomeProcessor::listenParameter, 1.0f);
    engine.setSyncOn (true);
    engine.setTimingOn (true);
    engine.setDeviceLatency (256, 512);

    // The engine's own click sound is set to this file and cleared again between blocks, so
    // processBlock must pick up either state without allocating.
    const juce::TemporaryFile ownSound (".wav");
    ASSERT_TRUE (writeToneFile (ownSound.getFile(), 96000, 800, 0.1, 2));

    // Sized to the largest block drawn below; the last argument of setSize asks JUCE to keep this
    // storage, so later resizes up to 4096 samples do not reallocate.
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    juce::Random random (3);
    int totalAllocations = 0;
    juce::int64 inputSample = 0;
    bool heardTheBeat = false;
    int ticksPlanned = 0, onsetsHeard = 0;

    for (int round = 0; round < 2000; ++round)
    {
        // Every 50 rounds the settings are drawn again. The tempo is either 120 or anywhere in
        // 20..400 BPM, since 20 + nextFloat() * 380 spans that range.
        if (round % 50 == 0)
        {
            // Half the time at the input's tempo, so that SYNC re-spaces the ticks onto its beats.
            engine.setParameter (MetronomeProcessor::bpmParameter, random.nextBool() ? 120.0f : 20.0f + random.nextFloat() * 380.0f);
            engine.setParameter (MetronomeProcessor::subdivisionParameter, (float) random.nextInt (5));
            engine.setParameter (MetronomeProcessor::soundParameter, (float) random.nextInt (3));
            engine.setParameter (MetronomeProcessor::beatsPerBarParameter, (float) (1 + random.nextInt (16)));
            engine.setPracticeSettings (randomPractice (random, engine.getBeatsPerBar()));

            if (random.nextBool())
                engine.setOwnSound (MetronomeProcessor::SoundRole::click, ownSound.getFile());
            else
                engine.clearOwnSound (MetronomeProcessor::SoundRole::click);
            // Stopping and starting again makes the engine begin afresh with the settings just
            // drawn.
            engine.setParameter (MetronomeProcessor::startParameter, 0.0f);
            engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
        }

        // TIMING switched now and then, its FIFOs read as the window reads them.
        if (round % 37 == 0)
            engine.setTimingOn (random.nextInt (3) != 0);

        // The timing FIFOs are drained outside the watched window, and the counts show that ticks
        // and onsets really flowed.
        engine.getTimingListener().read ([&] (const GridTick&) { ++ticksPlanned; }, [&] (const HeardOnset&) { ++onsetsHeard; });

        // Blocks of any length, also longer than the size the engine was prepared for.
        buffer.setSize (2, 1 + random.nextInt (4096), false, false, true);

        // LISTEN's input: a burst of noise every half second, a beat at 120 BPM.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++inputSample)
        {
            // At 44100 Hz, 22050 samples is half a second, so a burst starts each beat at 120 BPM.
            // Each burst then decays by a factor of e every 1000 samples.
            const auto sinceBeat = (float) (inputSample % 22050);
            buffer.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-sinceBeat / 1000.0f));
        }

        // Only processBlock runs with the flag up; everything else in the round may allocate.
        watching = true;
        engine.processBlock (buffer, midi);
        watching = false;

        totalAllocations += allocations;
        allocations = 0;
        // The onset detector counts as having found the input's beat once it reports within 1 BPM
        // of 120 in any round.
        heardTheBeat = heardTheBeat || std::abs (engine.getDetectedBpm() - 120) <= 1;
    }

    EXPECT_EQ (totalAllocations, 0);
    EXPECT_TRUE (heardTheBeat);
    EXPECT_GT (ticksPlanned, 0);
    EXPECT_GT (onsetsHeard, 0);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesInALinkSession)
{
    // Another program in the session changes the tempo and starts and stops;
    // the engine's own tempo, bar and start/stop sharing change between blocks.
    ableton::Link peer (100.0);
    // The peer shares start and stop, so its play state changes below reach the engine when it
    // shares them too.
    peer.enableStartStopSync (true);
    peer.enable (true);

    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (48000, 512);
    engine.setParameter (MetronomeProcessor::accentParameter, 1.0f);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    engine.setDeviceLatency (256, 512);
    engine.setLinkOn (true);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    juce::Random random (5);
    int totalAllocations = 0;
    int ticksHeard = 0;

    // The engine waits up to 100 × 50 ms = 5 s for the peer to be discovered.
    for (int i = 0; i < 100 && engine.getLinkPeers() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    ASSERT_EQ (engine.getLinkPeers(), 1);

    for (int round = 0; round < 1500; ++round)
    {
        if (round % 50 == 0)
        {
            engine.setParameter (MetronomeProcessor::bpmParameter, 20.0f + random.nextFloat() * 380.0f);
            engine.setParameter (MetronomeProcessor::subdivisionParameter, (float) random.nextInt (5));
            engine.setParameter (MetronomeProcessor::beatsPerBarParameter, (float) (1 + random.nextInt (16)));
            engine.setLinkStartStopSync (random.nextInt (3) == 0);
            engine.setParameter (MetronomeProcessor::startParameter, random.nextInt (4) == 0 ? 0.0f : 1.0f);

            // The peer's tempo is drawn from 30..530 BPM and its play state at random. Both are
            // stamped with the peer's clock now and committed, so the engine sees them on its next
            // follow.
            auto state = peer.captureAppSessionState();
            state.setTempo (30.0 + random.nextFloat() * 500.0, peer.clock().micros());
            state.setIsPlaying (random.nextBool(), peer.clock().micros());
            peer.commitAppSessionState (state);
        }

        // Following the session happens between blocks, outside the watched window.
        engine.followLinkSession();

        // Blocks of any length, at a few times the pace a device would ask for them.
        buffer.setSize (2, 1 + random.nextInt (4096), false, false, true);

        watching = true;
        engine.processBlock (buffer, midi);
        watching = false;

        totalAllocations += allocations;
        allocations = 0;
        // A block counts as heard if any sample on channel 0 is nonzero.
        ticksHeard += buffer.getMagnitude (0, 0, buffer.getNumSamples()) > 0.0f ? 1 : 0;
        // n samples last n/48 ms at 48 kHz, that is n × 1000 / 48 µs; dividing by 8 paces blocks
        // eight times faster than real time. For example, 4096 samples give 85333 / 8 = 10666 µs
        // of sleep.
        std::this_thread::sleep_for (std::chrono::microseconds (buffer.getNumSamples() * 1000 / 48 / 8));
    }

    EXPECT_EQ (totalAllocations, 0);
    EXPECT_GT (ticksHeard, 100);
}

TEST (RealtimeSafety, TempoMapQueriesNeverAllocate)
{
    // Built on the message thread, where allocating is fine.
    juce::Random random (8);
    // Default options give 120 sections, so the map holds many sections, tempo ramps and per-beat
    // tempi.
    const auto song = RandomSong::song (random, {});
    const TempoMap map (song, RandomSong::defaults (random), 48000.0);

    double sum = 0;
    juce::int64 ticks = 0;

    watching = true;

    // Walks every tick from the first until isEnd; the count is then checked against
    // getNumTicks().
    for (auto tick = map.tickAt (0); ! tick.isEnd; tick = map.nextTick (tick), ++ticks)
        sum += tick.exactSample + (double) tick.sample + tick.bpm;

    for (int i = 0; i < 2000; ++i)
    {
        // Random times and tick indices throughout the song exercise every lookup path of the map.
        const auto time = random.nextDouble() * map.getLengthInSamples();
        const auto index = (juce::int64) (random.nextDouble() * (double) map.getNumTicks());
        sum += map.tickAt (index).exactSample + map.exactSampleOf (index) + map.exactSampleOf (map.positionOfTick (index))
             + map.tempoAt (time) + map.beatAt (time) + map.sectionAt (time) + (double) map.firstTickAtOrAfter (time).index
             + map.firstTickOfBar (random.nextInt (map.getNumBars())).exactSample + map.getSection (map.sectionAt (time)).start;
    }

    watching = false;

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (ticks, map.getNumTicks());
    // The sum uses every query's result and must come out finite.
    EXPECT_TRUE (std::isfinite (sum));
    // The counter is thread_local and the tests share a thread, so it is cleared for those that
    // follow.
    allocations = 0;
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesWhileSongsAreChosenEditedAndJumpedThrough)
{
    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (48000, 512);

    juce::Random random (12);
    RandomSong::Options options;
    options.numSections = 30;
    options.maxBars = 2;

    // Each new setlist holds three quickened random songs of at most two bars a section, built on
    // this thread outside the window.
    const auto newSet = [&] { return RandomSong::quickSetlist (random, options); };

    engine.setSetlist (newSet());
    engine.chooseSong (0);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    int totalAllocations = 0;
    std::set<std::tuple<int, int, int>> placesPlayed;

    for (int round = 0; round < 3000; ++round)
    {
        // On the message thread, between blocks: all the ways a song moves and changes.
        switch (round % 60)
        {
            case 5:     engine.moveInSong (BarPlanner::Move::nextSection); break;
            case 15:    engine.moveInSong (BarPlanner::Move::previousSection); break;
            case 25:    engine.moveInSong (BarPlanner::Move::songStart); break;
            case 35:    engine.moveInSong (random.nextBool() ? BarPlanner::Move::nextSong : BarPlanner::Move::previousSong); break;
            // About one time in ten this chooses -1, that is, no song; otherwise it chooses one of
            // the three songs.
            case 45:    engine.chooseSong (random.nextInt (10) == 0 ? -1 : random.nextInt (3)); break;
            case 50:    engine.setSetlist (newSet()); break;
            case 55:    engine.setPracticeSettings (randomPractice (random, engine.getBeatsPerBar())); break;
            case 59:
                engine.setParameter (MetronomeProcessor::startParameter, 0.0f);
                engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
                break;
            default:    break;
        }

        // A song that has played to its end stops the engine, so it is started again to keep
        // blocks producing clicks.
        if (! engine.isRunning())
            engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

        buffer.setSize (2, 1 + random.nextInt (4096), false, false, true);

        watching = true;
        engine.processBlock (buffer, midi);
        watching = false;

        totalAllocations += allocations;
        allocations = 0;
        const auto position = engine.getSongPosition();
        // Distinct song, section and bar triples show that playback really moved through the
        // songs.
        placesPlayed.insert ({ position.song, position.section, position.barInSong });
    }

    EXPECT_EQ (totalAllocations, 0);
    EXPECT_GT (placesPlayed.size(), 8u);
}

TEST (RealtimeSafety, ProcessBlockNeverAllocatesWhileTheTimelineIsSwitched)
{
    // A host's playhead read at every block as a plug-in reads it, a scripted transport that
    // stops, starts and relocates, and the engine's own clock, switched between blocks; the
    // host's playhead itself jumps (a loop), stops and changes tempo and meter.
    constexpr double rate = 48000.0;
    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (rate, 4096);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    engine.setParameter (MetronomeProcessor::subdivisionParameter, 3.0f);

    // Four segments: playing at 140 BPM, stopped from sample 480000, relocated to beat 17.5 at 90
    // BPM in 7/8, then relocated again to 200 BPM in 3/4.
    ScriptedTimeline transport ({ { 0, 0.0, 140.0, true, true, 0.0, 4, 4 },
                                  { 480000, 3.0, 140.0, false, true, 0.0, 4, 4 },
                                  { 540000, 17.5, 90.0, true, true, 16.0, 7, 8 },
                                  { 1200000, 2.0, 200.0, true, true, 0.0, 3, 4 } }, rate);
    HostPlayheadTimeline host;
    host.setSampleRate (rate);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    juce::Random random (21);
    int totalAllocations = 0;
    int blocksHeard = 0;
    double ppq = 0.0, bpm = 120.0;

    for (int round = 0; round < 3000; ++round)
    {
        if (round % 40 == 0)
        {
            const auto choice = random.nextInt (3);
            // Choice 0 clears the external timeline, leaving the engine's own clock; choice 1 is
            // the scripted transport and choice 2 the host playhead.
            engine.setExternalTimeline (choice == 0 ? nullptr : choice == 1 ? static_cast<ExternalTimeline*> (&transport) : &host);
            engine.followExternalTimeline();
        }

        // The block is cut short so it never straddles the start of a scripted segment.
        const auto n = transport.blockUpTo (1 + random.nextInt (4096));
        buffer.setSize (2, n, false, false, true);

        if (random.nextInt (50) == 0)
            ppq = random.nextFloat() * 64.0;        // a loop's jump or a relocation

        if (random.nextInt (30) == 0)
            bpm = 40.0 + random.nextFloat() * 300.0;

        juce::AudioPlayHead::PositionInfo info;
        info.setPpqPosition (ppq);
        info.setBpm (bpm);
        info.setIsPlaying (random.nextInt (20) != 0);
        // The numerator steps through 3..7 every 200 rounds, and the denominator alternates
        // between 4 and 8 every 300 rounds.
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3 + (round / 200) % 5, (round / 300) % 2 == 0 ? 4 : 8 });
        info.setPpqPositionOfLastBarStart (std::floor (ppq));

        watching = true;
        // The host read is inside the window because a plug-in reads its playhead on the audio
        // thread. One block in ten gets no position at all.
        host.read (random.nextInt (10) == 0 ? juce::Optional<juce::AudioPlayHead::PositionInfo>() : info);
        engine.processBlock (buffer, midi);
        watching = false;

        // The playhead advances by the block's beats: bpm / 60 beats per second, divided by the
        // rate and times n samples.
        ppq += bpm / 60.0 / rate * n;
        totalAllocations += allocations;
        allocations = 0;
        blocksHeard += buffer.getMagnitude (0, 0, n) > 0.0f ? 1 : 0;
    }

    EXPECT_EQ (totalAllocations, 0);
    EXPECT_GT (blocksHeard, 100);
}

TEST (RealtimeSafety, TheCounterSeesAllocations)
{
    watching = true;
    auto* p = new int (3);
    auto* q = std::malloc (16);
    watching = false;
    delete p;
    std::free (q);

    // Two allocations are expected: new reaches the replaced malloc through allocate, and the
    // direct malloc is the second.
    EXPECT_EQ (allocations, 2);
    allocations = 0;
}
