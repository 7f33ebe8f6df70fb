#pragma once

#include <juce_core/juce_core.h>

/** A note onset heard in the first input channel, on the device's running sample count. */
struct HeardOnset
{
    juce::int64 sample = 0;     // where the note begins, to the sample, as the input heard it
    float levelDb = -100.0f;    // its loudness after the attack, in dB of full scale

    // A louder rise soon after it (within the shortest gap between two notes) that was
    // taken for this note's own sound going on. Where this onset proves to be the click's
    // own sound, that rise is the note played just after it. 0: none.
    juce::int64 laterRise = 0;
    float laterRiseLevelDb = -100.0f;
};

/** One tick the engine planned, sounding or not, on the device's running sample count. */
struct GridTick
{
    juce::int64 sample = 0;     // where its click starts at the output
    int bar = 1;                // count-in bars -N..-1, then 1, 2, ...
    int beat = 1;               // 1-based within the bar
    int tickInBeat = 1;         // 1-based within the beat
    bool sounds = false;        // false for the silent ticks of the gap click and silent beats
    float bpm = 120.0f;         // the tempo of its bar
    double spacing = 0.0;       // samples from this tick to the next
};
