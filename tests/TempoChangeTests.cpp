/*
 * Renders the metronome engine in blocks, finds the clicks in the output with ClickMatching, and
 * measures the longest distance between two successive clicks across a tempo change.
 * gapAroundChange renders two beats of the old tempo plus a phase, runs the change it is given,
 * renders three seconds more and joins both renderings, so the gap that spans the change is
 * measured. The first test sweeps the phase through the beat and sets the bpm parameter directly.
 * The second makes each panel control change the tempo, with the engine reading a local
 * millisecond counter that the tap source advances. The third feeds synthetic 150 BPM percussion
 * with LISTEN on and calls the panel's timer by hand.
 */
#include "ClickMatching.h"
#include "panel/MetronomeComponent.h"
#include "PanelControls.h"

#include <gtest/gtest.h>

// A tempo change while the metronome runs never leaves a gap between heard
// clicks longer than the longer of the old and the new spacing, whichever
// control or source changes it and wherever in the beat it comes.

using namespace EngineTestHelpers;

namespace
{
    // With 480-sample blocks at 48 kHz each block is 10 ms, so five blocks make the 50 ms between
    // the timer calls of the last test.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    /** The longest gap between heard clicks of a rendering. */
    int64_t longestGap (const std::vector<float>& output)
    {
        // The matcher gets the rendering's own rate, so the positions it returns count samples of
        // this output.
        const ClickMatching::Samples classic (0, rate);
        const auto clicks = ClickMatching::positions (ClickMatching::find (output, classic));
        int64_t longest = 0;

        // Each click is compared with the one before it; with fewer than two clicks the loop does
        // not run and 0 is returned.
        for (size_t k = 1; k < clicks.size(); ++k)
            longest = std::max (longest, clicks[k] - clicks[k - 1]);

        return longest;
    }

    // Samples per beat, e.g. 90 BPM gives 48000 · 60 / 90 = 32000 and 200 BPM gives 14400.
    double spacingOf (float bpm)    { return rate * 60.0 / bpm; }

    /** Runs the engine for a while, changes the tempo after `phase` samples of a beat, runs on. */
    template <typename ChangeTempo>
    int64_t gapAroundChange (MetronomeProcessor& engine, float from, int phase, ChangeTempo&& change)
    {
        // Two old beats plus phase samples, so the change comes about phase samples into the third
        // beat of the rendering.
        auto output = render (engine, (int) (2 * spacingOf (from)) + phase, blockSize);
        change();
        // 144000 samples are exactly one beat at 20 BPM, the slowest new tempo in the table.
        const auto after = render (engine, (int) rate * 3, blockSize);
        output.insert (output.end(), after.begin(), after.end());
        return longestGap (output);
    }
}

TEST (TempoChange, NoGapLongerThanTheLongerSpacingAtAnyPointOfTheBeat)
{
    const std::pair<float, float> changes[] = { { 90, 200 }, { 120, 150 }, { 200, 90 }, { 60, 400 }, { 400, 20 }, { 30, 31 } };

    for (const auto& [from, to] : changes)
    {
        // e.g. 90 to 200: max (32000, 14400) = 32000 samples; ceil keeps fractional spacings from
        // failing by a sample.
        const auto bound = (int64_t) std::ceil (std::max (spacingOf (from), spacingOf (to)));

        // The step is a 37th of the old beat; at 90 BPM that is 32000 / 37 = 864 samples, giving
        // 38 phases from 0 to 31968.
        for (int phase = 0; phase < (int) spacingOf (from); phase += (int) spacingOf (from) / 37)
        {
            // A new engine for each phase, so no state is carried over from the previous run.
            auto engine = makeRunningEngine (rate, blockSize, from);
            const auto newTempo = to;
            const auto gap = gapAroundChange (*engine, from, phase, [&] { engine->setParameter (MetronomeProcessor::bpmParameter, newTempo); });
            ASSERT_LE (gap, bound) << from << " to " << to << " BPM, " << phase << " samples into the beat";
        }
    }
}

