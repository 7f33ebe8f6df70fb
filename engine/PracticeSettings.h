#pragma once

#include "MetronomeSettings.h"

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <optional>

/** How loud one beat of the bar plays. */
enum class BeatLevel : juce::uint8
{
    accent,    // the pack's accent sample
    normal,    // the click sample
    soft,      // the click sample at a quarter of its amplitude
    silent     // nothing, though the beat still counts
};

/**
    The practice features: the bar's accent pattern, a count-in, the speed
    trainer and the gap click. Plain values, copied whole to the audio thread.

    Every feature is off by default; with all of them off the metronome plays
    the bar as ever: beat 1 accented when ACCENT is on, every other tick normal.
*/
struct PracticeSettings
{
    enum class Gap : juce::uint8 { off, fixedBars, randomBars };

    static constexpr int maxCountInBars = (int) MetronomeSettings::countIn.maximum;
    static constexpr int maxGapBars = (int) MetronomeSettings::playBars.maximum;
    static constexpr float softGain = 0.25f;

    std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> pattern = makeDefaultPattern (false);
    bool softSubdivisions = MetronomeSettings::softSubdivisions.defaultValue != 0.0f;

    int countInBars = (int) MetronomeSettings::countIn.defaultValue;

    bool trainerOn = MetronomeSettings::trainer.defaultValue != 0.0f;
    float trainerTargetBpm = MetronomeSettings::trainerTarget.defaultValue;
    float trainerStepBpm = MetronomeSettings::trainerStep.defaultValue;
    int trainerEveryBars = (int) MetronomeSettings::trainerBars.defaultValue;

    Gap gap = (Gap) MetronomeSettings::gap.defaultValue;
    int playBars = (int) MetronomeSettings::playBars.defaultValue;
    int muteBars = (int) MetronomeSettings::muteBars.defaultValue;
    float randomMutePercent = MetronomeSettings::randomMute.defaultValue;

    /** Calls visit (declaration, field) for every setting but the pattern, with the
        field as a reference of its own type; for this settings object, const or not. */
    template <typename Self, typename Visit>
    static void forEachValue (Self& s, Visit&& visit)
    {
        visit (MetronomeSettings::softSubdivisions, s.softSubdivisions);
        visit (MetronomeSettings::countIn, s.countInBars);
        visit (MetronomeSettings::trainer, s.trainerOn);
        visit (MetronomeSettings::trainerTarget, s.trainerTargetBpm);
        visit (MetronomeSettings::trainerStep, s.trainerStepBpm);
        visit (MetronomeSettings::trainerBars, s.trainerEveryBars);
        visit (MetronomeSettings::gap, s.gap);
        visit (MetronomeSettings::playBars, s.playBars);
        visit (MetronomeSettings::muteBars, s.muteBars);
        visit (MetronomeSettings::randomMute, s.randomMutePercent);
    }

    /** Whether START begins again from the top rather than resuming. */
    bool restartsOnStart() const noexcept   { return countInBars > 0 || trainerOn || gap != Gap::off; }

    /** Every value brought into its range; a value that is not a number becomes the default. */
    PracticeSettings clamped() const noexcept;

    bool operator== (const PracticeSettings&) const noexcept;
    bool operator!= (const PracticeSettings& other) const noexcept  { return ! operator== (other); }

    static std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar> makeDefaultPattern (bool accentOn) noexcept;

    //==============================================================================
    /** The pattern as text, one symbol a beat: X accent, x normal, o soft, . silent. */
    static juce::String patternToText (const std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar>&, int numBeats);

    /** The levels written in text of 1 to 16 pattern symbols; nothing for any other text. */
    static std::optional<std::array<BeatLevel, MetronomeSettings::maxBeatsPerBar>> patternFromText (const juce::String& text);

    //==============================================================================
    /** Adds to a preset the attributes that differ from the defaults, so that a
        preset without practice settings is stored exactly as it always was. */
    void writeTo (juce::ValueTree& preset, int beatsPerBar) const;

    /** The settings a preset holds, over the given beat-1 accent. A missing,
        unknown or malformed attribute reads as its default. */
    static PracticeSettings readFrom (const juce::ValueTree& preset, bool accentOn);
};
