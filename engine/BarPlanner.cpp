/*
 * Plans each metronome tick in one of two ways. With no playable song it counts ticks through a
 * bar built from the Meter, adding count-in, tempo trainer, muted bars and pattern levels. With a
 * song it walks that song's TempoMap tick by tick. planTick is called once per tick, with
 * fromTheTop set on a start; tickInBar, bar, songTick and songSpacing carry state from one call to
 * the next. Moves asked for through requestMove's atomics are taken only at a bar line, while
 * moveNow applies a move at once.
 */
#include "BarPlanner.h"
#include "BeatClock.h"

#include <cmath>
#include <optional>

namespace
{
    /** The beat a tick belongs to, 0-based, as the beat display computes it. */
    int beatIndexOfTick (int tick, float ticksPerBeat) noexcept
    {
        // Ticks are 1-based: with 2 ticks a beat, ticks 1 and 2 give beat 0 and tick 3 gives beat
        // 1.
        return (int) ((float) (tick - 1) / ticksPerBeat);
    }
}

PlannedTick BarPlanner::planTick (bool fromTheTop, const Meter& meter, int startBeat) noexcept
{
    return playsSong() ? planSongTick (fromTheTop, meter) : planBarTick (fromTheTop, meter, startBeat);
}

//==============================================================================
PlannedTick BarPlanner::planBarTick (bool fromTheTop, const Meter& meter, int startBeat) noexcept
{
    if (fromTheTop)
    {
        bar = settings.countInBars > 0 ? -settings.countInBars : 1;
        const auto ticksPerBeatNow = isCountingIn() ? 1.0f : meter.ticksPerBeat;
        // A start part-way into the bar: startBeat 2 at 4 ticks a beat gives tick 9, and a
        // negative startBeat gives tick 1.
        const auto firstTick = 1 + (int) std::lround ((float) juce::jmax (0, startBeat) * ticksPerBeatNow);
        // The inner jmax keeps the range valid when a bar holds less than one tick.
        tickInBar = juce::jlimit (1, juce::jmax (1, (int) ticksPerBar (meter)), firstTick);
        randomState = seed;
        barMuted = decideMuted();
    }
    else if ((float) (tickInBar + 1) > ticksPerBar (meter))
    {
        // A wrap happens when the next tick would pass the bar's ticks; 4 beats at 1.5 ticks a
        // beat wraps after tick 6.
        tickInBar = 1;
        // Bar 0 is skipped, so a two-bar count-in runs -2, -1, then 1.
        bar = bar == -1 ? 1 : bar + 1;
        barMuted = decideMuted();

        // A song asked for while the panel's bar plays begins at this bar line.
        if ((Move) requestedMove.load() == Move::toSong && ! isCountingIn())
        {
            // The request is cleared before the target is checked, so an unplayable target is
            // dropped rather than retried.
            requestedMove = (int) Move::none;

            if (const auto song = requestedTarget.load(); isPlayable (song))
            {
                songIndex = song;
                finished = false;
                songTick = map().tickAt (0);
                return songTickPlanned();
            }
        }
    }
    else
    {
        ++tickInBar;
    }

    return barTickPlanned (meter);
}

PlannedTick BarPlanner::barTickPlanned (const Meter& meter) noexcept
{
    PlannedTick tick;
    tick.level = levelOfTick (meter);
    tick.bar = bar;
    tick.bpm = currentBpm (meter);
    tick.samplesPerTick = currentSpacing (meter);
    tick.ticksPerBeat = isCountingIn() ? 1.0f : meter.ticksPerBeat;

    if (isCountingIn())
    {
        // The count-in's beats, in the ticks of the bar that follows it.
        tick.beatInBar = tickInBar;
        // Each count-in beat takes the tick number that beat starts on in the following bar: beat
        // 3 at 2 ticks a beat gives 5.
        tick.tickCounter = (int) ((float) (tickInBar - 1) * meter.ticksPerBeat) + 1;
    }
    else
    {
        tick.beatInBar = beatIndexOfTick (tickInBar, meter.ticksPerBeat) + 1;
        tick.tickCounter = tickInBar;
    }

    return tick;
}

