#!/usr/bin/env python3
"""A JACK client that delays what comes in at its input by a known number of
samples before it leaves at its output: a loop of known extra length for the
latency tests. Usage: delay_client.py NAME SAMPLES (runs until killed)."""

import sys
import threading

import jack
import numpy as np

name, delay = sys.argv[1], int(sys.argv[2])
client = jack.Client(name)
port_in = client.inports.register("in")
port_out = client.outports.register("out")
line = np.zeros(delay + 1 << 16, dtype=np.float32)
position = 0


@client.set_process_callback
def process(frames):
    global position
    size = len(line)
    incoming = port_in.get_array()
    idx = (position + np.arange(frames)) % size
    line[(idx + delay) % size] = incoming
    port_out.get_array()[:] = line[idx]
    line[idx] = 0.0
    position = (position + frames) % size


with client:
    print("ready", flush=True)
    threading.Event().wait()
