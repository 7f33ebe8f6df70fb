/*
 * Turns a song's sections into a timeline of ticks, placing every bar, beat and subdivision tick
 * at an exact sample time for a given sample rate. The constructor clamps each section's settings
 * and accumulates section starts, tick indices and bar indices, so later lookups can binary-search
 * the sections by any of the three. Within a section, timeInSection maps beats to samples and
 * beatInSection inverts it, for constant, linearly ramped or per-beat tempi. Ticks are built by
 * makeTick, stepped by nextTick, and every past-the-end query yields endTick.
 */
#include "TempoMap.h"

#include <cmath>

namespace
{
    // A non-finite tempo, such as NaN from a damaged song, becomes 120 BPM rather than being
    // clamped, since jlimit would pass NaN through.
    double bpmInRange (double bpm) noexcept
    {
        return std::isfinite (bpm) ? juce::jlimit ((double) MetronomeSettings::bpm.minimum, (double) MetronomeSettings::bpm.maximum, bpm) : 120.0;
    }

    // Only note values listed in beatNoteValues are kept; anything else falls back to a quarter
    // note.
    int beatValueInRange (int value) noexcept
    {
        for (auto v : MetronomeSettings::beatNoteValues)
            if (v == value)
                return value;

        return 4;
    }
}

// A non-finite or non-positive rate falls back to 48 kHz, so no time below can divide by zero or
// become infinite.
TempoMap::TempoMap (const Song& song, const Song::Defaults& defaults, double rate)
    : sampleRate (std::isfinite (rate) && rate > 0.0 ? rate : 48000.0)
{
    sections.reserve (song.sections.size());

    // Summed in extended precision, so that the starts of hundreds of sections
    // stay well inside the tolerance of a whole sample.
    long double start = 0.0L;

    for (const auto& source : song.sections)
    {
        Section section;
        const auto meter = source.meter.value_or (defaults.meter);

        section.label = source.label;
        section.bars = juce::jlimit (1, Song::maxBars, source.bars);
        section.beatsPerBar = juce::jlimit (1, MetronomeSettings::maxBeatsPerBar, meter.beatsPerBar);
        section.beatValue = beatValueInRange (meter.beatValue);

        // The subdivision index is clamped to the parameter's choices before it indexes
        // subdivisionNoteValues.
        const auto subdivision = juce::jlimit (0, MetronomeSettings::subdivision.getNumChoices() - 1, source.subdivisionIndex.value_or (defaults.subdivisionIndex));
        section.subdivisionNoteValue = MetronomeSettings::subdivisionNoteValues[subdivision];

        // Every bar starts on a tick; the last tick of a bar is as long as the bar leaves it.
        section.ticksPerBar = (section.beatsPerBar * section.subdivisionNoteValue + section.beatValue - 1) / section.beatValue;

        // A section without its own pattern takes the song's default. A section with one starts
        // from a fresh default and copies at most as many levels as that holds, so a longer stored
        // pattern is cut and a shorter one is padded.
        section.pattern = defaults.pattern;
        if (! source.pattern.empty())
        {
            section.pattern = PracticeSettings::makeDefaultPattern (false);
            std::copy_n (source.pattern.begin(), juce::jmin (source.pattern.size(), section.pattern.size()), section.pattern.begin());
        }

        // Any level above silent is reduced to normal, so section patterns carry only
        // silent-or-lower levels and normal.
        for (auto& level : section.pattern)
            if ((int) level > (int) BeatLevel::silent)
                level = BeatLevel::normal;

        section.volume = std::isfinite (source.volume) ? (float) juce::jlimit (0.0, 1.0, source.volume) : 1.0f;

        section.kind = source.tempo.kind;
        section.firstBpm = bpmInRange (source.tempo.first);
        section.lastBpm = section.kind == Song::Tempo::Kind::ramp ? bpmInRange (source.tempo.last) : section.firstBpm;
        // Samples per minute at this rate; dividing it by a BPM gives the samples in one beat.
        section.samplesPerMinute = 60.0 * sampleRate;

        // Per-beat sections keep their beat start times, measured from the section's start, in the
        // shared beatTimes and beatTempi lists. Each section uses numBeats + 1 consecutive entries
        // beginning at firstBeatTime.
        if (section.kind == Song::Tempo::Kind::perBeat)
        {
            const auto& bpms = source.tempo.perBeat;
            const auto numBeats = (size_t) section.numBeats();

            section.firstBeatTime = beatTimes.size();
            long double time = 0.0L;

            for (size_t beat = 0; beat < numBeats; ++beat)
            {
                // Beats beyond the end of the stored tempo list repeat its last tempo, and an
                // empty list gives every beat the section's first tempo.
                const auto bpm = bpmInRange (bpms.empty() ? section.firstBpm : bpms[juce::jmin (beat, bpms.size() - 1)]);
                beatTimes.push_back ((double) time);
                beatTempi.push_back (bpm);
                time += (long double) section.samplesPerMinute / (long double) bpm;
            }

            // The section's end, with a tempo beside it so that the two lists stay side by side.
            beatTimes.push_back ((double) time);
            beatTempi.push_back (beatTempi.back());
        }
        else if (section.kind != Song::Tempo::Kind::ramp)
        {
            // Any kind other than ramp or perBeat is treated as constant from here on, so the
            // switches below see only the three kinds.
            section.kind = Song::Tempo::Kind::constant;
        }

        section.start = (double) start;
        // This must follow the per-beat block, because timeInSection reads the beatTimes entries
        // just appended for this section.
        section.length = timeInSection (section, section.numBeats());
        section.firstTick = numTicks;
        section.firstBar = numBars;

        start += (long double) section.length;
        numTicks += (juce::int64) section.bars * section.ticksPerBar;
        numBars += section.bars;
        sections.push_back (section);
    }

    length = (double) start;
}

