/*
 * Checks the tempo-map reader against the klick program. A map's text is parsed into a song, klick
 * renders the same text to a temporary WAV, and the clicks found there are paired in order with
 * the audible ticks of the song's TempoMap. Each pair must fall within one sample and agree on
 * accent. Its peak must also match its section's volume against a per-sound full scale measured
 * from the same render. Each test skips when klick is not found and prints how many clicks matched
 * exactly.
 */
#include "KlickRunner.h"
#include "RandomSong.h"
#include "engine/KlickTempoMap.h"
#include "engine/TempoMap.h"

#include <gtest/gtest.h>

// klick renders a tempo map; the same map read into a song must click on the
// same samples, with the same accents, silences and volumes.

namespace
{
    // Tallies cover only the compared pairs. Each pair adds one to clicks and one to exactly one
    // of sameSample or oneSampleApart, so those two sum to clicks.
    struct Agreement
    {
        int clicks = 0;
        int sameSample = 0;
        int oneSampleApart = 0;     // klick reads its tempi in single precision, Tocksley in double
    };

    /** Renders a map with klick and compares its every click with the map's ticks as a song plays them. */
    Agreement compareWithKlick (const juce::String& mapText, int sampleRate)
    {
        Agreement agreement;

        const auto import = KlickTempoMap::parse (mapText);
        EXPECT_TRUE (import.wasOk()) << import.result.getErrorMessage();

        const TempoMap map (import.song, {}, sampleRate);
        const juce::TemporaryFile wav (".wav");
        EXPECT_EQ (KlickRunner::render (mapText.toStdString(), wav.getFile(), sampleRate), 0);

        const auto clicks = KlickRunner::findClicks (wav.getFile());

        std::vector<TempoMap::Tick> heard;
        // Walks every tick from the start until isEnd and keeps only the ticks klick sounds. A
        // silent beat or a section at volume 0 is dropped, so an all-dots pattern or a zero-volume
        // section adds no ticks here and no clicks in the WAV.
        for (auto tick = map.tickAt (0); ! tick.isEnd; tick = map.nextTick (tick))
            if (tick.beatLevel != BeatLevel::silent && map.getSection (tick.position.section).volume > 0.0f)
                heard.push_back (tick);

        // A count mismatch is reported, but the loops below still pair clicks and ticks by index
        // up to the shorter list.
        EXPECT_EQ (clicks.size(), heard.size());

        // The loudness of each of klick's two sounds at full volume, from its loudest click.
        float fullScale[2] = { 0, 0 }, fullScaleVolume[2] = { 0, 0 };

        // Calibration: for each sound, the click in the loudest section sets peak divided by
        // volume. For example, an accent peaking at 0.8 in a volume-1 section gives 0.8, so an
        // accent in a 0.5 section is then expected near 0.4.
        for (size_t i = 0; i < std::min (clicks.size(), heard.size()); ++i)
        {
            const auto kind = clicks[i].accent ? 1 : 0;
            const auto volume = map.getSection (heard[i].position.section).volume;

            if (volume > fullScaleVolume[kind])
            {
                fullScaleVolume[kind] = volume;
                fullScale[kind] = clicks[i].peak / volume;
            }
        }

        for (size_t i = 0; i < std::min (clicks.size(), heard.size()); ++i)
        {
            const auto& click = clicks[i];
            const auto& tick = heard[i];
            const auto volume = map.getSection (tick.position.section).volume;
            const auto kind = click.accent ? 1 : 0;
            const auto where = "click " + std::to_string (i) + " (section " + std::to_string (tick.position.section + 1)
                               + ", bar " + std::to_string (tick.position.bar + 1) + ", beat " + std::to_string (tick.beatInBar + 1) + ")";

            // Both place a click on the last sample at or before its exact time.
            const auto apart = tick.sample - click.sample;
            EXPECT_LE (std::abs (apart), 1) << where << ": klick " << click.sample << ", Tocksley " << tick.sample
                                            << " (exact " << tick.exactSample << ")";

            agreement.sameSample += apart == 0 ? 1 : 0;
            agreement.oneSampleApart += apart != 0 ? 1 : 0;

            EXPECT_EQ (click.accent, tick.beatLevel == BeatLevel::accent) << where;

            // klick writes 16-bit samples: a step either way, in this click and in the one the scale came from.
            const auto step = 1.0f / 32768.0f;
            // The tolerance is one 16-bit step for this click plus one scaled step for the
            // calibrating click, plus a 1e-4 relative part. At volume 0.5 against full scale at
            // 1.0 that is 1.5 steps, about 4.6e-5, before the relative part.
            EXPECT_NEAR (click.peak, fullScale[kind] * volume, step * (1.0f + volume / fullScaleVolume[kind]) + 1.0e-4f * click.peak)
                << where << " at volume " << volume;

            ++agreement.clicks;
        }

        return agreement;
    }

