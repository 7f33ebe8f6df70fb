// Tocksley's VST3 plug-in, loaded as a host loads it (the framework's VST3PluginFormat) and
// played on a scripted playhead: tempo changes, a loop whose end splits a block, stops and
// relocations, a meter of eighths, and blocks of changing length. Every click is checked
// against the host's timeline: on the first sample at or after each of its beats, beat 1 of
// the bar accented.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <random>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int maxBlock = 512;

    /** The host's side: where its playhead stands, moved on block by block as a host moves it. */
    class ScriptedPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override   { return info; }

        juce::Optional<PositionInfo> info;
    };

    /** One block as the host played it. */
    struct Block
    {
        juce::int64 start;
        int length;
        double ppq, bpm;
        int numerator, denominator;
        double barStartPpq;
        bool playing;
    };

    /** The host's timeline: a tempo and meter, a position in quarter notes, a loop. */
    struct HostTimeline
    {
        double ppq = 0.0, bpm = 120.0;
        int numerator = 4, denominator = 4;
        double meterStartPpq = 0.0;     // where the meter's bars start counting
        bool playing = false;
        std::optional<std::pair<double, double>> loop;

        double barStart() const
        {
            const auto barLength = numerator * 4.0 / denominator;
            return meterStartPpq + std::floor ((ppq - meterStartPpq) / barLength + 1.0e-9) * barLength;
        }

        /** How long the next block may be: a loop's end splits a block, as hosts split them. */
        int limit (int wanted) const
        {
            if (! playing || ! loop.has_value() || ppq >= loop->second)
                return wanted;

            const auto samplesToEnd = (loop->second - ppq) / (bpm / 60.0 / sampleRate);
            return juce::jlimit (1, wanted, (int) std::ceil (samplesToEnd - 1.0e-9));
        }

        void advance (int length)
        {
            if (! playing)
                return;

            ppq += bpm / 60.0 / sampleRate * length;

            if (loop.has_value() && ppq >= loop->second - 1.0e-9)
                ppq = loop->first;
        }
    };

    struct Click
    {
        juce::int64 sample;
        bool accent;
    };

    /** Where the clicks fall by the host's arithmetic: each beat of its meter on the first
        sample at or after it, a run starting on the next beat after a start or a jump. */
    std::vector<Click> referenceClicks (const std::vector<Block>& blocks)
    {
        std::vector<Click> clicks;
        double lastBeat = 0.0;
        bool running = false;
        const Block* previous = nullptr;

        for (const auto& b : blocks)
        {
            const auto scale = b.denominator / 4.0;
            const auto beat0 = b.ppq * scale;
            const auto beatsPerSample = b.bpm * scale / 60.0 / sampleRate;

            if (! b.playing)
            {
                running = false;
                previous = &b;
                continue;
            }

            const auto continues = running && previous != nullptr && previous->playing
                                   && previous->denominator == b.denominator
                                   && std::abs (previous->ppq * scale + previous->bpm * scale / 60.0 / sampleRate * previous->length
                                                - beat0) < 1.0e-6;

            if (! continues)
                lastBeat = std::floor (beat0 - beatsPerSample) ;   // the next beat is the first to sound

            running = true;
            previous = &b;

            for (auto beat = lastBeat + 1.0;; beat += 1.0)
            {
                const auto offset = juce::jmax (0.0, std::ceil ((beat - beat0) / beatsPerSample - 1.0e-6));

                if (offset >= b.length)
                    break;

                const auto intoBar = beat - b.barStartPpq * scale;
                const auto beatInBar = intoBar - std::floor (intoBar / b.numerator + 1.0e-9) * b.numerator;
                clicks.push_back ({ b.start + (juce::int64) offset, std::abs (beatInBar) < 1.0e-6 });
                lastBeat = beat;
            }
        }

        return clicks;
    }

    /** Where each click starts: the first sound after a silence longer than any gap within a click. */
    std::vector<Click> heardClicks (const std::vector<float>& output, float accentFirstSample)
    {
        std::vector<Click> clicks;
        int silence = 1000;

        for (size_t i = 0; i < output.size(); ++i)
        {
            if (output[i] == 0.0f)
            {
                ++silence;
                continue;
            }

            if (silence >= 64)
                clicks.push_back ({ (juce::int64) i, output[i] == accentFirstSample });

            silence = 0;
        }

        return clicks;
    }

    //==============================================================================
    /** The bundle: its library lies in Contents/<architecture>-linux. */
    juce::File pluginFile()
    {
        return juce::File (TOCKSLEY_VST3_LIBRARY).getParentDirectory().getParentDirectory().getParentDirectory();
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, pluginFile().getFullPathName());

        if (types.isEmpty())
            return {};

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, maxBlock, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* p : plugin.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** A VST3 host hands the parameters it set to the plug-in with the next block it plays:
        one silent block, then time for the plug-in's message thread to hand them to its engine. */
    void letParametersSettle (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (sampleRate, maxBlock);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
        juce::Thread::sleep (300);
    }

    /** Plays the script: blocks of random length up to maxBlock, the playhead moved by the host. */
    struct Performance
    {
        std::vector<Block> blocks;
        std::vector<float> output;
    };

    template <typename Script>
    Performance perform (juce::AudioPluginInstance& plugin, juce::uint32 seed, Script&& script)
    {
        ScriptedPlayHead playHead;
        plugin.setPlayHead (&playHead);
        plugin.prepareToPlay (sampleRate, maxBlock);

        std::mt19937 random (seed);
        std::uniform_int_distribution<int> lengths (1, maxBlock);
        Performance p;
        HostTimeline host;
        juce::AudioBuffer<float> buffer (2, maxBlock);
        juce::MidiBuffer midi;
        juce::int64 now = 0;

        while (script (host, now))
        {
            const auto length = host.limit (lengths (random));
            juce::AudioPlayHead::PositionInfo info;
            info.setPpqPosition (host.ppq);
            info.setBpm (host.bpm);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { host.numerator, host.denominator });
            info.setPpqPositionOfLastBarStart (host.barStart());
            info.setIsPlaying (host.playing);
            info.setTimeInSamples (now);
            playHead.info = info;

            p.blocks.push_back ({ now, length, host.ppq, host.bpm, host.numerator, host.denominator, host.barStart(),
                                  host.playing });

            buffer.setSize (2, length, false, false, true);
            buffer.clear();
            plugin.processBlock (buffer, midi);
            p.output.insert (p.output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + length);

            host.advance (length);
            now += length;
        }

        plugin.releaseResources();
        plugin.setPlayHead (nullptr);
        return p;
    }

    /** About a minute of a host's timeline: stopped, playing, a tempo change off the beat, a loop,
        a stop, a start mid-beat elsewhere, 6/8 at a slow tempo, a tempo ramped block by block. */
    bool oneMinuteScript (HostTimeline& host, juce::int64 now)
    {
        const auto seconds = (double) now / sampleRate;

        if (seconds < 0.5)
            return true;                                        // stopped at first

        if (seconds < 12.0)
        {
            host.playing = true;                                // 120, then 137.5 from 6.3 s
            if (seconds >= 6.3 && host.bpm == 120.0)
                host.bpm = 137.5;
            return true;
        }

        if (seconds < 24.0)
        {
            if (! host.loop.has_value())
                host.loop = std::make_pair (std::ceil (host.ppq) + 2.0, std::ceil (host.ppq) + 7.5);  // ends mid-beat
            return true;
        }

        if (seconds < 24.4)
        {
            host.loop.reset();
            host.playing = false;                               // stopped, then moved
            return true;
        }

        if (seconds < 36.0)
        {
            if (! host.playing)
            {
                host.ppq = 101.37;
                host.playing = true;
            }
            return true;
        }

        if (seconds < 48.0)
        {
            if (host.denominator != 8)
            {
                host.ppq = std::ceil (host.ppq);
                host.meterStartPpq = host.ppq;
                host.numerator = 6;
                host.denominator = 8;
                host.bpm = 70.0;
            }
            return true;
        }

        if (seconds < 60.0)
        {
            host.bpm = juce::jmin (190.0, host.bpm + 0.05);     // every block a little faster
            return true;
        }

        return false;
    }

    void expectClicksMatch (const std::vector<Click>& heard, const std::vector<Click>& expected)
    {
        ASSERT_EQ (heard.size(), expected.size());
        juce::int64 worst = 0;

        for (size_t i = 0; i < heard.size(); ++i)
        {
            worst = juce::jmax (worst, std::abs (heard[i].sample - expected[i].sample));
            EXPECT_EQ (heard[i].sample, expected[i].sample) << "click " << i;
            EXPECT_EQ (heard[i].accent, expected[i].accent) << "click " << i << " at " << expected[i].sample;

            if (::testing::Test::HasFailure())
                break;
        }

        std::cout << heard.size() << " clicks, the furthest " << worst << " samples from the host's beat" << std::endl;
    }

    float accentFirstSample (const Performance& p)
    {
        // The first click of the run starting at the script's first bar line is an accent.
        for (auto v : p.output)
            if (v != 0.0f)
                return v;

        return 0.0f;
    }
}

