#!/usr/bin/env python3
"""A synthetic player for the TIMING end-to-end test: a JACK client between
Tocksley's output and its input.

At first it passes what it hears straight through (a loop for measuring the
round trip). After SIGUSR1 it plays: for every click it hears it strikes a
drum-like note one click spacing later (the spacing it heard last) plus an
offset drawn from a normal distribution, so that each note falls on the next
click offset by a known amount. Where the clicks fall silent (the gap click) it
plays on by itself, rushing by 0.3 % a beat, until it hears them again. The click
itself still reaches the input, 12 dB down, as a speaker's bleed would. Each
offset from the click's grid is appended to TRUTH_FILE as the note is scheduled.
After SIGUSR2 it schedules no more notes (those scheduled still sound).

Usage: timing_player.py NAME TRUTH_FILE MEAN_MS SD_MS SEED (runs until killed)."""

import signal
import sys
import threading

import jack
import numpy as np

name, truth_file, mean_ms, sd_ms, seed = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
client = jack.Client(name)
port_in = client.inports.register("in")
port_out = client.outports.register("out")
rng = np.random.default_rng(seed)
rate = client.samplerate
note = (0.5 * rng.uniform(-1, 1, int(0.08 * rate)) * np.exp(-np.arange(int(0.08 * rate)) / (0.012 * rate))).astype(np.float32)
pending = []            # the absolute frames at which notes start
scheduled = set()       # the grid's ticks (absolute frames) a note was scheduled for
interval = None         # the click spacing heard last
drift = 0               # samples ahead of the grid, playing on alone
playing = False
last_click = None       # the absolute frame where the last click heard began
last_loud = None        # the last frame above the threshold
threshold = 0.01
truth = open(truth_file, "a", buffering=1)


stopped = False


def start_playing(*_):
    global playing
    playing = True


def stop_playing(*_):
    global stopped
    stopped = True


signal.signal(signal.SIGUSR1, start_playing)
signal.signal(signal.SIGUSR2, stop_playing)


def play(tick, ahead):
    """A note for the grid's tick, `ahead` samples off it besides the player's own scatter."""
    if tick in scheduled or stopped:
        return
    scheduled.add(tick)
    offset = int(round(rng.normal(mean_ms, sd_ms) * rate / 1000.0)) + ahead
    pending.append(tick + offset)
    truth.write(f"{offset * 1000.0 / rate:.4f}\n")


@client.set_process_callback
def process(frames):
    global last_click, last_loud, interval, drift
    incoming = port_in.get_array()
    out = port_out.get_array()
    if not playing:
        out[:] = incoming
        return
    out[:] = incoming * 0.25
    start = client.last_frame_time
    for i in np.flatnonzero(np.abs(incoming) > threshold):
        frame = start + int(i)
        # A click begins where the input rises after 100 ms of quiet.
        if last_loud is None or frame - last_loud > 0.1 * rate:
            if last_click is not None and frame - last_click < 0.75 * rate:
                interval = frame - last_click
            drift = 0
            if interval is not None:
                play(frame + interval, 0)
            last_click = frame
        last_loud = frame
    # No click where one was due: the player plays on by itself.
    while not stopped and interval is not None and len(scheduled) > 0 and start + frames > max(scheduled) + interval // 4:
        drift -= interval * 3 // 1000
        play(max(scheduled) + interval, drift)
    for at in list(pending):
        begin = at - start
        if begin >= frames:
            continue
        skip = max(0, -begin)
        part = note[skip:skip + frames - max(0, begin)]
        out[max(0, begin):max(0, begin) + len(part)] += part
        if skip + len(part) >= len(note):
            pending.remove(at)


with client:
    print("ready", flush=True)
    threading.Event().wait()
