#pragma once

#include "EngineTestHelpers.h"

#include <ostream>

/** Finds where each click starts in a rendering, by the sample it plays. */
namespace ClickMatching
{
    enum class Kind { accent, normal, soft };

    struct Click
    {
        int64_t position;
        Kind kind;

        bool operator== (const Click& other) const { return position == other.position && kind == other.kind; }

        friend void PrintTo (const Click& c, std::ostream* os)
        {
            *os << c.position << (c.kind == Kind::accent ? "X" : c.kind == Kind::soft ? "o" : "x");
        }
    };

    struct Samples
    {
        explicit Samples (int pack, double rate)
        {
            const auto p = SoundPack::forIndex (pack);
            accent = EngineTestHelpers::resampledSample (p.accentData, p.accentSize, rate);
            click = EngineTestHelpers::resampledSample (p.clickData, p.clickSize, rate);
        }

        std::vector<float> accent, click;
    };

    /** Where each scaled sample's first samples lie in the output. A sample that
        opens with silence is matched through its first sound, so that it matches
        only where it starts. */
    inline std::vector<Click> find (const std::vector<float>& output, const Samples& samples)
    {
        struct Candidate { const std::vector<float>* sample; float gain; Kind kind; size_t firstSound; };
        std::vector<Candidate> candidates { { &samples.accent, 1.0f, Kind::accent, 0 },
                                            { &samples.click, 1.0f, Kind::normal, 0 },
                                            { &samples.click, 0.25f, Kind::soft, 0 } };

        for (auto& c : candidates)
            c.firstSound = (size_t) (std::find_if (c.sample->begin(), c.sample->end(), [] (float v) { return v != 0.0f; })
                                     - c.sample->begin());

        std::vector<Click> clicks;

        for (size_t p = 0; p < output.size(); ++p)
        {
            for (const auto& c : candidates)
            {
                const auto length = juce::jmin (c.sample->size(), c.firstSound + 24);

                if (p + length > output.size() || output[p + c.firstSound] != (*c.sample)[c.firstSound] * c.gain)
                    continue;

                bool matches = true;
                for (size_t j = 0; j < length && matches; ++j)
                    matches = output[p + j] == (*c.sample)[j] * c.gain;

                if (matches)
                {
                    clicks.push_back ({ (int64_t) p, c.kind });
                    break;
                }
            }
        }

        return clicks;
    }

    /** A click heard at whatever gain it plays: a section's volume, a soft beat. */
    struct ScaledClick
    {
        int64_t position;
        bool accent;
        float gain;
    };

    /** Where each of the pack's two samples starts, scaled by any gain: the first
        samples of one of them, each times the same factor. */
    inline std::vector<ScaledClick> findScaled (const std::vector<float>& output, const Samples& samples)
    {
        const std::vector<float>* candidates[] = { &samples.accent, &samples.click };
        std::vector<ScaledClick> clicks;

        for (size_t p = 0; p + 32 < output.size(); ++p)
        {
            if (output[p] == 0.0f)
                continue;

            for (int kind = 0; kind < 2; ++kind)
            {
                const auto& sample = *candidates[kind];
                const auto gain = sample[0] != 0.0f ? output[p] / sample[0] : 0.0f;
                bool matches = gain > 0.0f;

                for (size_t j = 1; j < 32 && matches; ++j)
                    matches = std::abs (output[p + j] - sample[j] * gain) <= 1.0e-6f * std::abs (sample[j]) + 1.0e-9f;

                if (matches)
                {
                    clicks.push_back ({ (int64_t) p, kind == 0, gain });
                    break;
                }
            }
        }

        return clicks;
    }

    inline std::vector<int64_t> positions (const std::vector<Click>& clicks)
    {
        std::vector<int64_t> result;
        for (const auto& c : clicks)
            result.push_back (c.position);
        return result;
    }
}
