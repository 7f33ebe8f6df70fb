#!/usr/bin/env python3
"""Writes synthetic takes for measuring TIMING, each with its truth beside it.

A take is what the first input of a musician's audio device would record while
Tocksley's click played: a player's notes, the click's own sound from the
speakers (its bleed into the microphone), and the room's noise. Each take
comes with the flags of `tocksley-cli render` that play its click, the round
trip, and the truth: every note's tick and offset, the extra notes, where
the bleed lies, and for each stretch of silent bars the player's tempo and
the offset of the note with which the click came back.

  notes     real instrument samples: the hydrogen drum kits (kicks, snares,
            claps, hats, toms, bongos), single notes of a General MIDI
            soundfont rendered by fluidsynth (piano, guitars, harp, marimba,
            vibraphone, pizzicato strings, banjo, koto, electric piano), and
            plucked (Karplus-Strong) and struck (modal) notes made here;
            each sample starts where it first comes within 40 dB of its
            peak, which is where its note is said to begin (a note that
            takes more than 1.5 ms from there to -20 dB is not used: it has
            no one place where it begins), and a drum sample of more than
            one stroke (a roll, an echo) is not used either; a pitched line
            is damped as each next note begins, as played on one string, or
            in two takes of five left to ring on under the notes after it
  offsets   drawn from a normal distribution of a mean from -30 to +30 ms and
            a spread from 3 to 20 ms; a player rests on some ticks, plays an
            extra note between ticks on others, and in the silent bars of the
            gap click drifts to a tempo of their own
  bleed     the click track that `tocksley-cli render` plays with the take's
            flags, delayed by the round trip (0 to 40 ms), filtered like a
            room (speaker and microphone band, early reflections, a short
            reverberation) and set -6 to -20 dB below the notes
  noise     pink room noise 35 to 55 dB below the notes
  rates     44.1 and 48 kHz

Usage: make_timing_takes.py OUT_DIR CLI [--takes N] [--seed S] [--seconds T]

Needs Debian's fluidsynth, fluid-soundfont-gm, hydrogen-drumkits, sox and
python3-numpy.
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ET

import numpy as np

DRUMKITS = "/usr/share/hydrogen/data/drumkits"
SOUNDFONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"]
RATES = (44100, 48000)
ONSET_SHARE = 0.01     # a note begins where it first comes within 40 dB of its peak

# General MIDI programs with a clear attack: piano, electric piano, harp,
# marimba, vibraphone, xylophone, nylon and steel guitars, banjo, koto, bass (the soundfonts' pizzicato
# swells over 50 ms: a bowed sound more than a plucked one).
PROGRAMS = {"piano": 0, "epiano": 4, "harp": 46, "marimba": 12, "vibes": 11, "xylophone": 13, "nylon": 24,
            "steel": 25, "banjo": 105, "koto": 107, "bass": 33}
DRUM_WORDS = {"kick": ("kick", "bassdrum", "bass drum", "bd"), "snare": ("snare",), "clap": ("clap",),
              "hat": ("hat", "hh"), "tom": ("tom",), "bongo": ("bongo", "conga", "perc")}


def decode(path, rate):
    raw = subprocess.run(["sox", "-V1", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1",
                          "-r", str(rate), "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").astype(np.float64)


def trimmed(samples, rate, longest=1.5):
    """The sample from where it first comes within 40 dB of its peak, faded out after `longest` seconds;
    none for a sound without a clear attack (more than 1.5 ms from -40 to -20 dB of its peak: a
    soundfont note that creeps in, which has no one place where it begins)."""
    peak = np.abs(samples).max()
    if peak <= 0:
        return None
    start = int(np.argmax(np.abs(samples) > ONSET_SHARE * peak))
    if np.argmax(np.abs(samples) > 0.1 * peak) - start > 0.0015 * rate:
        return None
    out = samples[start:start + int(longest * rate)].copy()
    fade = min(len(out), int(0.05 * rate))
    out[len(out) - fade:] *= np.linspace(1, 0, fade)
    return out / peak


def single_attack(sample, rate):
    """Whether the sound is one stroke: after its peak its envelope (5 ms maxima) never rises
    again by 6 dB over its lowest since, to within 20 dB of the peak (a roll, a flam or an
    echo baked into a kit's sample is several notes, not one)."""
    step = int(0.005 * rate)
    envelope = np.array([np.abs(sample[i:i + step]).max() for i in range(0, len(sample) - step, step)])
    if len(envelope) == 0:
        return True
    top = int(np.argmax(envelope))
    lowest = envelope[top]
    for value in envelope[top + 1:]:
        if value > 2 * lowest and value > 0.1 * envelope[top]:
            return False
        lowest = min(lowest, value)
    return True


def drum_samples(rng, rate, family):
    """Up to four samples of one drum family from the hydrogen kits."""
    found = []
    kits = sorted(os.listdir(DRUMKITS))
    rng.shuffle(kits)
    for kit in kits:
        try:
            root = ET.parse(os.path.join(DRUMKITS, kit, "drumkit.xml")).getroot()
        except (ET.ParseError, FileNotFoundError):
            continue
        ns = root.tag[:root.tag.index("}") + 1] if root.tag.startswith("{") else ""
        for instrument in root.iter(ns + "instrument"):
            name = (instrument.findtext(ns + "name") or "").lower()
            if not any(word in name for word in DRUM_WORDS[family]):
                continue
            files = [layer.findtext(ns + "filename") for layer in instrument.iter(ns + "layer")]
            files = [f for f in files if f] or [instrument.findtext(ns + "filename")]
            for f in files[-2:]:
                path = os.path.join(DRUMKITS, kit, f or "")
                if os.path.isfile(path):
                    sample = trimmed(decode(path, rate), rate)
                    if sample is not None and len(sample) > rate * 0.05 and single_attack(sample, rate):
                        found.append(sample)
            if len(found) >= 4:
                return found
    return found


def midi_file(path, program, pitches):
    """One note a pitch, two seconds apart, each at velocity 100, on channel 0."""
    def var_len(value):
        out = [value & 0x7F]
        value >>= 7
        while value:
            out.insert(0, (value & 0x7F) | 0x80)
            value >>= 7
        return bytes(out)
    events = [(0, bytes([0xC0, program]))]
    for i, pitch in enumerate(pitches):
        events.append(((i + 1) * 960, bytes([0x90, pitch, 100])))
        events.append(((i + 1) * 960 + 700, bytes([0x80, pitch, 0])))
    track, last = b"", 0
    for tick, data in events:
        track += var_len(tick - last) + data
        last = tick
    track += var_len(0) + b"\xff\x2f\x00"
    # 960 ticks a quarter at 30 BPM: two seconds a quarter.
    tempo = b"\x00\xff\x51\x03" + (2_000_000).to_bytes(3, "big")
    with open(path, "wb") as f:
        f.write(b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") + (960).to_bytes(2, "big"))
        body = tempo + track
        f.write(b"MTrk" + len(body).to_bytes(4, "big") + body)


def soundfont_samples(rng, rate, instrument, workdir):
    pitches = sorted(rng.sample(range(40, 84), 12))
    mid, raw = os.path.join(workdir, "notes.mid"), os.path.join(workdir, "notes.raw")
    midi_file(mid, PROGRAMS[instrument], pitches)
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(rate), "-O", "float", "-T", "raw", "-F", raw,
                    rng.choice(SOUNDFONTS), mid], check=True, stdout=subprocess.DEVNULL)
    audio = np.fromfile(raw, dtype="<f4").reshape(-1, 2).mean(axis=1).astype(np.float64)
    out = []
    for i in range(len(pitches)):
        start = int(((i + 1) * 2.0 - 0.001) * rate)
        sample = trimmed(audio[start:start + int(1.9 * rate)], rate)
        if sample is not None:
            out.append(sample)
    return out[:4]