// An out-of-range index is clamped to the first or last section. With no sections, a static empty
// section is returned instead of a reference into the vector.
const TempoMap::Section& TempoMap::getSection (int index) const noexcept
{
    if (sections.empty())
        return noSection;

    return sections[(size_t) juce::jlimit (0, (int) sections.size() - 1, index)];
}

//==============================================================================
double TempoMap::timeInSection (const Section& section, double beat) const noexcept
{
    const auto numBeats = (double) section.numBeats();
    beat = juce::jlimit (0.0, numBeats, beat);

    switch (section.kind)
    {
        case Song::Tempo::Kind::ramp:
        {
            const auto change = section.lastBpm - section.firstBpm;

            if (change == 0.0)
                break;

            // log1p keeps a ramp between nearly equal tempi as exact as a constant one.
            return section.samplesPerMinute * numBeats / change * std::log1p (change * beat / (numBeats * section.firstBpm));
        }

        // The beat's index is capped at numBeats − 1, so beat == numBeats uses the last beat's
        // tempo and lands exactly on the section's end entry.
        case Song::Tempo::Kind::perBeat:
        {
            const auto whole = juce::jmin ((int) beat, section.numBeats() - 1);
            const auto index = section.firstBeatTime + (size_t) whole;
            return beatTimes[index] + (beat - whole) * section.samplesPerMinute / beatTempi[index];
        }

        case Song::Tempo::Kind::constant:
        default:
            break;
    }

    return beat * section.samplesPerMinute / section.firstBpm;
}

// Inverts timeInSection. A constant section scales linearly, a ramp uses expm1 as the inverse of
// log1p, and a per-beat section finds the last beat starting at or before the time. Because the
// first beat time is always 0 and samplesIn is clamped to at least 0, that search never yields a
// beat before the first.
double TempoMap::beatInSection (const Section& section, double samplesIn) const noexcept
{
    const auto numBeats = (double) section.numBeats();
    samplesIn = juce::jlimit (0.0, section.length, samplesIn);
    double beat = samplesIn * section.firstBpm / section.samplesPerMinute;

    if (section.kind == Song::Tempo::Kind::ramp && section.lastBpm != section.firstBpm)
    {
        const auto change = section.lastBpm - section.firstBpm;
        beat = numBeats * section.firstBpm / change * std::expm1 (samplesIn * change / (section.samplesPerMinute * numBeats));
    }
    else if (section.kind == Song::Tempo::Kind::perBeat)
    {
        const auto first = beatTimes.begin() + (std::ptrdiff_t) section.firstBeatTime;
        const auto after = std::upper_bound (first, first + section.numBeats(), samplesIn);
        const auto whole = (int) (after - first) - 1;
        beat = whole + (samplesIn - first[whole]) * beatTempi[section.firstBeatTime + (size_t) whole] / section.samplesPerMinute;
    }

    return juce::jlimit (0.0, numBeats, beat);
}

