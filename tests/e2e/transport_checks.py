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


def check_following_klick(take_path, map_path, from_exact):
    """A take of klick (first channel) and a follower (second) on klick -T's transport,
    started from frame 0: every klick click with one of the follower's within a
    millisecond, each of the follower's clicks from_exact(offset in samples) of its
    beat's exact frame from the first seconds to the last (no drift), and the
    follower's accents on klick's and nowhere else. Prints what it measured."""
    import statistics
    from click_onsets import read_channels

    rate, (klick, ours) = read_channels(take_path)
    klickMap = KlickMap(map_path, rate)
    klickClicks = clicks(klick)
    # The transport started from frame 0 at klick's first click; after the map's end, klick is silent.
    start = klickClicks[0][0]
    ourClicks = [c for c in clicks(ours) if c[0] < start + klickMap.end - 1000]
    assert len(klickClicks) == len(klickMap.beats), \
        f"{len(klickClicks)} clicks of klick for the map's {len(klickMap.beats)} beats"

    pairs = []
    for (position, accent), (exact, bar) in zip(klickClicks, klickMap.beats):
        nearest = min(ourClicks, key=lambda c: abs(c[0] - position))
        pairs.append((position, nearest[0] - position, accent, nearest[1], nearest[0] - start - exact,
                      position - start - exact))

    offsets = [p[1] for p in pairs]
    worst = max(offsets, key=abs)
    span = (klickClicks[-1][0] - klickClicks[0][0]) / rate
    print(f"{len(klickClicks)} clicks of klick over {span:.1f} s, {len(ourClicks)} of the follower: each within "
          f"{abs(worst)} samples of klick's (mean {statistics.mean(offsets):+.2f}, worst {worst:+d} at {rate} Hz)")
    # From the map's exact beat times: klick's on the last sample at or before each, the
    # follower's as close as what klick publishes tells; the same in the first ten seconds
    # as in the last.
    ourFromExact = [p[4] for p in pairs]
    klickFromExact = [p[5] for p in pairs]
    firstTen = [p[4] for p in pairs if p[0] < start + 10 * rate]
    lastTen = [p[4] for p in pairs if p[0] > klickClicks[-1][0] - 10 * rate]
    print(f"from the map's exact beats: follower {min(ourFromExact):+.2f}..{max(ourFromExact):+.2f} samples "
          f"(first 10 s {min(firstTen):+.2f}..{max(firstTen):+.2f}, last 10 s {min(lastTen):+.2f}..{max(lastTen):+.2f}), "
          f"klick {min(klickFromExact):+.2f}..{max(klickFromExact):+.2f}")
    accents = sum(1 for p in pairs if p[2])
    print(f"{accents} bars of klick, {sum(1 for p in pairs if p[2] and p[3])} with the follower's accent; "
          f"{sum(1 for p in pairs if p[3] and not p[2])} accents elsewhere")

    assert span > 60, "the take holds less than a minute of klick"
    assert len(ourClicks) == len(klickClicks), "the follower clicked where klick did not, or not where it did"
    assert abs(worst) <= rate // 1000, "a click more than a millisecond from klick's"
    assert all(from_exact(o) for o in ourFromExact), "a click further from its beat than klick's position says: a drift"
    assert accents > 20 and all(p[2] == p[3] for p in pairs), "the follower's beat 1 is not on klick's"