def plucked_samples(rng, rate):
    """Karplus-Strong strings at four pitches."""
    out = []
    for _ in range(4):
        period = int(rate / rng.uniform(90, 600))
        buffer = rng_np(rng).uniform(-1, 1, period)
        n = int(1.2 * rate)
        y = np.zeros(n)
        y[:period] = buffer
        decay = rng.uniform(0.990, 0.998)
        for i in range(period, n):
            y[i] = decay * 0.5 * (y[i - period] + y[i - period - 1 if i - period - 1 >= 0 else 0])
        out.append(trimmed(y, rate))
    return out


def struck_samples(rng, rate):
    """Struck bars and bells: a few inharmonic partials, each dying away at its own rate, after a short noise hit."""
    out = []
    t = np.arange(int(1.2 * rate)) / rate
    for _ in range(4):
        f0 = rng.uniform(150, 1200)
        y = np.zeros_like(t)
        for ratio, gain in ((1.0, 1.0), (2.76, 0.5), (5.40, 0.25), (8.93, 0.12)):
            y += gain * np.sin(2 * np.pi * f0 * ratio * t + rng.uniform(0, 6.3)) * np.exp(-t * rng.uniform(3, 12) * ratio ** 0.5)
        y += 0.3 * rng_np(rng).standard_normal(len(t)) * np.exp(-t / 0.003)
        y *= np.minimum(1, t / 0.0005)
        out.append(trimmed(y, rate))
    return out


