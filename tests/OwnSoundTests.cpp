/*
 * Checks that the engine plays the musician's own sound files in place of a sound pack's samples.
 * Tones are written to temporary WAV files. asPlayed decodes and resamples them the way the engine
 * does, and startsWith compares them sample for sample with rendered output. The tests cover
 * replacing the pack's sounds across packs and device rates, failed loads leaving the pack in
 * place, presets storing file paths, and auditioning a file before choosing it.
 */
#include "ClickMatching.h"
#include "ToneFile.h"
#include "engine/ClickSoundFile.h"

#include <gtest/gtest.h>

// The musician's own click sounds in place of the pack's samples.

using namespace EngineTestHelpers;
using Role = MetronomeProcessor::SoundRole;

namespace
{
    // The helper returns void because gtest's ASSERT_TRUE can only return from a void function,
    // and it stops only this helper, not the calling test.
    void writeTone (const juce::File& file, double rate, double frequency, double seconds, int channels = 1)
    {
        ASSERT_TRUE (writeToneFile (file, rate, frequency, seconds, channels));
    }

    /** The file as the engine plays it at the rate. */
    std::vector<float> asPlayed (const juce::File& file, double rate)
    {
        juce::MemoryBlock wav;
        EXPECT_TRUE (ClickSoundFile::load (file, wav).wasOk());
        return resampledSample (wav.getData(), wav.getSize(), rate);
    }

    // Compares exactly the first 200 samples from the given offset. The output must hold at least
    // at + 200 samples and the sample at least 200; a 0.1 s tone at 48000 has 4800.
    bool startsWith (const std::vector<float>& output, size_t at, const std::vector<float>& sample)
    {
        for (size_t i = 0; i < 200; ++i)
            if (output[at + i] != sample[i])
                return false;
        return true;
    }
}

TEST (OwnSounds, ReplaceThePacksSamplesForEveryPackAndDeviceRate)
{
    const juce::TemporaryFile accentFile (".wav"), clickFile (".wav");
    // The accent is mono at 44100 and the click is stereo at 96000, so both need rate conversion
    // and the click also needs its channels reduced.
    writeTone (accentFile.getFile(), 44100, 1500, 0.1);
    writeTone (clickFile.getFile(), 96000, 900, 0.1, 2);

    auto engine = makeRunningEngine (48000, 512, 120.0f);
    engine->setParameter (MetronomeProcessor::accentParameter, 1.0f);
    ASSERT_TRUE (engine->setOwnSound (Role::accent, accentFile.getFile()).wasOk());
    ASSERT_TRUE (engine->setOwnSound (Role::click, clickFile.getFile()).wasOk());
    EXPECT_EQ (engine->getOwnSoundFile (Role::click), clickFile.getFile());

    for (const int pack : { 0, 1, 2 })
    {
        engine->setParameter (MetronomeProcessor::soundParameter, (float) pack);
        // Pack 2 runs at 44100 and the others at 48000, so the own sounds are checked after
        // resampling to both device rates.
        engine->prepareToPlay (pack == 2 ? 44100 : 48000, 512);
        const auto rate = pack == 2 ? 44100.0 : 48000.0;
        // One second plus 1000 samples covers two beats at 120 bpm: the accent at sample 0 and the
        // click half a second later, at rate / 2 (24000 at 48000).
        const auto output = render (*engine, (int) rate + 1000, 512);

        EXPECT_TRUE (startsWith (output, 0, asPlayed (accentFile.getFile(), rate))) << "pack " << pack;
        EXPECT_TRUE (startsWith (output, (size_t) rate / 2, asPlayed (clickFile.getFile(), rate))) << "pack " << pack;
    }

    // Decoded once: the engine plays on after the files are gone, through a device change too.
    accentFile.getFile().deleteFile();
    // The accent file was deleted before this re-prepare at 96000, so sound here shows the decoded
    // data outlived the file.
    engine->prepareToPlay (96000, 256);
    EXPECT_GT (juce::findMaximum (render (*engine, 2000, 256).data(), 2000), 0.1f);

    engine->clearOwnSound (Role::accent);
    engine->clearOwnSound (Role::click);
    engine->prepareToPlay (48000, 512);
    // The loop left the sound parameter at pack 2, so once the own sounds are cleared the accent
    // must match pack 2's accent.
    const ClickMatching::Samples techno (2, 48000);
    EXPECT_TRUE (startsWith (render (*engine, 1000, 512), 0, techno.accent));
    EXPECT_EQ (engine->getOwnSoundFile (Role::accent), juce::File());
}

