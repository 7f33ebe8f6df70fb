/*
 * Maps a sound index to its pack of two embedded WAV samples, an accent and a click, with the
 * pack's label, and turns one sample's bytes into a source that plays it at the device rate.
 */
#include "SoundPack.h"
#include "MetronomeSettings.h"

#include <TocksleyResources.h>

SoundPack SoundPack::forIndex (int index) noexcept
{
    using namespace TocksleyResources;

    switch (index)
    {
        case 1:  return { 1, MetronomeSettings::sound.getLabel (1), drum_accent_wav, (size_t) drum_accent_wavSize, drum_click_wav, (size_t) drum_click_wavSize };
        case 2:  return { 2, MetronomeSettings::sound.getLabel (2), techno_accent_wav, (size_t) techno_accent_wavSize, techno_click_wav, (size_t) techno_click_wavSize };
        // Any other index, negative ones included, falls back to pack 0.
        default: return { 0, MetronomeSettings::sound.getLabel (0), classic_accent_wav, (size_t) classic_accent_wavSize, classic_click_wav, (size_t) classic_click_wavSize };
    }
}

std::unique_ptr<ResampledAudioFormatReaderSource> SoundPack::createSource (const void* wavData, size_t wavSize,
                                                                          float deviceRate, int blockSize)
{
    // The stream reads the embedded bytes in place; the reader owns and deletes it.
    auto* reader = juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (wavData, wavSize, false), true);

    // createReaderFor gives null when the bytes are not a readable WAV, and then so does this.
    if (reader == nullptr)
        return nullptr;

    auto source = std::make_unique<ResampledAudioFormatReaderSource> (deviceRate, reader);
    source->prepareResampled (blockSize, (double) deviceRate);
    return source;
}
