#include "TimingAnalysis.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    // The click's own sound comes back at the same distance after each click and at
    // the same level; quieter than the player's notes, such repeats are the click.
    // Exact repeats, to a few samples, are the click whatever else is heard, unless
    // they are as loud as the notes.
    constexpr double sameDistanceMs = 1.5;
    constexpr juce::int64 exactlySameSamples = 4;
    constexpr float sameLevelDb = 3.0f;
    constexpr float quieterThanNotesDb = 6.0f;
    constexpr float exactRepeatQuieterDb = 4.0f;

    // Where the click's own sound arrives once the round trip is taken off: on its
    // tick, or a little after it (the way from the speaker to the microphone); what is
    // left of it once cancelled can rise a few milliseconds early.
    constexpr double clickPlaceFromMs = -3.5, clickPlaceToMs = 4.0;
    constexpr float clickQuieterThanNotesDb = 5.0f;

    // And for a few milliseconds more the room's first echoes of it, quieter still.
    constexpr double echoesToMs = 10.0;
    constexpr float echoQuieterThanNotesDb = 10.0f;

    // A place in the beat the player plays on fewer than this share of its ticks, where an
    // onset exactly at the click's place is the click unless clearly louder than the notes.
    constexpr double seldomPlayedShare = 0.2;
    constexpr float clearlyLouderThanNotesDb = 6.0f;

    // Far under the notes, anywhere: what is left of the click's sound in the room, or the
    // room's own, which the detector took before it knew how loud the notes are.
    constexpr float quieterThanPlayedDb = 18.0f;

    // Of two onsets on one tick the later is the note only when this much louder.
    constexpr float laterLouderDb = 6.0f;

    struct Mean
    {
        void add (double x) noexcept    { ++count; sum += x; sumSquares += x * x; }
        double mean() const noexcept    { return count > 0 ? sum / count : 0.0; }
        double spread() const noexcept  { return count > 0 ? std::sqrt (juce::jmax (0.0, sumSquares / count - mean() * mean())) : 0.0; }

        int count = 0;
        double sum = 0.0, sumSquares = 0.0;
    };

    std::vector<TimingFigures::Position> positionsOf (const std::map<int, Mean>& means)
    {
        std::vector<TimingFigures::Position> positions;

        for (const auto& [index, mean] : means)
            positions.push_back ({ index, mean.count, mean.mean() });

        return positions;
    }
}

juce::String TimingFigures::describeRecent() const
{
    if (recentNotes == 0)
        return {};

    const auto ms = juce::String (juce::roundToInt (std::abs (recentMeanMs))) + " ms";

    if (recentMeanMs < -steadyWithinMs)
        return TRANS ("rushing") + ", " + ms + " " + TRANS ("early");

    if (recentMeanMs > steadyWithinMs)
        return TRANS ("dragging") + ", " + ms + " " + TRANS ("late");

    return TRANS ("steady");
}

//==============================================================================
void TimingAnalysis::start (double rate, double roundTripSamples)
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    roundTrip = std::isfinite (roundTripSamples) ? roundTripSamples : 0.0;
    ticks.clear();
    noteOfTick.clear();
    onsets.clear();
    firstPending = 0;
}

void TimingAnalysis::addTick (const GridTick& tick)
{
    ticks.push_back (tick);
    noteOfTick.push_back (-1);
    matchPending (false);
}

void TimingAnalysis::addOnset (const HeardOnset& heard)
{
    Onset onset;
    onset.heard = heard;
    onsets.push_back (onset);

    if (heard.laterRise > heard.sample)
    {
        Onset later;
        later.heard.sample = heard.laterRise;
        later.heard.levelDb = heard.laterRiseLevelDb;
        later.leader = onsets.size() - 1;
        onsets.push_back (later);
    }

    matchPending (false);
}

void TimingAnalysis::finish()
{
    matchPending (true);
}

void TimingAnalysis::matchPending (bool final)
{
    for (; firstPending < onsets.size(); ++firstPending)
    {
        if (! decide (onsets[firstPending], final))
            break;

        // A later rise takes no tick of its own: it only ever stands for its leader.
        if (onsets[firstPending].status == Status::matched && ! onsets[firstPending].leader)
            assign (firstPending, onsets[firstPending].tick);

        markRepeats (firstPending);
    }
}

