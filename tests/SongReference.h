#pragma once

#include "engine/Song.h"

#include <algorithm>
#include <cmath>
#include <vector>

/**
    The ticks of a song written the plain way, in long double, to check the
    engine against. Beat b of a section of N beats falls, after the section's
    start, 60 b / T seconds at a constant tempo T;
    60 N / (T2 - T1) ln ((T1 + (T2 - T1) b / N) / T1) seconds in a ramp from T1
    to T2; the sum of 60 / T_i over the beats before it, plus its share of its
    own, with a tempo a beat. A section starts where the one before it ends.
    Each bar starts on a tick, and a tick follows every subdivision note value
    while inside the bar.
*/
struct SongReference
{
    struct Tick
    {
        int section, bar, tick;
        long double exactSample;
    };

    /** Seconds from a section's start to its beat b, with the starts of its beats (a tempo a beat) added up once. */
    struct SectionClock
    {
        SectionClock (const Song::Section& s, int beats) : section (s), numBeats (beats)
        {
            if (section.tempo.kind == Song::Tempo::Kind::perBeat)
                for (int i = 0; i < numBeats; ++i)
                    beatStarts.push_back (beatStarts.back() + 60.0L / section.tempo.perBeat[(size_t) i]);
        }

        long double secondsTo (long double b) const
        {
            const auto& tempo = section.tempo;

            if (tempo.kind == Song::Tempo::Kind::perBeat)
            {
                const auto beat = std::min ((int) b, numBeats - 1);
                return beatStarts[(size_t) beat] + (b - beat) * 60.0L / tempo.perBeat[(size_t) beat];
            }

            const long double t1 = tempo.first, t2 = tempo.kind == Song::Tempo::Kind::ramp ? tempo.last : tempo.first;
            const long double n = numBeats;

            if (t1 == t2)
                return 60.0L * b / t1;

            return 60.0L * n / (t2 - t1) * std::log ((t1 + (t2 - t1) * b / n) / t1);
        }

        const Song::Section& section;
        int numBeats;
        std::vector<long double> beatStarts { 0.0L };
    };

    static std::vector<Tick> ticks (const Song& song, const Song::Defaults& defaults, double sampleRate)
    {
        std::vector<Tick> result;
        long double start = 0;

        for (int s = 0; s < (int) song.sections.size(); ++s)
        {
            const auto& section = song.sections[(size_t) s];
            const auto meter = section.meter.value_or (defaults.meter);
            const int subdivision = MetronomeSettings::subdivisionNoteValues[section.subdivisionIndex.value_or (defaults.subdivisionIndex)];
            const SectionClock clock (section, section.bars * meter.beatsPerBar);

            for (int bar = 0; bar < section.bars; ++bar)
                for (int tick = 0; tick * meter.beatValue < meter.beatsPerBar * subdivision; ++tick)
                {
                    const long double beat = bar * meter.beatsPerBar + (long double) tick * meter.beatValue / subdivision;
                    result.push_back ({ s, bar, tick, start + clock.secondsTo (beat) * sampleRate });
                }

            start += clock.secondsTo (clock.numBeats) * sampleRate;
        }

        result.push_back ({ (int) song.sections.size(), 0, 0, start });   // the song's end
        return result;
    }

    /** The song's length in samples. */
    static long double length (const Song& song, const Song::Defaults& defaults, double sampleRate)
    {
        long double total = 0;

        for (const auto& section : song.sections)
        {
            const SectionClock clock (section, section.bars * section.meter.value_or (defaults.meter).beatsPerBar);
            total += clock.secondsTo (clock.numBeats) * sampleRate;
        }

        return total;
    }
};
