#pragma once

#include "Setting.h"

/**
    Every setting of the metronome, declared once. The choices' labels are the
    texts the window shows; the choices of the beat value and the subdivision
    stand for note values, which the engine plays.
*/
namespace MetronomeSettings
{
    //==============================================================================
    // The engine's numbered parameters.

    inline constexpr Setting bpm = Setting::number ("bpm", 20.0f, 400.0f, 120.0f, 1.0).storedAs ("bpm").withFlag ("--bpm");

    /** The first tab offers 2..8 beats of the 16 a bar may have. */
    inline constexpr Setting beatsPerBar = Setting::integer ("beatsPerBar", 1, 16, 4).shownFrom (2.0f, 8.0f)
                                               .storedAs ("beatsPerBarIndex").withFlag ("--beats");

    inline constexpr const char* beatValueLabels[] = { "2", "4", "8" };
    inline constexpr int beatNoteValues[] = { 2, 4, 8 };
    inline constexpr Setting beatValue = Setting::choice ("beatValue", beatValueLabels, 1).standingFor (beatNoteValues)
                                             .storedAs ("beatsValueIndex").withFlag ("--beat-value", Setting::FlagForm::label);

    /** 12 is the triplet eighth. */
    inline constexpr const char* subdivisionLabels[] = { "1/2 Notes", "1/4 Notes", "1/8 Notes", "Triplets", "1/16 Notes" };
    inline constexpr int subdivisionNoteValues[] = { 2, 4, 8, 12, 16 };
    inline constexpr Setting subdivision = Setting::choice ("subdivision", subdivisionLabels, 1).standingFor (subdivisionNoteValues)
                                               .storedAs ("subDivIndex").withFlag ("--subdivision");

    inline constexpr const char* soundPackLabels[] = { "Classic", "Drum", "Techno" };
    inline constexpr Setting sound = Setting::choice ("sound", soundPackLabels, 0).storedAs ("sound").withFlag ("--sound");

    inline constexpr Setting gain = Setting::number ("gain", 0.0f, 1.0f, 1.0f, 0.01).storedAs ("gain").withFlag ("--gain");
    inline constexpr Setting accent = Setting::toggle ("accent").storedAs ("accent").withFlag ("--accent");
    inline constexpr Setting mute = Setting::toggle ("mute").storedAs ("mute");
    inline constexpr Setting listen = Setting::toggle ("listen").storedAs ("listen");
    inline constexpr Setting start = Setting::toggle ("start").storedAs ("start");

    /** The numbered parameters, by index: the contract between the panel and the
        engine. Index 3 is the tap, which is an action, not a setting. */
    inline constexpr const Setting* numberedParameters[] = { &bpm, &beatsPerBar, &beatValue, nullptr, &subdivision,
                                                             &accent, &listen, &gain, &mute, &start, &sound };

    /** What the live preset holds from the start, in the order it is written. */
    inline constexpr const Setting* livePreset[] = { &bpm, &beatsPerBar, &beatValue, &sound, &gain, &accent, &subdivision, &mute };

    //==============================================================================
    // The practice features, stored with a preset where they differ from their defaults.

    /** One symbol a beat: X accent, x normal, o soft, . silent. */
    inline constexpr Setting pattern = Setting::text ("pattern").storedAs ("pattern").withFlag ("--pattern");
    inline constexpr Setting softSubdivisions = Setting::toggle ("softSubdivisions").storedAs ("softSubdivisions")
                                                    .withFlag ("--soft-subdivisions");

    inline constexpr const char* countInLabels[] = { "None", "1 bar", "2 bars", "3 bars", "4 bars" };
    inline constexpr Setting countIn = Setting::choice ("countIn", countInLabels, 0).storedAs ("countIn").withFlag ("--count-in");

    /** The trainer runs when its target is given on the command line. */
    inline constexpr Setting trainer = Setting::toggle ("trainer").storedAs ("trainer");
    inline constexpr Setting trainerTarget = Setting::number ("trainerTarget", 20.0f, 400.0f, 160.0f, 1.0)
                                                 .storedAs ("trainerTarget").withFlag ("--trainer-target");
    inline constexpr Setting trainerStep = Setting::number ("trainerStep", 1.0f, 100.0f, 5.0f, 1.0)
                                               .storedAs ("trainerStep").withFlag ("--trainer-step");
    inline constexpr Setting trainerBars = Setting::integer ("trainerBars", 1, 64, 4).storedAs ("trainerBars").withFlag ("--trainer-bars");

    /** The gap is chosen on the command line by the flags of its kind. */
    inline constexpr const char* gapLabels[] = { "Off", "Play / mute", "Random mute" };
    inline constexpr Setting gap = Setting::choice ("gap", gapLabels, 0).storedAs ("gap");
    inline constexpr Setting playBars = Setting::integer ("playBars", 1, 16, 4).storedAs ("playBars").withFlag ("--play-bars");
    inline constexpr Setting muteBars = Setting::integer ("muteBars", 1, 16, 4).storedAs ("muteBars").withFlag ("--mute-bars");
    inline constexpr Setting randomMute = Setting::number ("randomMute", 0.0f, 100.0f, 25.0f, 1.0)
                                              .storedAs ("randomMute").withFlag ("--random-mute");

    //==============================================================================
    // The musician's own sounds, by the paths of their files.

    inline constexpr Setting accentFile = Setting::text ("accentFile").storedAs ("accentFile").withFlag ("--accent-file");
    inline constexpr Setting clickFile = Setting::text ("clickFile").storedAs ("clickFile").withFlag ("--click-file");

    //==============================================================================
    /** The most beats a bar holds, for the tables sized by it. */
    inline constexpr int maxBeatsPerBar = (int) beatsPerBar.maximum;
}