float BarPlanner::ticksPerBar (const Meter& meter) const noexcept
{
    return isCountingIn() ? (float) meter.beatsPerBar : (float) meter.beatsPerBar * meter.ticksPerBeat;
}

float BarPlanner::currentBpm (const Meter& meter) const noexcept
{
    if (playsSong())
        return (float) songTick.bpm;

    if (! settings.trainerOn || isCountingIn() || meter.tempoShared)
        return meter.bpm;

    // A step every so many bars from the tempo set, then holding at the target.
    const auto steps = (float) ((bar - 1) / juce::jmax (1, settings.trainerEveryBars));
    const auto target = settings.trainerTargetBpm;
    // The target's side of the set tempo picks the direction, and the ramp stops at the target.
    // From 100 BPM towards 110 in steps of 2.5, 2 steps give 105.
    const auto tempo = target >= meter.bpm ? juce::jmin (target, meter.bpm + steps * settings.trainerStepBpm)
                                           : juce::jmax (target, meter.bpm - steps * settings.trainerStepBpm);

    return MetronomeSettings::bpm.clamp (tempo);
}

double BarPlanner::currentSpacing (const Meter& meter) const noexcept
{
    // A song's ticks lie at the distances its map gives, tick by tick.
    if (playsSong())
        return songSpacing;

    // During a count-in, ticks fall one beat apart.
    return BeatClock::exactSamplesPerTick (meter.sampleRate, currentBpm (meter), isCountingIn() ? 1.0f : meter.ticksPerBeat);
}

BeatLevel BarPlanner::levelOfTick (const Meter& meter) const noexcept
{
    if (isCountingIn())
        return tickInBar == 1 ? BeatLevel::accent : BeatLevel::normal;

    const auto beat = beatIndexOfTick (tickInBar, meter.ticksPerBeat);
    // Beats past the pattern's last slot read that last slot.
    const auto beatLevel = settings.pattern[(size_t) juce::jlimit (0, MetronomeSettings::maxBeatsPerBar - 1, beat)];

    if (barMuted || beatLevel == BeatLevel::silent)
        return BeatLevel::silent;

    // A tick starts a beat when its beat index differs from the previous tick's. At 3 ticks a
    // beat, ticks 1, 4 and 7 do.
    const bool startsBeat = tickInBar == 1 || beat != beatIndexOfTick (tickInBar - 1, meter.ticksPerBeat);

    if (startsBeat)
        return beatLevel;

    return settings.softSubdivisions ? BeatLevel::soft : BeatLevel::normal;
}

bool BarPlanner::decideMuted() noexcept
{
    if (isCountingIn())
        return false;

    switch (settings.gap)
    {
        case PracticeSettings::Gap::fixedBars:
            // With 3 bars played and 1 muted, bar 4 gives (4 - 1) % 4 = 3 and is muted, while bar
            // 5 plays again.
            return (bar - 1) % juce::jmax (1, settings.playBars + settings.muteBars) >= settings.playBars;

        case PracticeSettings::Gap::randomBars:
            // Drawn for every bar, so that a bar's fate depends on the seed and its number alone.
            return nextRandom() * 100.0 < (double) settings.randomMutePercent && bar > 1;

        case PracticeSettings::Gap::off:
        default:
            return false;
    }
}

