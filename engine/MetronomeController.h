#pragma once

#include "MetronomeProcessor.h"

/**
    The rules that are the program's, not the window's, on the message thread:
    every tempo from any source is brought into range the same way, the taps'
    tempo becomes the tempo, LISTEN's estimate is adopted and a Link session's
    tempo followed, and the song's position moves as the keys and the Songs page ask. The window shows what this decides; tocksley-cli drives the
    same rules without a window.

    It holds nothing but the engine it works on, so the panel, the pages and the
    command line may each hold one.
*/
class MetronomeController
{
public:
    explicit MetronomeController (MetronomeProcessor& engineToControl)  : engine (engineToControl) {}

    MetronomeProcessor& getEngine() const noexcept      { return engine; }

    /** Sets the tempo, clamped into 20..400 BPM; anything that is not a finite
        number counts as the slowest tempo. */
    void setTempo (float bpm);

    /** Moves the tempo set by the given number of BPM, within the range. */
    void nudgeTempo (float deltaBpm);

    /** One tap of the tempo; from the second tap within three seconds on, the taps' tempo is the tempo. */
    void tap();

    //==============================================================================
    /** Chooses the song of the set that plays (-1: none); at once while stopped, at the next bar line while running. */
    void chooseSong (int index);

    /** Jumps within the song chosen to the next or previous section, or its first bar:
        at once while stopped, at the next bar line while running. */
    void nextSection();
    void previousSection();
    void songStart();

    /** Chooses the next or previous song of the set; with none chosen, the first or the last. */
    void nextSong();
    void previousSong();

    //==============================================================================
    /** What an update did. */
    struct Updates
    {
        bool adoptedListenEstimate = false;
        bool followedLinkSession = false;
    };

    /** LISTEN's estimate becomes the tempo where it is one to adopt, and a Link
        session's tempo and START are followed: a few times a second (every 50 ms)
        while LISTEN or LINK is on. */
    Updates update();

    /** Whether update() has anything to do. */
    bool needsUpdates() const noexcept      { return engine.isListenOn() || engine.isLinkOn(); }

private:
    MetronomeProcessor& engine;
};