def rng_np(rng):
    return np.random.default_rng(rng.randrange(2 ** 32))


def pink(n, rng):
    spectrum = np.fft.rfft(rng_np(rng).standard_normal(n))
    f = np.arange(len(spectrum), dtype=np.float64)
    f[0] = 1
    spectrum /= np.sqrt(f)
    spectrum[0] = 0
    noise = np.fft.irfft(spectrum, n=n)
    return noise / np.sqrt(np.mean(noise ** 2))


def one_pole(x, coefficient, high=False):
    """A first-order low-pass (or the high-pass that is its complement)."""
    from scipy.signal import lfilter
    low = lfilter([1 - coefficient], [1, -coefficient], x)
    return x - low if high else low


def room(click, rate, rng, round_trip):
    """The click as a microphone across the room hears it: the speaker's and
    microphone's band, a few early reflections, a short reverberation, all a round trip late."""
    from scipy.signal import fftconvolve
    length = int(0.35 * rate)
    response = np.zeros(length)
    response[0] = 1.0
    for _ in range(rng.randint(2, 5)):
        response[int(rng.uniform(0.002, 0.025) * rate)] += rng.uniform(-0.5, 0.5)
    t = np.arange(length) / rate
    rt60 = rng.uniform(0.15, 0.5)
    response += 10 ** (rng.uniform(-22, -14) / 20) * rng_np(rng).standard_normal(length) * np.exp(-6.9 * t / rt60) * (t > 0.01)
    heard = fftconvolve(click, response)[:len(click)]
    heard = one_pole(heard, np.exp(-2 * np.pi * rng.uniform(2500, 9000) / rate))
    heard = one_pole(heard, np.exp(-2 * np.pi * rng.uniform(80, 250) / rate), high=True)
    return np.concatenate([np.zeros(round_trip), heard])[:len(click)]


def level_db(samples, rate):
    """The loudest 5 ms of a sound, in dB."""
    window = max(1, int(0.005 * rate))
    energy = np.convolve(samples ** 2, np.ones(window) / window, mode="valid")
    return 10 * np.log10(max(energy.max(), 1e-20))