//==============================================================================
TEST (PluginHost, TheVst3DeclaresAnInstrumentWithStereoInAndOutAndTheSettingsAsParameters)
{
    ASSERT_TRUE (pluginFile().exists()) << pluginFile().getFullPathName();
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Tocksley");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_TRUE (plugin->hasEditor());

    // The switches and choices are discrete for the host; the tempo and the volume continuous.
    struct Expected { const char* name; int steps; };
    EXPECT_NE (parameterNamed (*plugin, "Volume"), nullptr);

    for (const auto& e : { Expected { "Mute", 2 },
                           Expected { "Accent", 2 }, Expected { "Soft subdivisions", 2 }, Expected { "Count-in", 5 },
                           Expected { "Speed trainer", 2 }, Expected { "Gap click", 3 } })
    {
        auto* p = parameterNamed (*plugin, e.name);
        ASSERT_NE (p, nullptr) << e.name;
        EXPECT_EQ (p->getNumSteps(), e.steps) << e.name;
    }

    // The tempo's range is the engine's: 20 at the bottom, 400 at the top.
    auto* tempo = parameterNamed (*plugin, "Tempo");
    EXPECT_EQ (tempo->getText (0.0f, 100).getFloatValue(), 20.0f);
    EXPECT_EQ (tempo->getText (1.0f, 100).getFloatValue(), 400.0f);
}

