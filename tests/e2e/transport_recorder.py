#!/usr/bin/env python3
"""A small JACK client that records ports and the transport, cycle by cycle.

Records each source port given into one channel, and at every cycle the cycle's
first frame, the transport's state and the position as the master published it
(bar, beat, tick, the tick to a fraction where JackTickDouble says so, meter,
ticks per beat, tempo), so that clicks can be set against the position on the
same frames. Actions scripted at wall-clock times drive the transport meanwhile.

Usage: transport_recorder.py OUT.npz SECONDS PORT... [--at SECONDS ACTION]...
ACTION: start, stop, locate:FRAME. Writes OUT.npz with `audio` (channels x
frames, float32, from the first recorded cycle), `first_frame` and `cycles`
(one row a cycle: first frame, state, frame, valid, bar, beat, tick,
tick_double, beats_per_bar, beat_type, ticks_per_beat, beats_per_minute).
"""

import struct
import sys
import threading
import time

import jack
import numpy as np

JACK_TICK_DOUBLE = 0x200
TICK_DOUBLE_OFFSET = 100  # offsetof (jack_position_t, tick_double): the binding names it padding


def main():
    out, seconds = sys.argv[1], float(sys.argv[2])
    args = sys.argv[3:]
    ports, actions = [], []
    while args:
        if args[0] == "--at":
            actions.append((float(args[1]), args[2]))
            args = args[3:]
        else:
            ports.append(args.pop(0))

    client = jack.Client("transport-recorder", no_start_server=True)
    inputs = [client.inports.register(f"in_{i + 1}") for i in range(len(ports))]
    blocks, cycles = [], []
    recording = threading.Event()

    @client.set_process_callback
    def process(frames):
        if not recording.is_set():
            return
        state, pos = client.transport_query_struct()
        raw = bytes(jack._ffi.buffer(pos))
        tick_double = struct.unpack_from("<d", raw, TICK_DOUBLE_OFFSET)[0] if pos.valid & JACK_TICK_DOUBLE else float("nan")
        cycles.append((client.last_frame_time, state, pos.frame, pos.valid, pos.bar, pos.beat, pos.tick, tick_double,
                       pos.beats_per_bar, pos.beat_type, pos.ticks_per_beat, pos.beats_per_minute))
        blocks.append(np.stack([np.frombuffer(p.get_buffer(), dtype=np.float32).copy() for p in inputs]))

    with client:
        for port, source in zip(inputs, ports):
            client.connect(source, port)
        time.sleep(0.2)
        recording.set()
        began = time.monotonic()
        for at, action in sorted(actions):
            time.sleep(max(0.0, began + at - time.monotonic()))
            if action == "start":
                client.transport_start()
            elif action == "stop":
                client.transport_stop()
            elif action.startswith("locate:"):
                client.transport_frame = int(action.split(":")[1])
            else:
                raise SystemExit(f"unknown action {action}")
        time.sleep(max(0.0, began + seconds - time.monotonic()))
        recording.clear()
        time.sleep(0.2)

    audio = np.concatenate(blocks, axis=1) if blocks else np.zeros((len(ports), 0), np.float32)
    np.savez(out, audio=audio, first_frame=cycles[0][0] if cycles else 0, cycles=np.array(cycles, dtype=np.float64))


if __name__ == "__main__":
    main()