bool TimingAnalysis::decide (Onset& onset, bool final)
{
    if (ticks.empty())
    {
        if (final)
            onset.status = Status::outside;

        return final;
    }

    const auto time = corrected (onset);
    const auto after = (size_t) (std::upper_bound (ticks.begin(), ticks.end(), time,
                                                   [] (double t, const GridTick& tick) { return t < (double) tick.sample; })
                                 - ticks.begin());

    if (after == 0)
    {
        // Before the run's first tick: a note played with it, or none of the run's.
        const auto& first = ticks.front();
        const auto distance = (double) first.sample - time;
        onset.status = distance <= first.spacing / 3.0 ? Status::matched : Status::outside;
        onset.tick = 0;
        return true;
    }

    const auto& before = ticks[after - 1];

    if (after == ticks.size())
    {
        // After the last tick planned: decided once no later tick could be nearer.
        const auto distance = time - (double) before.sample;

        if (distance > before.spacing / 2.0 && ! final)
            return false;

        onset.status = distance <= before.spacing / 3.0 ? Status::matched : (final ? Status::outside : Status::extra);
        onset.tick = after - 1;
        return true;
    }

    const auto& next = ticks[after];
    const auto spacing = (double) (next.sample - before.sample);
    const auto nearerIsNext = (double) next.sample - time < time - (double) before.sample;
    const auto tick = nearerIsNext ? after : after - 1;
    const auto distance = std::abs (time - (double) ticks[tick].sample);

    onset.status = distance <= spacing / 3.0 ? Status::matched : Status::extra;
    onset.tick = tick;
    return true;
}

void TimingAnalysis::assign (size_t onsetIndex, size_t tickIndex)
{
    auto& holder = noteOfTick[tickIndex];

    if (holder >= 0)
    {
        // Two onsets on one tick: the later is the earlier one's sound going on (a hi-hat's
        // sizzle, a snare's rattle) or a second stroke, an extra note, unless it is clearly
        // the louder (a note just after what is left of the click's own sound).
        auto& other = onsets[(size_t) holder];
        auto& onset = onsets[onsetIndex];
        auto& earlier = onset.heard.sample < other.heard.sample ? onset : other;
        auto& later = onset.heard.sample < other.heard.sample ? other : onset;
        auto& extra = later.heard.levelDb > earlier.heard.levelDb + laterLouderDb ? earlier : later;
        extra.status = Status::extra;

        if (&extra == &onset)
            return;
    }

    holder = (int) onsetIndex;
}

std::optional<juce::int64> TimingAnalysis::distanceAfterClick (const Onset& onset) const
{
    // The last sounding tick at or before the onset, once the round trip is taken off.
    auto after = (size_t) (std::upper_bound (ticks.begin(), ticks.end(), corrected (onset),
                                             [] (double t, const GridTick& tick) { return t < (double) tick.sample; })
                           - ticks.begin());

    for (size_t looked = 0; after-- > 0 && looked < 64; ++looked)
        if (ticks[after].sounds)
            return onset.heard.sample - ticks[after].sample;

    return {};
}

void TimingAnalysis::markRepeats (size_t onsetIndex)
{
    auto& onset = onsets[onsetIndex];

    if (onset.status != Status::matched && onset.status != Status::extra)
        return;

    onset.distanceAfterClick = distanceAfterClick (onset);

    if (! onset.distanceAfterClick)
        return;

    const auto tolerance = sameDistanceMs * sampleRate / 1000.0;

    // The click's sound is heard at once or never: the last few dozen onsets are enough to look at.
    for (size_t i = onsetIndex, looked = 0; i-- > 0 && looked < 64; ++looked)
    {
        auto& other = onsets[i];

        if (! other.distanceAfterClick || std::abs (other.heard.levelDb - onset.heard.levelDb) > sameLevelDb)
            continue;

        const auto apart = std::abs (*other.distanceAfterClick - *onset.distanceAfterClick);

        if ((double) apart <= tolerance)
        {
            other.repeats = true;
            onset.repeats = true;
        }

        if (apart <= exactlySameSamples)
        {
            other.repeatsExactly = true;
            onset.repeatsExactly = true;
        }
    }
}