// A ramp's tempo is interpolated over beats, not samples, matching the integral in timeInSection.
double TempoMap::tempoInSection (const Section& section, double beat) const noexcept
{
    switch (section.kind)
    {
        case Song::Tempo::Kind::ramp:
            return section.firstBpm + (section.lastBpm - section.firstBpm) * juce::jlimit (0.0, 1.0, beat / section.numBeats());

        case Song::Tempo::Kind::perBeat:
            return beatTempi[section.firstBeatTime + (size_t) juce::jlimit (0, section.numBeats() - 1, (int) beat)];

        case Song::Tempo::Kind::constant:
        default:
            return section.firstBpm;
    }
}

//==============================================================================
double TempoMap::exactSampleOf (TickPosition position) const noexcept
{
    if (position.section >= 0 && position.section < getNumSections())
    {
        const auto& section = sections[(size_t) position.section];

        if (position.bar >= 0 && position.bar < section.bars && position.tick >= 0 && position.tick < section.ticksPerBar)
            return section.start + timeInSection (section, section.beatOfTick (position.bar, position.tick));
    }

    if (sections.empty())
        return 0.0;

    const auto& section = getSection (position.section);
    return exactSampleOf (section.firstTick + (juce::int64) position.bar * section.ticksPerBar + position.tick);
}

// positionOfTick always returns an in-range position, so the recursion through the overload above
// ends after one step.
double TempoMap::exactSampleOf (juce::int64 tickIndex) const noexcept
{
    if (tickIndex >= numTicks)
        return length;

    return exactSampleOf (positionOfTick (tickIndex));
}

// Negative indices map to the first tick and indices past the end map to the last, which keeps the
// position valid whenever the song has any section.
TempoMap::TickPosition TempoMap::positionOfTick (juce::int64 tickIndex) const noexcept
{
    if (sections.empty())
        return {};

    tickIndex = juce::jlimit ((juce::int64) 0, numTicks - 1, tickIndex);

    const auto after = std::upper_bound (sections.begin(), sections.end(), tickIndex,
                                         [] (juce::int64 index, const Section& s) { return index < s.firstTick; });
    const auto sectionIndex = (int) (after - sections.begin()) - 1;
    const auto& section = sections[(size_t) sectionIndex];
    const auto inSection = tickIndex - section.firstTick;

    return { sectionIndex, (int) (inSection / section.ticksPerBar), (int) (inSection % section.ticksPerBar) };
}

// beatInBar is the beat the tick falls in, rounded down, and onBeat marks ticks that start a beat
// exactly. With 4/4 in eighths, tick 3 gives beat 3·4/8 = 1, and since 12 % 8 ≠ 0 it is off the
// beat.
TempoMap::Tick TempoMap::makeTick (juce::int64 index, TickPosition position) const noexcept
{
    const auto& section = sections[(size_t) position.section];
    const auto beat = section.beatOfTick (position.bar, position.tick);

    Tick tick;
    tick.index = index;
    tick.position = position;
    tick.barInSong = section.firstBar + position.bar;
    tick.beatInBar = position.tick * section.beatValue / section.subdivisionNoteValue;
    tick.onBeat = (position.tick * section.beatValue) % section.subdivisionNoteValue == 0;
    tick.beatLevel = section.pattern[(size_t) tick.beatInBar];
    tick.exactSample = section.start + timeInSection (section, beat);
    tick.sample = soundingSample (tick.exactSample);
    tick.bpm = tempoInSection (section, beat);
    return tick;
}

// The end tick's position is one section past the last, its time is the song's length, and its
// tempo is the last section's final tempo. With no sections, the tempo is left at Tick's default.
TempoMap::Tick TempoMap::endTick() const noexcept
{
    Tick tick;
    tick.index = numTicks;
    tick.position = { getNumSections(), 0, 0 };
    tick.barInSong = numBars;
    tick.isEnd = true;
    tick.exactSample = length;
    tick.sample = soundingSample (length);

    if (! sections.empty())
        tick.bpm = tempoInSection (sections.back(), sections.back().numBeats());

    return tick;
}

