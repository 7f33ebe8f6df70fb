#pragma once

/**
    Where a timeline that rules the clicks from outside the metronome (a Link
    session, JACK transport, a plug-in host's playhead) stands at the first
    sample of a block, and how it moves through the block.

    Beats are the timeline's own, counted on without a break from one block to
    the next while it plays on. Its bars, where it has bars of its own, are
    beatsPerBar beats long and one of them starts on barStartBeat; where it
    has none, bars as long as the metronome's lie from its beat 0 on.
*/
struct TimelinePosition
{
    double beatAtStart = 0.0;       // the timeline's beat at the block's first sample
    double beatsPerSample = 0.0;
    double tempo = 120.0;           // the timeline's beats a minute
    bool playing = false;

    double barStartBeat = 0.0;      // a beat on which one of its bars starts
    int beatsPerBar = 0;            // 0: no bars of its own
    int beatValue = 0;              // the note value of its beat (4: a quarter note); 0: none said

    /** The timeline moved elsewhere since the last block (a relocate, a loop's jump,
        a start): the clicks start afresh on its next beat, as if started there. */
    bool relocated = false;

    /** The tempo is the metronome's own (a transport it leads, or one that counts at
        its tempo): it is not taken back as a tempo given from outside. */
    bool tempoIsOwn = false;
};