std::vector<bool> TimingAnalysis::findClickSound() const
{
    // The click's own sound is quieter than the player's notes by 6 dB or more: an onset
    // at its place on a sounding tick, or coming back again and again at one distance
    // after the clicks, that much quieter than the notes, is the click. Repeats exact to
    // a few samples, which no player makes, are the click when nothing else is heard. An
    // onset 18 dB or more under the notes is none of the player's either.
    std::vector<float> all, inexact;

    for (const auto& onset : onsets)
    {
        if (onset.status != Status::matched || onset.leader)
            continue;

        all.push_back (onset.heard.levelDb);

        if (! onset.repeatsExactly)
            inexact.push_back (onset.heard.levelDb);
    }

    const auto median = [] (std::vector<float>& levels) -> std::optional<float>
    {
        if (levels.empty())
            return {};

        std::nth_element (levels.begin(), levels.begin() + (std::ptrdiff_t) levels.size() / 2, levels.end());
        return levels[levels.size() / 2];
    };

    const auto typical = median (all);
    const auto typicalPlayed = median (inexact);
    // Where the click's sound is heard more often than the notes, it pulls the median of
    // every onset down to its own level; without its exact repeats, the median is the notes'
    // (unless the player repeats exactly too, as only a machine does): the louder of the two.
    const auto notesLevel = typicalPlayed && typical ? std::make_optional (juce::jmax (*typical, *typicalPlayed)) : typical;
    std::vector<bool> isClick (onsets.size(), false);

    // A player who seldom plays a place in the beat (its subdivisions, playing the beats)
    // did not play the onset that lies exactly where the click's sound arrives there, however
    // loud it sounds beside the notes (a kick's notes lose their weight to the high-pass).
    std::map<int, int> ticksAt, playedAt;

    for (const auto& tick : ticks)
        ++ticksAt[tick.tickInBeat];

    for (const auto& onset : onsets)
        if (onset.status == Status::matched && ! onset.leader && ! atClickPlace (onset))
            ++playedAt[ticks[onset.tick].tickInBeat];

    const auto seldomPlayed = [&] (int place) { return playedAt[place] < seldomPlayedShare * ticksAt[place]; };

    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const auto& onset = onsets[i];
        const auto level = onset.heard.levelDb;

        if (onset.status != Status::matched && onset.status != Status::extra)
            continue;

        if (notesLevel && level < *notesLevel - quieterThanPlayedDb)
            isClick[i] = true;
        else if (onset.repeatsExactly && (! typicalPlayed || level <= *typicalPlayed - exactRepeatQuieterDb))
            isClick[i] = true;
        else if (onset.repeats && notesLevel && level <= *notesLevel - quieterThanNotesDb)
            isClick[i] = true;
        else if (onset.status == Status::matched && ticks[onset.tick].sounds && notesLevel && atClickPlace (onset))
            isClick[i] = level <= *notesLevel - clickQuieterThanNotesDb
                         || (seldomPlayed (ticks[onset.tick].tickInBeat) && level <= *notesLevel + clearlyLouderThanNotesDb);
        else if (onset.status == Status::matched && ticks[onset.tick].sounds && notesLevel && amongEchoes (onset))
            isClick[i] = level <= *notesLevel - echoQuieterThanNotesDb;
    }

    keepLaterRises (isClick, notesLevel);
    return isClick;
}

void TimingAnalysis::keepLaterRises (std::vector<bool>& isClick, std::optional<float> notesLevel) const
{
    // A rise heard just after the click's own sound is the note played with it, if it is no
    // click itself, sounds like the notes (not 6 dB under them, as the click's own sound
    // going on does) and its tick has no other note. After anything else, and where it
    // stands for nothing, it is the sound before it going on: neither a note nor an extra one.
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const auto& onset = onsets[i];

        if (! onset.leader)
            continue;

        const auto& leader = onsets[*onset.leader];
        const bool standsForLeader = leader.status == Status::matched && isClick[*onset.leader]
                                     && onset.status == Status::matched && ! isClick[i]
                                     && notesLevel && onset.heard.levelDb > *notesLevel - quieterThanNotesDb
                                     && (onset.tick == leader.tick || noteOfTick[onset.tick] < 0);
        isClick[i] = ! standsForLeader;
    }
}

bool TimingAnalysis::atClickPlace (const Onset& onset) const noexcept
{
    const auto offset = offsetMs (onset);
    return offset >= clickPlaceFromMs && offset <= clickPlaceToMs;
}

bool TimingAnalysis::amongEchoes (const Onset& onset) const noexcept
{
    const auto offset = offsetMs (onset);
    return offset > clickPlaceToMs && offset <= echoesToMs;
}

double TimingAnalysis::offsetMs (const Onset& onset) const noexcept
{
    return (corrected (onset) - (double) ticks[onset.tick].sample) * 1000.0 / sampleRate;
}

std::vector<TimingAnalysis::Note> TimingAnalysis::getNotes() const
{
    return notesBesides (findClickSound());
}