TEST (TempoChange, EverySourceOfTempoKeepsTheClicksGoing)
{
    // From 90 to 200 BPM, through each control of the panel.
    struct Source
    {
        const char* name;
        // The clock is passed by reference so a source can move time forward between its actions.
        std::function<void (MetronomeComponent&, MetronomeProcessor&, juce::uint32& now)> change;
    };

    // Returns a pointer so that each source can dynamic_cast it to the control type it needs.
    const auto child = [] (MetronomeComponent& panel, const char* id) { return &PanelControls::find (panel, id); };
    const Source sources[] = {
        { "typed", [&] (MetronomeComponent& panel, MetronomeProcessor&, juce::uint32&)
          { dynamic_cast<juce::Label*> (child (panel, "bpmLabel"))->setText ("200", juce::sendNotificationSync); } },
        { "slider", [&] (MetronomeComponent& panel, MetronomeProcessor&, juce::uint32&)
          { dynamic_cast<juce::Slider*> (child (panel, "bpmSlider"))->setValue (200.0, juce::sendNotificationSync); } },
        { "tap", [&] (MetronomeComponent& panel, MetronomeProcessor&, juce::uint32& now)
          {
              auto* tap = dynamic_cast<juce::Button*> (child (panel, "tapButton"));
              PanelControls::click (*tap);
              // Two taps 300 ms apart on the engine's clock: 60000 / 300 = 200 BPM.
              now += 300;
              PanelControls::click (*tap);
          } },
        { "preset", [&] (MetronomeComponent& panel, MetronomeProcessor& engine, juce::uint32&)
          {
              engine.setParameter (MetronomeProcessor::bpmParameter, 200.0f);
              // The preset is stored while the engine is at 200; the tempo is then set back to 90,
              // so selecting program 0 is what changes the tempo.
              engine.addPreset ("fast");
              engine.setParameter (MetronomeProcessor::bpmParameter, 90.0f);
              engine.setCurrentProgram (0);
              panel.updateControlsFromProcessor();
          } },
        { "LISTEN", [&] (MetronomeComponent& panel, MetronomeProcessor&, juce::uint32&)
          {
              // What the panel's timer does with an estimate it adopts.
              panel.applyBpm (200.0f);
          } },
    };

    for (const auto& source : sources)
        for (int phase = 0; phase < (int) spacingOf (90); phase += 1999)
        {
            MetronomeProcessor engine { juce::File() };
            MetronomeComponent panel { engine };
            juce::uint32 now = 100000;
            // The engine reads time from now rather than from a real clock, so the tap interval is
            // exact.
            engine.setMillisecondCounter ([&now] { return now; });
            engine.prepareToPlay (rate, blockSize);
            panel.applyBpm (90.0f);
            engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

            const auto gap = gapAroundChange (engine, 90.0f, phase, [&] { source.change (panel, engine, now); });
            // The tempo has to have actually reached 200, otherwise a short gap would prove
            // nothing.
            ASSERT_EQ (engine.getBpm(), 200.0f) << source.name;
            // The old spacing, 32000 samples, is the longer of the two.
            ASSERT_LE (gap, (int64_t) spacingOf (90)) << source.name << ", " << phase << " samples into the beat";
        }
}

TEST (TempoChange, ListenAdoptingTheMusicsTempoKeepsTheClicksGoing)
{
    // Running at 90 with LISTEN on while the input plays 150 BPM: whenever the
    // panel's timer adopts the estimate, the clicks go on without a gap.
    for (const int offset : { 0, 4000, 9000, 15000 })
    {
        MetronomeProcessor engine { juce::File() };
        MetronomeComponent panel { engine };
        engine.prepareToPlay (rate, blockSize);
        panel.applyBpm (90.0f);
        engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

        auto* listen = &PanelControls::find<juce::Button> (panel, "listenButton");
        listen->setToggleState (true, juce::sendNotificationSync);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (8);
        std::vector<float> output;
        // 150 BPM at 48 kHz is 19200 samples a beat.
        const auto beat = (int64_t) spacingOf (150.0f);

        for (int64_t start = 0; start < (int64_t) rate * 8; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // The offset shifts the music's beats against the clicks; with 4000 the first
                // burst comes at 19200 − 4000 = 15200.
                const auto sinceBeat = (start + i + offset) % beat;
                // Each beat is a 960-sample (20 ms) noise burst decaying with a time constant of
                // 720 samples.
                buffer.setSample (0, i, sinceBeat < 960 ? 0.5f * std::exp (-(float) sinceBeat / 720.0f) * (random.nextFloat() - 0.5f)
                                                        : 0.0f);
            }

            engine.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

            // Blocks 4, 9, 14 … end every fifth block, that is every 2400 samples.
            if ((start / blockSize) % 5 == 4)
                panel.timerCallback();   // every 50 ms
        }

        ASSERT_NEAR (engine.getBpm(), 150.0f, 2.0f) << "offset " << offset;
        // The bound is the 90 BPM spacing, 32000 samples, the longer of the old and the new.
        EXPECT_LE (longestGap (output), (int64_t) spacingOf (90.0f)) << "offset " << offset;
    }
}
