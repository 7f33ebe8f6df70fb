/*
 * Turns practice-log entries into a chart of local calendar days. It first finds the local
 * midnight that bounds each of the last `days` days. Each entry is then placed in the day its
 * start falls in, and its seconds are added to that day's minutes. An entry with timing and at
 * least one note also becomes a Run, and the runs are sorted by day plus time of day.
 */
#include "PracticeHistory.h"

#include <numeric>

namespace
{
    juce::Time midnightOf (juce::Time time)
    {
        // The final true asks for local time, so this is the local calendar day's midnight.
        return juce::Time (time.getYear(), time.getMonth(), time.getDayOfMonth(), 0, 0, 0, 0, true);
    }
}

PracticeHistory PracticeHistory::of (const std::vector<PracticeLog::Entry>& entries, juce::Time now, int days)
{
    PracticeHistory history;
    days = juce::jmax (1, days);
    history.minutes.assign ((size_t) days, 0.0);

    // Midnights one by one: a day is not always 24 hours long where clocks change.
    std::vector<juce::Time> midnights ((size_t) days + 1);
    midnights[(size_t) days - 1] = midnightOf (now);

    // Twelve hours before a midnight is always inside the day before, even on a 23- or 25-hour
    // day, so rounding it down gives that day's midnight.
    for (auto d = days - 1; d > 0; --d)
        midnights[(size_t) d - 1] = midnightOf (midnights[(size_t) d] - juce::RelativeTime::hours (12));

    // Thirty-six hours after today's midnight always lands in tomorrow, so this is the end of
    // today.
    midnights[(size_t) days] = midnightOf (midnights[(size_t) days - 1] + juce::RelativeTime::hours (36));
    history.firstDay = midnights.front();

    for (const auto& entry : entries)
    {
        if (entry.start < midnights.front() || entry.start >= midnights.back())
            continue;

        auto day = 0;
        // This stops before running off the end because the entry started before the last
        // midnight.
        while (entry.start >= midnights[(size_t) day + 1])
            ++day;

        history.minutes[(size_t) day] += entry.seconds / 60.0;

        if (entry.timing && entry.timing->notes > 0)
        {
            const auto dayLength = (double) (midnights[(size_t) day + 1] - midnights[(size_t) day]).inMilliseconds();
            const auto into = (double) (entry.start - midnights[(size_t) day]).inMilliseconds();
            // For example, 18:00 on a 24-hour day gives 0.75.
            history.runs.push_back ({ day, juce::jlimit (0.0, 1.0, into / dayLength), entry.timing->meanMs, entry.timing->spreadMs,
                                      entry.timing->notes });
        }
    }

    // The sort is stable, so runs with the same key keep the log's order.
    std::stable_sort (history.runs.begin(), history.runs.end(),
                      [] (const Run& a, const Run& b) { return a.day + a.timeOfDay < b.day + b.timeOfDay; });
    return history;
}

double PracticeHistory::totalMinutes() const noexcept
{
    return std::accumulate (minutes.begin(), minutes.end(), 0.0);
}