TempoMap::Tick TempoMap::tickAt (juce::int64 tickIndex) const noexcept
{
    if (tickIndex >= numTicks)
        return endTick();

    tickIndex = juce::jmax ((juce::int64) 0, tickIndex);
    return makeTick (tickIndex, positionOfTick (tickIndex));
}

// Advances tick, bar and section with carries, so stepping costs no search. Any invalid or end
// tick stays at the end.
TempoMap::Tick TempoMap::nextTick (const Tick& tick) const noexcept
{
    if (tick.isEnd || tick.position.section < 0 || tick.position.section >= getNumSections())
        return endTick();

    auto position = tick.position;
    const auto& section = sections[(size_t) position.section];

    if (++position.tick >= section.ticksPerBar)
    {
        position.tick = 0;

        if (++position.bar >= section.bars)
        {
            position.bar = 0;

            if (++position.section >= getNumSections())
                return endTick();
        }
    }

    return makeTick (tick.index + 1, position);
}

TempoMap::Tick TempoMap::firstTickOfBar (int barInSong) const noexcept
{
    if (barInSong >= numBars)
        return endTick();

    barInSong = juce::jmax (0, barInSong);

    const auto after = std::upper_bound (sections.begin(), sections.end(), barInSong,
                                         [] (int bar, const Section& s) { return bar < s.firstBar; });
    const auto sectionIndex = (int) (after - sections.begin()) - 1;
    const auto& section = sections[(size_t) sectionIndex];
    const auto bar = barInSong - section.firstBar;

    return makeTick (section.firstTick + (juce::int64) bar * section.ticksPerBar, { sectionIndex, bar, 0 });
}

//==============================================================================
int TempoMap::sectionAt (double exactSample) const noexcept
{
    const auto after = std::upper_bound (sections.begin(), sections.end(), exactSample,
                                         [] (double time, const Section& s) { return time < s.start; });
    return juce::jlimit (0, juce::jmax (0, getNumSections() - 1), (int) (after - sections.begin()) - 1);
}

double TempoMap::beatAt (double exactSample) const noexcept
{
    if (sections.empty())
        return 0.0;

    const auto& section = sections[(size_t) sectionAt (exactSample)];
    return beatInSection (section, exactSample - section.start);
}

double TempoMap::tempoAt (double exactSample) const noexcept
{
    if (sections.empty())
        return 120.0;

    const auto& section = sections[(size_t) sectionAt (exactSample)];
    return tempoInSection (section, beatInSection (section, exactSample - section.start));
}

// A NaN time fails the comparison with length and returns the end tick.
TempoMap::Tick TempoMap::firstTickAtOrAfter (double exactSample) const noexcept
{
    if (sections.empty() || ! (exactSample < length))
        return endTick();

    if (exactSample <= 0.0)
        return tickAt (0);

    // The inverse of the tempo function finds the tick to within floating-point
    // error; the exact times of its neighbours settle it.
    const auto sectionIndex = sectionAt (exactSample);
    const auto& section = sections[(size_t) sectionIndex];
    const auto beat = beatInSection (section, exactSample - section.start);
    // A time in a bar's final, shorter tick can round up to ticksPerBar, which is the next bar's
    // first tick. The cap only keeps the estimate from skipping further.
    const auto bar = juce::jmin (section.bars - 1, (int) (beat / section.beatsPerBar));
    const auto beatInBar = beat - (double) (bar * section.beatsPerBar);
    const auto tick = (juce::int64) std::ceil (beatInBar * section.subdivisionNoteValue / section.beatValue);

    auto index = juce::jlimit ((juce::int64) 0, numTicks, section.firstTick + (juce::int64) bar * section.ticksPerBar
                                                               + juce::jmin (tick, (juce::int64) section.ticksPerBar));

    // These two loops leave the smallest index whose exact time is at or after the requested time.
    // They usually move at most a step, because the estimate is already close.
    while (index > 0 && exactSampleOf (index - 1) >= exactSample)
        --index;

    while (index < numTicks && exactSampleOf (index) < exactSample)
        ++index;

    return tickAt (index);
}

// The tolerance lets a time that rounding left just below a whole sample sound on that sample
// instead of the one before.
juce::int64 TempoMap::soundingSample (double exactSample) noexcept
{
    return (juce::int64) std::floor (exactSample + wholeSampleTolerance);
}
