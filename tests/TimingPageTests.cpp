#include "engine/MetronomeProcessor.h"
#include "engine/TimingRun.h"
#include "lookandfeel/OrlavaneLightLookAndFeel.h"
#include "panel/TimingPage.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    /** Plays the engine as a device would, for the given seconds, with a player at the input:
        a drum note on every beat, early on beat 3, through the silent bars at 124 BPM. */
    void play (MetronomeProcessor& engine, TimingRun& run, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (5);
        std::vector<float> input ((size_t) (seconds * rate) + blockSize, 0.0f);

        for (auto& x : input)
            x = 0.0003f * (random.nextFloat() * 2.0f - 1.0f);

        // 120 BPM in 4/4, three bars played and one silent.
        for (int beat = 0; beat * 24000 < (int) input.size() - 4000; ++beat)
        {
            const auto bar = beat / 4 + 1;
            const auto silent = (bar - 1) % 4 == 3;
            auto offsetMs = (beat % 4 == 2 ? -14.0 : 3.0) + std::sin (beat * 2.3) * 6.0;

            if (silent)
                offsetMs = (beat % 4 + 1) * (60000.0 / 124.0 - 500.0);

            const auto at = (int) std::lround (beat * 24000 + offsetMs * rate / 1000.0);
            for (int i = 0; i < 3000 && at + i < (int) input.size(); ++i)
                if (at + i >= 0)
                    input[(size_t) (at + i)] += 0.5f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-i / 700.0f);
        }

        for (size_t position = 0; position + blockSize <= input.size(); position += blockSize)
        {
            buffer.copyFrom (0, 0, input.data() + position, blockSize);
            buffer.clear (1, 0, blockSize);
            engine.processBlock (buffer, midi);
            run.update();
        }
    }
}

TEST (TimingPage, ShowsTheRunAsItPlays)
{
    // In the program's look, as the window installs it, for the picture the README shows.
    OrlavaneLightLookAndFeel look { 15.0f, 18.0f };
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    juce::Typeface::clearTypefaceCache();

    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (rate, blockSize);

    PracticeSettings practice;
    practice.gap = PracticeSettings::Gap::fixedBars;
    practice.playBars = 3;
    practice.muteBars = 1;
    engine.setPracticeSettings (practice);

    TimingRun run (engine);
    TimingPage page (engine, run);
    page.setBounds (0, 0, 432, 680);

    // The switch is the engine's TIMING.
    EXPECT_FALSE (engine.isTimingOn());
    page.getTimingButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (engine.isTimingOn());

    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);
    play (engine, run, 34.0);
    engine.setParameter (MetronomeProcessor::startParameter, 0.0f);
    page.refresh();

    const auto figures = run.getAnalysis().getFigures();
    EXPECT_GE (figures.notes, 64);
    EXPECT_EQ (figures.extraNotes, 0);
    ASSERT_GE (figures.gaps.size(), 3u);
    EXPECT_NEAR (*figures.gaps[0].playerBpm, 124.0, 0.3);
    ASSERT_GE (figures.beats.size(), 3u);
    EXPECT_NEAR (figures.beats[2].meanMs, (3.0 * -14.0 + 3.0 * (60000.0 / 124.0 - 500.0)) / 4.0, 3.0);   // the silent bars count too

    EXPECT_TRUE (page.getFiguresLabel().getText().contains ("notes " + juce::String (figures.notes))) << page.getFiguresLabel().getText();
    EXPECT_TRUE (page.getFiguresLabel().getText().contains ("beat 3:")) << page.getFiguresLabel().getText();

    // Every beat's colour is in the plot, drawn in the page's own look.
    const auto image = page.createComponentSnapshot (page.getLocalBounds());
    std::array<int, 4> dotsOfBeat {};

    for (int y = 60; y < 300; ++y)
        for (int x = 10; x < 416; ++x)
            for (int beat = 1; beat <= 4; ++beat)
                dotsOfBeat[(size_t) beat - 1] += image.getPixelAt (x, y) == TimingPage::colourOfBeat (beat) ? 1 : 0;

    for (int beat = 0; beat < 4; ++beat)
        EXPECT_GT (dotsOfBeat[(size_t) beat], 20) << "beat " << beat + 1;

    if (const auto shot = juce::SystemStats::getEnvironmentVariable ("TOCKSLEY_TIMING_SHOT", {}); shot.isNotEmpty())
    {
        juce::File file (shot);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // TIMING off: nothing more is taken in.
    page.getTimingButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (engine.isTimingOn());

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