TEST (OwnSounds, AFileThatCannotBeReadLeavesThePackPlaying)
{
    const juce::TemporaryFile text (".wav"), truncated (".wav"), good (".wav");
    text.getFile().replaceWithText ("not a sound");
    writeTone (good.getFile(), 48000, 700, 0.2);
    juce::MemoryBlock bytes;
    good.getFile().loadFileAsData (bytes);
    // Keeps only the first 40 bytes of a valid WAV file.
    truncated.getFile().replaceWithData (bytes.getData(), 40);

    auto engine = makeRunningEngine (48000, 512, 120.0f);

    // The last entry is a directory, which must fail like an unreadable file.
    for (const auto& file : { text.getFile(), truncated.getFile(), juce::File ("/nonexistent/click.wav"),
                              juce::File::getSpecialLocation (juce::File::tempDirectory) })
    {
        const auto result = engine->setOwnSound (Role::click, file);
        EXPECT_TRUE (result.failed()) << file.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    const ClickMatching::Samples classic (0, 48000);
    EXPECT_TRUE (startsWith (render (*engine, 1000, 512), 0, classic.click));
    EXPECT_EQ (engine->getOwnSoundFile (Role::click), juce::File());
}

TEST (OwnSounds, PresetsKeepThePathsAndSayWhenAFileIsGone)
{
    const juce::TemporaryFile clickFile (".wav");
    writeTone (clickFile.getFile(), 48000, 1100, 0.1);

    MetronomeProcessor engine { juce::File() };
    engine.prepareToPlay (48000, 512);
    engine.addPreset ("pack");
    ASSERT_TRUE (engine.setOwnSound (Role::click, clickFile.getFile()).wasOk());
    engine.addPreset ("own");

    // The test expects child 0 to hold the click path and child 1 to hold none, so child 0 is the
    // preset saved after the own sound was set.
    EXPECT_EQ (engine.presets.getChild (0).getProperty ("clickFile").toString(), clickFile.getFile().getFullPathName());
    EXPECT_FALSE (engine.presets.getChild (0).hasProperty ("accentFile"));
    EXPECT_FALSE (engine.presets.getChild (1).hasProperty ("clickFile"));

    engine.setCurrentProgram (1);
    EXPECT_EQ (engine.getOwnSoundFile (Role::click), juce::File());

    engine.setCurrentProgram (0);
    EXPECT_EQ (engine.getOwnSoundFile (Role::click), clickFile.getFile());
    EXPECT_TRUE (engine.getOwnSoundError (Role::click).isEmpty());

    clickFile.getFile().deleteFile();
    // Switching away and back reloads the own sound from the stored path. The file is gone, so the
    // load fails: the test expects no file, an error message, and the path still kept in the
    // preset.
    engine.setCurrentProgram (1);
    engine.setCurrentProgram (0);
    EXPECT_EQ (engine.getOwnSoundFile (Role::click), juce::File());
    EXPECT_TRUE (engine.getOwnSoundError (Role::click).isNotEmpty());
    EXPECT_EQ (engine.presets.getChild (0).getProperty ("clickFile").toString(), clickFile.getFile().getFullPathName());
}

TEST (OwnSounds, AFileIsHeardOnceBeforeItIsChosenAtTheVolumeSetWhetherClicksRunOrNot)
{
    const juce::TemporaryFile tone (".wav"), text (".wav");
    writeTone (tone.getFile(), 44100, 900, 0.1);
    text.getFile().replaceWithText ("not a sound");
    const auto played = asPlayed (tone.getFile(), 48000);

    // Block sizes from 64 to 4096 check that the audition continues across block boundaries.
    for (const auto block : { 64, 512, 4096 })
    {
        MetronomeProcessor engine { juce::File() };
        engine.prepareToPlay (48000.0, block);
        engine.setParameter (MetronomeProcessor::gainParameter, 0.5f);
        // The engine is muted and never started, so any output can come only from the audition.
        engine.setParameter (MetronomeProcessor::muteParameter, 1.0f);

        EXPECT_TRUE (engine.auditionSound (text.getFile()).failed());
        ASSERT_TRUE (engine.auditionSound (tone.getFile()).wasOk());

        // Stopped and muted, the sound is heard whole, once, and nothing chosen changes.
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        // Renders 9600 samples (0.2 s at 48000) past the sound's end to check that it plays only
        // once.
        while (output.size() < played.size() + 9600)
        {
            buffer.clear();
            engine.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }

        for (size_t i = 0; i < played.size(); ++i)
            ASSERT_FLOAT_EQ (output[i], 0.5f * played[i]) << "sample " << i << " at blocks of " << block;

        for (auto i = played.size(); i < output.size(); ++i)
            ASSERT_EQ (output[i], 0.0f) << "sample " << i << " at blocks of " << block;

        EXPECT_EQ (engine.getOwnSoundFile (Role::click), juce::File());
        EXPECT_FALSE (engine.isRunning());
    }
}