std::vector<TimingAnalysis::Note> TimingAnalysis::notesBesides (const std::vector<bool>& isClick) const
{
    std::vector<Note> notes;

    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const auto& onset = onsets[i];

        if (onset.status == Status::matched && ! isClick[i])
            notes.push_back ({ onset.heard.sample, onset.tick, offsetMs (onset), onset.heard.levelDb });
    }

    return notes;
}

TimingFigures TimingAnalysis::getFigures() const
{
    TimingFigures figures;
    const auto isClick = findClickSound();
    const auto notes = notesBesides (isClick);

    for (size_t i = 0; i < onsets.size(); ++i)
        figures.extraNotes += onsets[i].status == Status::extra && ! isClick[i] ? 1 : 0;

    Mean all, recent;
    std::map<int, Mean> byBeat, byTickInBeat;
    const auto lastBar = ticks.empty() ? 0 : ticks.back().bar;

    for (const auto& note : notes)
    {
        const auto& tick = ticks[note.tick];
        all.add (note.offsetMs);

        if (tick.bar >= 1)
        {
            byBeat[tick.beat].add (note.offsetMs);
            byTickInBeat[tick.tickInBeat].add (note.offsetMs);
        }

        if (tick.bar > lastBar - TimingFigures::recentBars)
            recent.add (note.offsetMs);
    }

    figures.notes = all.count;
    figures.meanMs = all.mean();
    figures.spreadMs = all.spread();
    figures.beats = positionsOf (byBeat);
    figures.ticksInBeat = positionsOf (byTickInBeat);
    figures.recentNotes = recent.count;
    figures.recentMeanMs = recent.mean();

    // The stretches of silent bars, each with the ticks it spans.
    std::vector<int> noteAt (ticks.size(), -1);
    for (size_t n = 0; n < notes.size(); ++n)
        noteAt[notes[n].tick] = (int) n;

    size_t i = 0;

    while (i < ticks.size())
    {
        // A bar is silent when none of its ticks sounds: known once the next bar has begun,
        // or not silent as soon as one of its ticks sounds.
        const auto barOf = [&] (size_t from, bool& silent, size_t& end)
        {
            silent = ticks[from].bar >= 1;
            end = from;
            for (; end < ticks.size() && ticks[end].bar == ticks[from].bar; ++end)
                silent = silent && ! ticks[end].sounds;
            return end < ticks.size() || ! silent;
        };

        bool silent = false;
        size_t end = 0;

        if (! barOf (i, silent, end))
            break;

        if (! silent)
        {
            i = end;
            continue;
        }

        const auto first = i;
        auto last = end;   // one past the stretch's last tick
        auto complete = true;

        for (;;)
        {
            bool nextSilent = false;
            size_t nextEnd = 0;

            complete = barOf (last, nextSilent, nextEnd);

            if (! complete || ! nextSilent)
                break;

            last = nextEnd;
        }

        // The click is not back yet: the stretch is not over.
        if (! complete)
            break;

        TimingFigures::Gap gap;
        gap.firstBar = ticks[first].bar;
        gap.lastBar = ticks[last - 1].bar;
        gap.clickBpm = ticks[first].bpm;

        // The player's tempo: samples per tick from a straight line through the notes.
        Mean x, y;
        double sxy = 0.0, sxx = 0.0;
        std::vector<std::pair<double, double>> points;

        for (auto t = first; t < last; ++t)
            if (noteAt[t] >= 0)
                points.emplace_back ((double) t, (double) notes[(size_t) noteAt[t]].heardSample);

        for (const auto& [px, py] : points)
        {
            x.add (px);
            y.add (py);
        }

        for (const auto& [px, py] : points)
        {
            sxy += (px - x.mean()) * (py - y.mean());
            sxx += (px - x.mean()) * (px - x.mean());
        }

        if (points.size() >= 2 && sxx > 0.0 && sxy > 0.0)
        {
            const auto clickSpacing = (double) (ticks[last - 1].sample - ticks[first].sample) / (double) juce::jmax ((size_t) 1, last - 1 - first);
            const auto playerSpacing = sxy / sxx;
            gap.playerBpm = last - 1 > first ? (double) gap.clickBpm * clickSpacing / playerSpacing
                                             : (double) gap.clickBpm * ticks[first].spacing / playerSpacing;
        }

        // The first note once the click is back, in the bar that follows the stretch.
        for (auto t = last; t < ticks.size() && ticks[t].bar == ticks[last].bar; ++t)
        {
            if (noteAt[t] >= 0)
            {
                gap.returnMs = notes[(size_t) noteAt[t]].offsetMs;
                break;
            }
        }

        figures.gaps.push_back (gap);
        i = last;
    }

    return figures;
}
