#include "engine/MetronomeProcessor.h"

#include <cstring>

// Any bytes as a preset file: parsed, written back, and every preset applied to
// an engine, whose state (practice settings included) must stay within its ranges;
// the songs it holds read into the set and played for a moment.

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto presets = PresetFile::parse (data, size);

    if (! presets.isValid())
        return 0;

    // What is written back must read back.
    if (const auto xml = PresetFile::toXml (presets))
    {
        const auto written = xml->toString();
        if (! PresetFile::parse (written.toRawUTF8(), std::strlen (written.toRawUTF8())).isValid())
            __builtin_trap();
    }

    MetronomeProcessor engine { juce::File() };
    engine.presets = presets;

    for (int i = 0; i < juce::jmin (engine.getNumPrograms(), 8); ++i)
    {
        engine.setCurrentProgram (i);
        engine.getProgramName (i);

        const auto bpm = engine.getBpm();
        if (! (bpm >= 20.0f && bpm <= 400.0f) || ! (engine.getGain() >= 0.0f && engine.getGain() <= 1.0f)
            || engine.getSamplesPerTick() <= 0 || ! std::isfinite (engine.getExactSamplesPerTick())
            || engine.getPracticeSettings() != engine.getPracticeSettings().clamped())
            __builtin_trap();
    }

    engine.getCurrentProgram();

    const auto set = Setlist::fromValueTree (presets.getChildWithName (Setlist::type));

    for (int i = 0; i < set.size(); ++i)
        if (set[i].validate().failed())
            __builtin_trap();

    engine.prepareToPlay (8000.0, 4096);
    engine.setSetlist (set);
    engine.chooseSong (0);
    engine.setParameter (MetronomeProcessor::startParameter, 1.0f);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        engine.processBlock (buffer, midi);

        if (! std::isfinite (buffer.getMagnitude (0, 4096)))
            __builtin_trap();
    }

    return 0;
}
