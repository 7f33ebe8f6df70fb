#pragma once

#include "PracticeLog.h"

#include <vector>

/**
    The last days of the practice log as the Timing page charts them: the
    minutes practised on each day, and the mean and spread of each run that
    had TIMING on. Days are the computer's local calendar days, the newest last.
*/
struct PracticeHistory
{
    struct Run
    {
        int day = 0;                // index into minutes
        double timeOfDay = 0.0;     // 0 at midnight, 1 at the next
        double meanMs = 0.0, spreadMs = 0.0;
        int notes = 0;
    };

    std::vector<double> minutes;    // one a day, the oldest first, today last
    std::vector<Run> runs;          // with TIMING, in time order
    juce::Time firstDay;            // the oldest day's midnight

    /** The given log's last `days` days up to and including the day of `now`. */
    static PracticeHistory of (const std::vector<PracticeLog::Entry>&, juce::Time now, int days = 30);

    double totalMinutes() const noexcept;
};