TEST (PluginHost, EveryClickFallsOnTheHostsBeatThroughTempoChangesALoopStopsAndAMeterOfEighths)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    parameterNamed (*plugin, "Accent")->setValueNotifyingHost (1.0f);
    letParametersSettle (*plugin);

    for (const auto seed : { 1u, 2u })
    {
        const auto p = perform (*plugin, seed, oneMinuteScript);
        const auto expected = referenceClicks (p.blocks);
        ASSERT_GT (expected.size(), 100u);
        expectClicksMatch (heardClicks (p.output, accentFirstSample (p)), expected);

        // Silent while the host is stopped.
        for (const auto& b : p.blocks)
        {
            if (b.playing)
                continue;

            for (int i = 0; i < b.length; ++i)
                ASSERT_EQ (p.output[(size_t) (b.start + i)], 0.0f) << "stopped, at " << b.start + i;
        }
    }
}

TEST (PluginHost, MuteAndVolumeAutomatedByTheHostReachTheClicks)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto tenSeconds = [] (HostTimeline& host, juce::int64 now) { host.playing = true; return now < 10 * (juce::int64) sampleRate; };

    const auto loud = perform (*plugin, 3, tenSeconds);
    const auto peak = [] (const Performance& p) { float m = 0; for (auto v : p.output) m = juce::jmax (m, std::abs (v)); return m; };
    ASSERT_GT (peak (loud), 0.1f);

    parameterNamed (*plugin, "Volume")->setValueNotifyingHost (0.5f);
    letParametersSettle (*plugin);
    EXPECT_NEAR (peak (perform (*plugin, 3, tenSeconds)), 0.5f * peak (loud), 1.0e-3f);

    parameterNamed (*plugin, "Mute")->setValueNotifyingHost (1.0f);
    letParametersSettle (*plugin);
    EXPECT_EQ (peak (perform (*plugin, 3, tenSeconds)), 0.0f);
}

TEST (PluginHost, AStateSavedByTheHostGivesANewInstanceTheSameClicks)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    parameterNamed (*first, "Accent")->setValueNotifyingHost (1.0f);
    parameterNamed (*first, "Volume")->setValueNotifyingHost (0.3f);
    parameterNamed (*first, "Soft subdivisions")->setValueNotifyingHost (1.0f);
    letParametersSettle (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    letParametersSettle (*second);

    EXPECT_EQ (parameterNamed (*second, "Accent")->getValue(), 1.0f);
    EXPECT_NEAR (parameterNamed (*second, "Volume")->getValue(), 0.3f, 1.0e-4f);

    const auto a = perform (*first, 4, oneMinuteScript);
    const auto b = perform (*second, 4, oneMinuteScript);
    ASSERT_EQ (a.output.size(), b.output.size());
    EXPECT_TRUE (a.output == b.output);

    // A fresh instance plays differently (no accent, full volume): the state made the difference.
    auto fresh = loadPlugin();
    EXPECT_FALSE (perform (*fresh, 4, oneMinuteScript).output == a.output);

    // Text that is not a state of this plug-in changes nothing.
    const juce::String garbage ("<presets><preset bpm=\"90\"/></presets>");
    fresh->setStateInformation (garbage.toRawUTF8(), (int) garbage.getNumBytesAsUTF8());
    second->setStateInformation ("\xff\xfe", 2);
    letParametersSettle (*second);
    EXPECT_TRUE (perform (*second, 4, oneMinuteScript).output == a.output);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