def grid(rate, bpm, beats, ticks_per_beat, count_in, play, mute, total):
    """Every tick the engine plans: (sample, bar, beat, tick in beat, sounds), as its beat clock places them."""
    out = []
    exact, bar = 0.0, -count_in if count_in else 1
    beat_spacing = rate * 60.0 / bpm
    while int(exact) < total:
        counting_in = bar < 0
        per_beat = 1 if counting_in else ticks_per_beat
        silent = not counting_in and play and (bar - 1) % (play + mute) >= play
        for k in range(beats * per_beat):
            out.append((int(np.floor(exact)), bar, k // per_beat + 1, k % per_beat + 1, not silent, beat_spacing / per_beat))
            exact += beat_spacing / per_beat
        bar = 1 if bar == -1 else bar + 1
    return out


def render_click(cli, flags, rate, seconds, workdir):
    path = os.path.join(workdir, "click.wav")
    subprocess.run([cli, "render", *flags, "--rate", str(rate), "--seconds", f"{seconds:.3f}", "--out", path], check=True)
    from scipy.io import wavfile
    return wavfile.read(path)[1][:, 0].astype(np.float64)


def write_wav(path, rate, samples):
    pcm = np.clip(np.round(samples * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def fit_tempo(ticks, times, tick_numbers, spacing, bpm):
    """The player's tempo through a stretch: a straight line through its notes against their tick numbers."""
    if len(times) < 2:
        return None
    slope = np.polyfit(np.array(tick_numbers, dtype=float), np.array(times, dtype=float), 1)[0]
    return bpm * spacing / slope


def make_take(index, out, cli, master, seconds, workdir):
    rng = random.Random(master * 1000 + index)
    rate = RATES[index % 2]
    family = ["drums", "soundfont", "plucked", "struck", "drums", "soundfont"][index % 6]
    bpm = round(rng.uniform(60, 180), 1)
    beats = rng.choice([3, 4, 4, 4, 5, 6, 7])
    subdivision = rng.choice([1, 1, 2, 2, 3, 4]) if bpm < 130 else rng.choice([1, 1, 2])
    ticks_per_beat = {1: 1, 2: 2, 3: 3, 4: 4}[subdivision]
    count_in = rng.choice([0, 0, 1, 2])
    play, mute = rng.choice([(2, 1), (2, 2), (3, 1), (4, 2), (1, 1)])
    sound = rng.choice([0, 0, 0, 1, 2])
    accent = rng.choice([0, 1])
    flags = ["--bpm", str(bpm), "--beats", str(beats), "--subdivision", str(subdivision), "--sound", str(sound),
             "--accent", str(accent), "--play-bars", str(play), "--mute-bars", str(mute)]
    if count_in:
        flags += ["--count-in", str(count_in)]
    total = int(seconds * rate)
    ticks = grid(rate, bpm, beats, ticks_per_beat, count_in, play, mute, total)
    spacing = rate * 60.0 / bpm / ticks_per_beat

    if family == "drums":
        instrument = rng.choice(list(DRUM_WORDS))
        samples = drum_samples(rng, rate, instrument)
    elif family == "soundfont":
        instrument = rng.choice(list(PROGRAMS))
        samples = soundfont_samples(rng, rate, instrument, workdir)
    elif family == "plucked":
        instrument, samples = "karplus-strong", plucked_samples(rng, rate)
    else:
        instrument, samples = "modal bar", struck_samples(rng, rate)
    for _ in range(20):
        if samples:
            break
        # Every note this instrument gave creeps in: another instrument of the family.
        instrument = rng.choice(list(PROGRAMS))
        samples = soundfont_samples(rng, rate, instrument, workdir)
    if not samples:
        raise RuntimeError(f"take {index}: no samples for {instrument}")

    round_trip = int(rng.uniform(0, 0.040) * rate)
    mean_ms, sd_ms = rng.uniform(-30, 30), rng.uniform(3, 20)
    # The player plays every beat, or every tick with a subdivision they follow.
    every_tick = ticks_per_beat > 1 and rng.random() < 0.5
    limit = spacing / 3 - 0.004 * rate

    player = np.zeros(total + rate)
    notes, extras = [], []
    drift = 0.0            # samples ahead of or behind the grid in a silent stretch
    drift_rate = 0.0       # samples a tick
    in_gap = False
    for number, (sample, bar, beat, tick, sounds, tick_spacing) in enumerate(ticks):
        if bar < 1 or (tick > 1 and not every_tick):
            continue
        silent_bar = not sounds and play and (bar - 1) % (play + mute) >= play
        if silent_bar and not in_gap:
            # A tempo of their own through the stretch: up to 2.5 % away, within a third of a tick at its end.
            stretch_ticks = mute * beats * ticks_per_beat
            most = min(0.025 * spacing, 0.6 * (limit - abs(mean_ms) * rate / 1000) / stretch_ticks)
            drift_rate = rng.uniform(-1, 1) * max(0.0, most)
            drift = 0.0
        in_gap = silent_bar
        if silent_bar:
            drift += drift_rate
        elif drift != 0.0:
            drift *= 0.5        # back with the click within a few notes
        if rng.random() < 0.07:
            continue            # a rest
        for _ in range(100):
            offset = rng.gauss(mean_ms, sd_ms) * rate / 1000 + drift
            if abs(offset) < limit:
                break
        else:
            offset = np.clip(offset, -limit, limit)
        at = int(round(sample + round_trip + offset))
        if at < 0 or at >= total:
            continue
        notes.append({"sample": at, "tick": number, "bar": bar, "beat": beat, "tick_in_beat": tick,
                      "offset_ms": (at - round_trip - sample) * 1000.0 / rate})
        # An extra note now and then, half-way to the next tick.
        if rng.random() < 0.03:
            extra = int(round(sample + round_trip + tick_spacing * rng.uniform(0.45, 0.55)))
            if extra < total:
                extras.append(extra)

    # A pitched line is damped as the next note starts (played on one string or bar), or in
    # two takes of five left to ring on under the notes after it (a harp, a piano's pedal);
    # drums ring as they do.
    ring_on = family != "drums" and rng.random() < 0.4
    velocity = lambda: 10 ** (rng.uniform(-2, 2) / 20)
    starts = sorted([n["sample"] for n in notes] + extras)
    damp = int(0.01 * rate)
    for i, at in enumerate(starts):
        sample = rng.choice(samples) * velocity()
        if family != "drums" and not ring_on and i + 1 < len(starts):
            sample = sample[:starts[i + 1] - at + damp].copy()
            tail = min(damp, len(sample))
            sample[len(sample) - tail:] *= np.linspace(1, 0, tail)
        end = min(len(player), at + len(sample))
        player[at:end] += sample[:end - at]
    player = player[:total]

    notes_db = np.median([level_db(player[n["sample"]:n["sample"] + int(0.03 * rate)], rate) for n in notes])
    click = render_click(cli, flags, rate, seconds, workdir)[:total]
    bleed = room(click, rate, rng, round_trip)
    bleed_db = rng.uniform(-20, -6)
    bleed_peak = max(level_db(bleed[s + round_trip:s + round_trip + int(0.08 * rate)], rate)
                     for s, *_rest, sounds, _sp in ticks[:40] if sounds and s + round_trip < total) if np.any(bleed) else notes_db
    bleed *= 10 ** ((notes_db + bleed_db - bleed_peak) / 20)
    noise_db = rng.uniform(-55, -35)
    noise = pink(total, rng) * 10 ** ((notes_db + noise_db) / 20)

    take = player + bleed + noise
    scale = 10 ** (rng.uniform(-12, -3) / 20) / np.abs(take).max()
    name = f"take{index:02d}"
    write_wav(os.path.join(out, name + ".wav"), rate, take * scale)

    gaps = []
    numbers = {n["tick"]: n for n in notes}
    bar_ticks = {}
    for number, (_, bar, *_r) in enumerate(ticks):
        bar_ticks.setdefault(bar, []).append(number)
    bar = 1
    while bar in bar_ticks:
        if (bar - 1) % (play + mute) >= play and bar + 1 in bar_ticks:
            first, last = bar, bar
            while (last) % (play + mute) >= play and last + 1 in bar_ticks:
                last += 1
            if last + 1 not in bar_ticks:
                break
            span = [t for b in range(first, last + 1) for t in bar_ticks[b]]
            inside = [numbers[t] for t in span if t in numbers]
            back = [numbers[t] for t in bar_ticks[last + 1] if t in numbers]
            gaps.append({"first": first, "last": last,
                         "tempo_bpm": fit_tempo(ticks, [n["sample"] for n in inside], [n["tick"] for n in inside], spacing, bpm),
                         "return_ms": back[0]["offset_ms"] if back else None})
            bar = last + 1
        bar += 1

    truth = {"rate": rate, "flags": flags, "latency_ms": round_trip * 1000.0 / rate, "round_trip": round_trip,
             "instrument": f"{family}:{instrument}" + (" ringing" if ring_on else ""), "mean_ms": mean_ms, "sd_ms": sd_ms, "bleed_db": bleed_db,
             "noise_db": noise_db, "bpm": bpm, "beats": beats, "ticks_per_beat": ticks_per_beat,
             "spacing": spacing, "notes": notes, "extras": extras,
             "bleed": [s + round_trip for s, *_r, sounds, _sp in ticks if sounds and s + round_trip < total],
             "gaps": gaps}
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(truth, f)
    return name, truth


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("cli")
    parser.add_argument("--takes", type=int, default=24)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=45.0)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as workdir:
        for i in range(args.takes):
            name, truth = make_take(i, args.out, os.path.abspath(args.cli), args.seed, args.seconds, workdir)
            print(f"{name}: {truth['instrument']}, {truth['rate']} Hz, {truth['bpm']} BPM, "
                  f"{len(truth['notes'])} notes, mean {truth['mean_ms']:+.1f} sd {truth['sd_ms']:.1f} ms, "
                  f"bleed {truth['bleed_db']:.1f} dB at {truth['latency_ms']:.1f} ms", flush=True)


if __name__ == "__main__":
    sys.exit(main())