    void report (const char* what, int sampleRate, const Agreement& a)
    {
        std::cout << "[ klick    ] " << what << " at " << sampleRate << " Hz: " << a.clicks << " clicks, " << a.sameSample
                  << " on the same sample, " << a.oneSampleApart << " one sample apart" << std::endl;
    }

    bool klickIsThere()
    {
        return KlickRunner::find().existsAsFile();
    }
}

TEST (KlickComparison, TheManualsExampleClicksAsKlickPlaysIt)
{
    if (! klickIsThere())
        GTEST_SKIP() << "klick is not installed";

    const juce::String manual =
        "intro:    8 120           # play 8 measures at 120 bpm (4/4)\n"
        "verse1:   12 120 X.x.     # 12 measures at 120 bpm, playing only the 1st and 3rd beat\n"
        "          4 120-140 X.x.  # gradually increase tempo to 140 bpm\n"
        "chorus1:  16 140\n"
        "bridge:   8 3/4 140 0.5   # change to 3/4 time, reduce volume\n"
        "          8 3/4 140       # normal volume again\n"
        "verse2:   12 120          # back to 4/4 (implied)\n"
        "chorus2:  16 140          # jump to 140 bpm\n"
        "outro:    6 140\n"
        "          2 140-80        # ritardando over the last 2 bars\n";

    for (const int rate : { 48000, 44100 })
    {
        const auto agreement = compareWithKlick (manual, rate);
        // Counts audible beats: 32 intro, 32 in verse1's sixteen X.x. bars, 64 chorus1, 48 in the
        // 3/4 bridge, 48 verse2, 64 chorus2 and 32 outro, making 320 at either rate.
        EXPECT_EQ (agreement.clicks, 320);
        report ("the manual's example", rate, agreement);
    }
}

TEST (KlickComparison, MetersRampsTempiEachBeatPatternsAndVolumes)
{
    if (! klickIsThere())
        GTEST_SKIP() << "klick is not installed";

    const juce::String map =
        "halves:  2 3/2 60\n"
        "         3 5/4 97 X.xx.\n"
        "odd:     2 7/8 150 X..x..x 0.5\n"
        "up:      4 6/8 60-140 X..x..\n"
        "down:    3 4/4 180-70 0.75\n"
        "each:    1 3/8 120,130,140\n"
        "         2 2/2 40,50,60,70 Xx\n"
        "         1 1/4 99\n"
        "         2 16/8 190 X.x.x.x.X.x.x.x. 0.3\n"
        "         5 9/8 100-101\n"
        "         2 12/8 77.25-190.5 Xx.xx.xx.xx. 0.9\n"
        "quiet:   1 4/4 120 XxXx 0\n"
        "hush:    2 4/4 133 ....\n"
        "last:    3 2/4 113-41.5 xX\n";

    const auto agreement = compareWithKlick (map, 48000);
    EXPECT_EQ (agreement.clicks, 132);
    // At 48 kHz this map must land on exactly klick's sample every time, not merely within one.
    EXPECT_EQ (agreement.oneSampleApart, 0);
    report ("meters, ramps, tempi a beat, patterns, volumes", 48000, agreement);
}

TEST (KlickComparison, RandomSongsWrittenForKlickClickAsTheSongDoes)
{
    if (! klickIsThere())
        GTEST_SKIP() << "klick is not installed";

    for (int seed = 1; seed <= 3; ++seed)
    {
        RandomSong::Options options;
        options.klickCompatible = true;
        options.numSections = 100;
        options.longBars = 12;
        auto song = RandomSong::song (seed, options);

        // klick reads a tempo in single precision: tempi on a sixteenth of a BPM read exactly, and volumes it can hear.
        for (auto& s : song.sections)
        {
            const auto onGrid = [&s] (double bpm)
            {
                // Rounds to a sixteenth of a quarter-note BPM in the meter's beats, then clamps to
                // 20–400. For example, an eighth-note beat gives a step of 0.125, so 97.3 becomes
                // 97.25.
                const auto quarterStep = s.meter->beatValue / 4.0 / 16.0;
                return juce::jlimit (20.0, 400.0, std::round (bpm / quarterStep) * quarterStep);
            };

            s.tempo.first = onGrid (s.tempo.first);
            s.tempo.last = onGrid (s.tempo.last);
            for (auto& bpm : s.tempo.perBeat)
                bpm = onGrid (bpm);

            // Silent sections stay at zero; any other volume is raised to at least 0.1.
            s.volume = s.volume == 0.0 ? 0.0 : juce::jmax (0.1, s.volume);
        }

        ASSERT_TRUE (song.validate().wasOk()) << song.validate().getErrorMessage();

        // The song goes through klick's text both ways: written here, then parsed back and
        // rendered by klick inside compareWithKlick.
        const auto agreement = compareWithKlick (KlickTempoMap::write (song, {}), 48000);
        EXPECT_GT (agreement.clicks, 500);
        report (("a random song of 100 sections, seed " + std::to_string (seed)).c_str(), 48000, agreement);
    }
}
