"""What the JACK transport tests measure, shared by them: clicks found in a
recording with which of them are accents, klick's tempo maps as exact beat
frames, and the transport as a recorder client saw it, cycle by cycle."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from click_onsets import onsets  # noqa: E402


def clicks(signal, min_silence=1000, threshold=1e-4):
    """Each click's first sample, and whether it is an accent: klick's emphasised
    beat and Tocksley's accent are higher in pitch than their other clicks, so
    they cross zero more often in their first 5 ms."""
    found = [o for o in onsets(signal, min_silence, threshold) if o + 240 < len(signal)]
    crossings = [sum(1 for i in range(o + 1, o + 240) if (signal[i - 1] < 0) != (signal[i] < 0)) for o in found]
    if not crossings or max(crossings) - min(crossings) <= 2:
        return [(o, False) for o in found]
    middle = (max(crossings) + min(crossings)) / 2
    return [(o, z > middle) for o, z in zip(found, crossings)]


class KlickMap:
    """A klick tempo map of constant-tempo sections ("bars meter tempo"), its tempo
    in quarter notes as klick counts it, each beat's exact frame from frame 0."""

    def __init__(self, path, rate=48000):
        self.beats = []  # (exact frame, is the bar's first)
        frame = 0.0
        for line in open(path):
            line = line.split("#")[0].strip()
            if not line:
                continue
            bars, meter, tempo = line.split()[:3]
            per_bar, value = (int(x) for x in meter.split("/"))
            samples_per_beat = 60.0 * rate / (float(tempo) * value / 4.0)
            for _ in range(int(bars)):
                for beat in range(per_bar):
                    self.beats.append((frame, beat == 0))
                    frame += samples_per_beat
        self.end = frame

    def sounding(self, start, end):
        """The beats whose first sample at or after them lies in [start, end): (sample, is the bar's first)."""
        return [(math.ceil(f - 1e-6), bar) for f, bar in self.beats if start <= math.ceil(f - 1e-6) < end]


class Take:
    """A recording of transport_recorder.py: each channel's clicks on the transport's
    frames, and the cycles' transport states."""

    def __init__(self, path):
        import numpy as np
        data = np.load(path)
        self.audio = data["audio"]
        self.cycles = data["cycles"]
        self.period = self.audio.shape[1] // max(1, len(self.cycles))
        frames = self.cycles[:, 0]
        self.missed_cycles = int(sum(1 for a, b in zip(frames, frames[1:]) if b - a != self.period))

    def rolling(self, cycle):
        return int(self.cycles[cycle][1]) == 1

    def transport_frame(self, sample):
        cycle = sample // self.period
        return int(self.cycles[cycle][2]) + sample % self.period

    def clicks(self, channel):
        """(sample in the take, transport frame, accent) of each click."""
        return [(o, self.transport_frame(o), accent) for o, accent in clicks(list(self.audio[channel]))]

    def last_sound(self, channel, start, end):
        """The last sample in [start, end) that is not silent, or None."""
        import numpy as np
        loud = np.nonzero(np.abs(self.audio[channel][start:end]) > 1e-6)[0]
        return start + int(loud[-1]) if len(loud) else None

    def stretches(self):
        """The runs of cycles in which the transport rolled on without a jump: (first cycle, last cycle + 1)."""
        runs, begin = [], None
        for c in range(len(self.cycles)):
            continues = (begin is not None and self.rolling(c)
                         and self.cycles[c][2] - self.cycles[c - 1][2] == self.period)
            if begin is not None and not continues:
                runs.append((begin, c))
                begin = None
            if begin is None and self.rolling(c):
                begin = c
        if begin is not None:
            runs.append((begin, len(self.cycles)))
        return runs