double BarPlanner::nextRandom() noexcept
{
    // SplitMix64: small, fast, and the same sequence on every platform.
    auto z = (randomState += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 53 bits are scaled into [0, 1).
    return (double) (z >> 11) * (1.0 / 9007199254740992.0);
}

//==============================================================================
void BarPlanner::setSongs (const TempoMap* maps, int numMaps) noexcept
{
    songMaps = maps;
    // A null array or a negative count leaves no songs.
    numSongs = maps != nullptr ? juce::jmax (0, numMaps) : 0;

    if (! playsSong())
    {
        // -1 is the same index that a move to no song sets.
        songIndex = -1;
        return;
    }

    // The song chosen keeps its place, as far as it still reaches.
    const auto start = map().tickAt (startTick);
    // The start snaps back to its bar's first tick, or to the song's start if the map no longer
    // reaches it.
    startTick = start.isEnd ? 0 : map().firstTickOfBar (start.barInSong).index;
    songTick = map().tickAt (songTick.index);
    // The spacing is recomputed from the possibly changed map at the same tick index.
    songSpacing = map().exactSampleOf (songTick.index + 1) - songTick.exactSample;
}

std::optional<BarPlanner::Destination> BarPlanner::destinationOf (Move move, int target, int fromSection) const noexcept
{
    switch (move)
    {
        case Move::toSong:
            // A negative target means the panel's bar.
            if (target < 0)
                return Destination { -1, 0 };

            return isPlayable (target) ? std::optional<Destination> ({ target, 0 }) : std::nullopt;

        case Move::toSection:
            if (! playsSong() || ! juce::isPositiveAndBelow (target, map().getNumSections()))
                return std::nullopt;

            return Destination { songIndex, map().getSection (target).firstTick };

        case Move::nextSong:
        case Move::previousSong:
        {
            // Next and previous only land on a playable neighbour; otherwise the move is ignored.
            const auto song = songIndex + (move == Move::nextSong ? 1 : -1);
            return playsSong() && isPlayable (song) ? std::optional<Destination> ({ song, 0 }) : std::nullopt;
        }

        case Move::songStart:
            return playsSong() ? std::optional<Destination> ({ songIndex, 0 }) : std::nullopt;

        case Move::nextSection:
            // From the last section, next section does nothing.
            if (! playsSong() || fromSection + 1 >= map().getNumSections())
                return std::nullopt;

            return Destination { songIndex, map().getSection (fromSection + 1).firstTick };

        case Move::previousSection:
            if (! playsSong())
                return std::nullopt;

            // From the first section, previous section returns to that section's start.
            return Destination { songIndex, map().getSection (juce::jmax (0, fromSection - 1)).firstTick };

        case Move::none:
        default:
            return std::nullopt;
    }
}

void BarPlanner::moveNow (Move move, int target) noexcept
{
    // Relative section moves count from the section holding the remembered start.
    const auto fromSection = playsSong() ? map().positionOfTick (startTick).section : 0;

    // A move with no destination changes nothing.
    if (const auto destination = destinationOf (move, target, fromSection))
    {
        songIndex = destination->song;
        startTick = destination->tick;
        finished = false;
    }
}

void BarPlanner::requestMove (Move move, int target) noexcept
{
    // The target first: the move that names it is what the audio thread looks for.
    requestedTarget = juce::jmax (-1, target);
    // Any negative target is stored as -1.
    requestedMove = (int) move;
}

void BarPlanner::rememberBarPlaying() noexcept
{
    // A restart then resumes at the start of the bar that was playing.
    if (playsSong() && ! finished && ! isCountingIn())
        startTick = map().firstTickOfBar (songTick.barInSong).index;
}

SongPosition BarPlanner::getSongPosition() const noexcept
{
    if (! playsSong())
        return {};

    return positionOf (map().tickAt (startTick));
}

SongPosition BarPlanner::positionOf (const TempoMap::Tick& tick) const noexcept
{
    if (tick.isEnd)
        return { songIndex, map().getNumSections() - 1, map().getSection (map().getNumSections() - 1).bars - 1, map().getNumBars() - 1 };

    return { songIndex, tick.position.section, tick.position.bar, tick.barInSong };
}

PlannedTick BarPlanner::planSongTick (bool fromTheTop, const Meter& meter) noexcept
{
    if (fromTheTop)
    {
        // A start discards any move still pending.
        requestedMove = (int) Move::none;
        finished = false;
        songTick = map().tickAt (startTick);
        bar = settings.countInBars > 0 ? -settings.countInBars : 1;
        tickInBar = 1;
        randomState = seed;
        barMuted = decideMuted();
    }
    else if (finished)
    {
        return runEnded();
    }
    else if (isCountingIn())
    {
        // The count-in has as many beats as the bar the song starts in.
        const auto countInBeats = map().getSection (songTick.position.section).beatsPerBar;

        if (++tickInBar > countInBeats)
        {
            tickInBar = 1;

            // Here the count-in climbs -2, -1, 0 and turns 0 into 1.
            if (++bar == 0)
            {
                bar = 1;
                barMuted = decideMuted();
            }
        }
    }
    else
    {
        advanceSong();

        if (finished)
            return runEnded();

        // A move to no song at all: the panel's bar takes over at this bar line.
        if (! playsSong())
        {
            tickInBar = 1;
            return barTickPlanned (meter);
        }
    }

    if (! isCountingIn())
        return songTickPlanned();

    // The count-in: one tick a beat of the bar the song starts with, at the tempo it starts at.
    PlannedTick tick;
    tick.level = tickInBar == 1 ? BeatLevel::accent : BeatLevel::normal;
    tick.tickCounter = tickInBar;
    tick.beatInBar = tickInBar;
    tick.bar = bar;
    tick.bpm = (float) songTick.bpm;
    // One beat at the song's opening tempo: 48000 Hz at 120 BPM gives 24000 samples.
    tick.samplesPerTick = songSpacing = map().getSampleRate() * 60.0 / songTick.bpm;
    tick.song = positionOf (songTick);
    return tick;
}

PlannedTick BarPlanner::songTickPlanned() noexcept
{
    const auto& section = map().getSection (songTick.position.section);

    PlannedTick tick;

    // A muted bar or a silent beat silences everything; other off-beat ticks follow
    // softSubdivisions.
    if (barMuted || songTick.beatLevel == BeatLevel::silent)
        tick.level = BeatLevel::silent;
    else if (songTick.onBeat)
        tick.level = songTick.beatLevel;
    else
        tick.level = settings.softSubdivisions ? BeatLevel::soft : BeatLevel::normal;

    // Map positions are 0-based, and the display counts from 1.
    tick.tickCounter = songTick.position.tick + 1;
    tick.beatInBar = songTick.beatInBar + 1;
    tick.bar = bar;
    tick.bpm = (float) songTick.bpm;
    // The spacing is taken between exact positions, so rounding never accumulates from tick to
    // tick.
    tick.samplesPerTick = songSpacing = map().exactSampleOf (songTick.index + 1) - songTick.exactSample;
    tick.ticksPerBeat = (float) section.ticksPerBeat();
    tick.gain = section.volume;
    tick.song = positionOf (songTick);
    return tick;
}

PlannedTick BarPlanner::runEnded() const noexcept
{
    // A silent tick at the last spacing marks the run's end, reporting the remembered start as the
    // position.
    PlannedTick tick {};
    tick.level = BeatLevel::silent;
    tick.tickCounter = 1;
    tick.beatInBar = 1;
    tick.bar = bar;
    tick.bpm = (float) songTick.bpm;
    tick.samplesPerTick = songSpacing;
    tick.endsRun = true;
    tick.song = getSongPosition();
    return tick;
}

void BarPlanner::advanceSong() noexcept
{
    // This is captured before advancing, so a section move counts from the section that just
    // ended.
    const auto sectionPlaying = songTick.position.section;
    songTick = map().nextTick (songTick);

    // Only a tick at the top of a bar, or the end, is a bar line.
    if (songTick.position.tick != 0 && ! songTick.isEnd)
        return;

    // A bar line: the bars played count on, and a move asked for happens here.
    ++bar;
    barMuted = decideMuted();

    // Exchange takes the move exactly once, even if another request arrives meanwhile.
    if (const auto move = (Move) requestedMove.exchange ((int) Move::none); move != Move::none)
    {
        if (const auto destination = destinationOf (move, requestedTarget.load(), sectionPlaying))
        {
            songIndex = destination->song;

            // On a move to no song, songTick is left as it is and planSongTick switches to the
            // panel's bar.
            if (playsSong())
                songTick = map().tickAt (destination->tick);

            // A move taken at the song's end overrides repeat and play-on.
            return;
        }
    }

    if (! songTick.isEnd)
        return;

    // Repeat wins over moving on to the next song.
    if (repeat)
    {
        songTick = map().tickAt (0);
    }
    else if (playOn && isPlayable (songIndex + 1))
    {
        ++songIndex;
        songTick = map().tickAt (0);
    }
    else
    {
        // The run ends with the song; the next song, if there is one, waits at its start.
        finished = true;

        if (isPlayable (songIndex + 1))
            ++songIndex;

        // The next start begins at the first tick of whichever song is now chosen.
        startTick = 0;
    }
}
