#!/usr/bin/env python3
"""Builds a corpus of real music for LISTEN: songs and arrangements that other
people wrote, rendered here, with the written tempo and beats as the truth.

The music comes from MMA (Musical MIDI Accompaniment, Debian's mma), whose
authors wrote a library of grooves (the drums, bass, comping, strings and
arpeggios of a style: swing with walking bass, jazz combos, bebop, waltzes and
jazz waltzes, 6/8 and 12/8, bossa, rhumba, mambo, salsa, tango, rock, funk,
country, ballads, marches, lullabies, hymns...) and example songs:

  song      the example songs shipped with MMA, compiled by MMA's own authors
            (/usr/share/doc/mma/examples/*/NAME.mid), each excerpted twice, rendered
            with two different General MIDI sets;
  CLASS     one piece for every groove of MMA's standard library that keeps one
            tempo, at a tempo in the style's range, a variant of the groove drawn at
            random (walking bass, sustained strings, a "plus" solo part...), its
            chord chart taken from one of the example songs: swing, latin,
            straight, waltz, compound (6/8 and 12/8: the truth is the dotted
            quarter a listener taps), sparse (ballads, lullabies, hymns, arpeggios).

Each piece is rendered with fluidsynth and one of three General MIDI sets
(FluidR3, TimGM6mb, MuseScore General, in turn), and an excerpt of 25-30 s is
cut from a stretch of constant written tempo, starting inside the music past
its first two bars. The beat times come from the MIDI file's own tempo map:
every beat of the written metre (the quarter note, or in compound time the
dotted quarter) from the start of its first bar, with fluidsynth's latency
taken into account.

The pieces are split for good by a hash of their source's name (the song, or
the groove's file): a third of them, written to OUTPUT_DIR/heldout, is never
looked at while LISTEN is tuned; the rest goes to OUTPUT_DIR/tune. Each
directory has its own truth.csv (file,tempo,class,beat_unit,change_at) and
NAME.wav and NAME.beats beside it, as make_listen_corpus.py writes them, so
listen_accuracy.py measures either.

Usage: make_real_corpus.py OUTPUT_DIR
Deterministic: the same script writes the same corpus.
Needs Debian's mma, fluidsynth, fluid-soundfont-gm, timgm6mb-soundfont,
musescore-general-soundfont-small, python3-mido and python3-numpy.
"""

import os
import random
import re
import subprocess
import sys
import tempfile
import zlib

import mido
import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_listen_corpus as corpus  # noqa: E402  (its rendering and writing helpers)

MMA_EXAMPLES = "/usr/share/doc/mma/examples"
MMA_GROOVES = "/usr/share/mma/lib/stdlib"
SOUNDFONTS = (corpus.SOUNDFONT, corpus.SECOND_SOUNDFONT, corpus.FRESH_SOUNDFONT)

# The example songs that are songs (not demonstrations of one command), long enough for an excerpt.
SONGS = ["simple/bill-bailey", "simple/marine-hymn", "tutorial/fella2", "tutorial/deep-river", "aria/barb",
         "aria/bossa", "aria/girl", "aria/when-or-where", "midi-inc/frankie", "plectrum/lullaby2",
         "plectrum/mandala", "plectrum/pldemo", "triggers/hits", "riffs/riffs", "solo/solo", "rndset/rndchords",
         "after/after"]

# The charts the groove pieces play: the bars' chords of these songs.
CHART_SONGS = ["simple/bill-bailey", "tutorial/fella1", "aria/barb", "aria/girl", "aria/when-or-where",
               "midi-inc/frankie", "aria/bossa", "solo/solo"]

# groove file, class, lowest and highest tempo in MMA's own unit (the quarter; the
# eighth in grooves of six beats to the bar)
GROOVES = [
    ("swing", "swing", 110, 180), ("jazzcombo", "swing", 120, 180), ("fastswing", "swing", 170, 220),
    ("easyswing", "swing", 100, 140), ("slowjazz", "swing", 60, 85), ("mellowjazz", "swing", 90, 120),
    ("modernjazz", "swing", 110, 160), ("nitejazz", "swing", 70, 100), ("jazzguitar", "swing", 70, 110),
    ("bigband", "swing", 120, 170), ("dixie", "swing", 160, 200), ("countryswing", "swing", 110, 160),
    ("westernswing", "swing", 110, 160), ("shuffleboggie", "swing", 100, 140), ("boggiewoggie", "swing", 130, 170),
    ("blues", "swing", 80, 120), ("fastblues", "swing", 130, 170), ("slowblues", "swing", 55, 75),
    ("charleston", "swing", 180, 220), ("softshoe", "swing", 100, 130), ("foxtrot", "swing", 100, 130),
    ("quickstep", "swing", 170, 200), ("gypsyjazz", "swing", 160, 210), ("descendingjazz", "swing", 100, 140),
    ("folkyjazz", "swing", 90, 130), ("evansish", "swing", 70, 100), ("strut", "swing", 90, 120),
    ("ragtime", "swing", 80, 110), ("bebop", "swing", 180, 230),
    ("bossanova", "latin", 110, 140), ("rhumba", "latin", 100, 130), ("jazzrhumba", "latin", 100, 130),
    ("chacha", "latin", 110, 130), ("mambo", "latin", 160, 200), ("salsa", "latin", 160, 200),
    ("son", "latin", 90, 120), ("beguine", "latin", 100, 130), ("bolero", "latin", 90, 110),
    ("slowbolero", "latin", 70, 90), ("tango", "latin", 110, 130), ("lighttango", "latin", 110, 130),
    ("calypso", "latin", 100, 130), ("merengue", "latin", 120, 150), ("cubanguitar", "latin", 100, 130),
    ("50srock", "straight", 140, 180), ("60srock", "straight", 110, 140), ("8beat", "straight", 100, 130),
    ("basicrock", "straight", 100, 140), ("softrock", "straight", 90, 120), ("folkrock", "straight", 110, 140),
    ("bubblerock", "straight", 120, 140), ("boneym", "straight", 120, 135), ("rb", "straight", 90, 115),
    ("dsoul", "straight", 90, 110), ("bvfunk", "straight", 90, 110), ("ska", "straight", 140, 170),
    ("twist", "straight", 140, 160), ("jive", "straight", 150, 180), ("zydeco", "straight", 120, 150),
    ("trance", "straight", 130, 140), ("lfusion", "straight", 100, 130), ("polka", "straight", 100, 130),
    ("bluegrass", "straight", 120, 160), ("hillcountry", "straight", 100, 130), ("countryblues", "straight", 100, 130),
    ("desert", "straight", 90, 120), ("jazzrock", "straight", 100, 130), ("march", "straight", 100, 130),
    ("dixiemarch", "straight", 100, 130), ("bwmarch", "straight", 100, 130), ("showtune", "straight", 110, 140),
    ("broadway", "straight", 110, 140), ("popspiritual", "straight", 80, 100),
    ("waltz", "waltz", 100, 140), ("jazzwaltz", "waltz", 120, 170), ("fastjazzwaltz", "waltz", 170, 220),
    ("modernjazzwaltz", "waltz", 120, 160), ("countrywaltz", "waltz", 100, 140), ("frenchwaltz", "waltz", 130, 170),
    ("broadwaywaltz", "waltz", 120, 160), ("rockwaltz", "waltz", 100, 140), ("latinwaltz", "waltz", 110, 150),
    ("vienesewaltz", "waltz", 160, 200), ("arpeggiowaltz", "waltz", 90, 120),
    ("68march", "compound", 100, 130), ("68swing", "compound", 200, 290), ("blues68", "compound", 180, 260),
    ("arpeggio68", "compound", 180, 280), ("ballad68", "compound", 55, 75), ("blues128", "compound", 55, 75),
    ("rock-128", "compound", 60, 85), ("ballad128", "compound", 55, 75),
    ("pianoballad", "sparse", 60, 80), ("lullaby", "sparse", 60, 80), ("hymn", "sparse", 70, 100),
    ("arpeggio44", "sparse", 80, 110), ("guitarballad", "sparse", 70, 90), ("stringballad", "sparse", 60, 80),
    ("folkballad", "sparse", 80, 110), ("folk", "sparse", 100, 140), ("spiritual", "sparse", 70, 100),
    ("slowspiritual", "sparse", 55, 70), ("popballad", "sparse", 70, 90), ("rockballad", "sparse", 70, 90),
    ("rb-ballad", "sparse", 60, 75), ("slowcountry", "sparse", 70, 90), ("slowbroadway", "sparse", 70, 90),
    ("ballad", "sparse", 70, 90),
]

HELD_OUT_SHARE = 3     # one source in three is held out
SKIP_BARS = 2          # an excerpt starts past the piece's first bars (a count-in, an intro)


def held_out(source):
    return zlib.crc32(source.encode()) % HELD_OUT_SHARE == 0


def chart_of(song):
    """The chord of each bar of an MMA song: the first chord of each chord line
    (a repeat '/' keeps the last one, '* N' repeats the line N times)."""
    bars, last = [], None
    with open(os.path.join(MMA_EXAMPLES, song + ".mma")) as f:
        text = f.read()
    text = re.sub(r"(?ims)^\s*(begin|mset)\b.*?^\s*(end|endmset)\b", "", text)
    for line in text.splitlines():
        line = line.split("//")[0].strip()
        tokens = re.sub(r"^\d+\s+", "", line).split()
        chord = re.split(r"[z@]", tokens[0])[0] if tokens else ""
        if chord == "/" and last is not None:
            chord = last
        elif not re.fullmatch(r"[A-G][#b&]?(M|m|maj|min|dim|aug|sus|add|omit|[0-9]|b|#|\+|-|\(|\))*", chord):
            continue
        repeat = int(tokens[tokens.index("*") + 1]) if "*" in tokens[:-1] and tokens[tokens.index("*") + 1].isdigit() else 1
        bars += [chord] * repeat
        last = chord
    return bars


def grooves_in(groove_file):
    with open(os.path.join(MMA_GROOVES, groove_file + ".mma"), errors="replace") as f:
        names = re.findall(r"(?im)^\s*defgroove\s+(\S+)", f.read())
    playable = [n for n in names if not re.search(r"intro|end|fill|metronome|break", n, re.I)]
    return playable or names


def tempo_map(midi):
    """[(tick, microseconds a quarter)], time signatures [(tick, numerator, denominator)] and the last tick."""
    tempi, signatures, tick = [], [], 0
    for msg in mido.merge_tracks(midi.tracks):
        tick += msg.time
        if msg.type == "set_tempo":
            tempi.append((tick, msg.tempo))
        elif msg.type == "time_signature":
            signatures.append((tick, msg.numerator, msg.denominator))
    return tempi or [(0, 500000)], signatures or [(0, 4, 4)], tick


def seconds_at(tempi, tpq, tick):
    t, last_tick, us = 0.0, 0, 500000
    for at, tempo in tempi:
        if at >= tick:
            break
        t += (at - last_tick) * us / tpq / 1e6
        last_tick, us = at, tempo
    return t + (tick - last_tick) * us / tpq / 1e6


def note_ticks(midi):
    tick, starts = 0, []
    for msg in mido.merge_tracks(midi.tracks):
        tick += msg.time
        if msg.type == "note_on" and msg.velocity > 0:
            starts.append(tick)
    return np.array(starts)


def quarters_a_beat(midi, signature, quarters_a_bar=None):
    """The written beat in quarter notes: the quarter, or in compound time (6, 9 or 12
    eighths) the dotted quarter. MMA writes compound grooves with a bar of any number
    of quarters: a groove's own Time says how many (QUARTERS_A_BAR), and its eighths
    share them evenly (ballad68 spreads six eighths over four quarters). Without it,
    some compound music is in quarter-note triplets (a 12/8 feel: the quarter is the
    beat) and some has a quarter note a written eighth (six to the bar: the beat is
    three of them); where the notes fall within the quarter tells which."""
    numerator, denominator = signature[1], signature[2]
    if denominator != 8 or numerator % 3:
        return 4 / denominator
    if quarters_a_bar:
        return 3 * quarters_a_bar / numerator
    tpq = midi.ticks_per_beat
    phase = note_ticks(midi) % tpq
    near = lambda at: np.count_nonzero(np.abs(phase - at) < tpq / 24)
    thirds, halves, wholes = near(tpq / 3) + near(2 * tpq / 3), near(tpq / 2), near(0) + near(tpq)
    if thirds > halves:
        return 1.0
    return 1.5 if halves > 0.25 * wholes else 3.0


def render_midi(path, rate, workdir, soundfont):
    raw = os.path.join(workdir, "piece.raw")
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-r", str(rate), "-O", "float", "-T", "raw",
                    "-F", raw, soundfont, path], check=True, stdout=subprocess.DEVNULL)
    return np.fromfile(raw, dtype="<f4").reshape(-1, 2).astype(np.float64)


def excerpt(out, name, midi_path, origin_tick, rate, soundfont, latency, workdir, rng, quarters_a_bar=None):
    """Cuts an excerpt of 25-30 s from the longest stretch of constant tempo past the
    first bars; writes NAME.wav and NAME.beats. Returns (tempo, beat unit) or None when
    no stretch is long enough."""
    midi = mido.MidiFile(midi_path)
    tpq = midi.ticks_per_beat
    tempi, signatures, end_tick = tempo_map(midi)
    signature = [s for s in signatures if s[0] <= origin_tick][-1] if any(s[0] <= origin_tick for s in signatures) else signatures[0]
    beat_q = quarters_a_beat(midi, signature, quarters_a_bar)
    unit = "dotted-quarter" if beat_q > 1.0 else "quarter"
    # A compound beat too slow to tap (under 50 a minute) is counted in its eighths, as written.
    us_first = [tempo for t, tempo in tempi if t <= origin_tick][-1]
    if beat_q > 1.0 and 60e6 / us_first / beat_q < 50:
        beat_q, unit = beat_q / 3.0, "eighth"
    bar_ticks = tpq * 4 * signature[1] / signature[2]
    # Stretches of one tempo from the first bar on.
    changes = sorted({t for t, _ in tempi if t > origin_tick} | {origin_tick, end_tick})
    stretches = [(a, b) for a, b in zip(changes, changes[1:]) if b > a]
    first, last = max(stretches, key=lambda s: seconds_at(tempi, tpq, s[1]) - seconds_at(tempi, tpq, s[0]))
    us = [tempo for t, tempo in tempi if t <= first][-1]
    start_tick = max(first, origin_tick + SKIP_BARS * bar_ticks) if first == origin_tick else first + bar_ticks
    start = seconds_at(tempi, tpq, start_tick) + rng.uniform(0.3, 2.5)
    stop = seconds_at(tempi, tpq, last) - 0.5
    duration = min(round(rng.uniform(25, 30), 1), round(stop - start, 1))
    if duration < 18:
        return None
    audio = render_midi(midi_path, rate, workdir, soundfont)
    at = round((start + latency) * rate)
    audio = audio[at:at + round(duration * rate)].copy()
    if len(audio) < round(duration * rate) or np.abs(audio).max() == 0:
        return None
    corpus.write_wav(os.path.join(out, name + ".wav"), rate, corpus.to_peak(corpus.shape_ends(audio, rate), -rng.uniform(1, 6)))
    beat_ticks = beat_q * tpq
    beats, k = [], 0
    while (t := seconds_at(tempi, tpq, origin_tick + k * beat_ticks) - start) < duration:
        if t >= 0:
            beats.append(t)
        k += 1
    corpus.write_beats(os.path.join(out, name + ".beats"), beats)
    tempo = 60e6 / us / beat_q
    return round(tempo, 2), unit


def quarters_a_bar(groove_file):
    """The quarters in a bar of a groove of MMA's library, from its Time command."""
    with open(os.path.join(MMA_GROOVES, groove_file + ".mma"), errors="replace") as f:
        for line in f:
            if (m := re.match(r"\s*Time\s+(\d+)", line, re.IGNORECASE)):
                return int(m.group(1))
    return None


def groove_piece(path, groove, tempo, chart, seed):
    """An MMA file: the groove over the chart, one chord a bar, long enough for an excerpt."""
    bars_needed = int(70 * tempo / 60 / 3) + 8
    bars = (chart * (bars_needed // len(chart) + 1))[:bars_needed]
    with open(path, "w") as f:
        f.write(f"RndSeed {seed}\nTempo {tempo}\nGroove {groove}\n")
        f.writelines(f"{chord}\n" for chord in bars)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    truths = {"tune": {}, "heldout": {}}
    for part in truths:
        os.makedirs(os.path.join(out, part), exist_ok=True)
    charts = [chart_of(song) for song in CHART_SONGS]
    charts = [c for c in charts if len(c) >= 8]
    n = 0
    with tempfile.TemporaryDirectory() as workdir:
        latency = {(rate, font): corpus.fluidsynth_latency(rate, workdir, font) for rate in corpus.RATES
                   for font in SOUNDFONTS}

        def add(name, source, cls, midi_path, origin_tick, rng, quarters_a_bar=None):
            nonlocal n
            part = "heldout" if held_out(source) else "tune"
            rate, font = corpus.RATES[n % 2], SOUNDFONTS[n % 3]
            n += 1
            made = excerpt(os.path.join(out, part), name, midi_path, origin_tick, rate, font, latency[rate, font],
                           workdir, rng, quarters_a_bar)
            if made is None:
                print(f"{name}: no stretch of one tempo long enough", file=sys.stderr)
                return
            tempo, unit = made
            if not 50 < tempo < 240:
                print(f"{name}: written tempo {tempo} is outside what LISTEN adopts", file=sys.stderr)
                os.remove(os.path.join(out, part, name + ".wav"))
                os.remove(os.path.join(out, part, name + ".beats"))
                return
            # Named after the written beat's tempo, as the synthetic corpus is.
            final = f"{name}_{int(round(tempo))}"
            for ext in (".wav", ".beats"):
                os.replace(os.path.join(out, part, name + ext), os.path.join(out, part, final + ext))
            truths[part][final] = (tempo, cls, unit, None)

        for song in SONGS:
            midi_path = os.path.join(MMA_EXAMPLES, song + ".mid")
            tpq = mido.MidiFile(midi_path).ticks_per_beat
            for take in (1, 2):
                rng = random.Random(zlib.crc32(f"{song}{take}".encode()))
                # MMA starts a song one quarter into the file.
                add(f"song_{os.path.basename(song)}{take}", song, "song", midi_path, tpq, rng)
        for groove_file, cls, low, high in GROOVES:
            rng = random.Random(zlib.crc32(groove_file.encode()))
            groove = rng.choice(grooves_in(groove_file))
            tempo = rng.randint(low, high)
            chart = charts[zlib.crc32(groove_file.encode()) % len(charts)]
            source = os.path.join(workdir, "piece.mma")
            midi_path = os.path.join(workdir, "piece.mid")
            groove_piece(source, groove, tempo, chart, zlib.crc32(groove_file.encode()) % 10000)
            done = subprocess.run(["mma", "-f", midi_path, source], capture_output=True, text=True)
            if done.returncode or not os.path.exists(midi_path):
                print(f"{groove}: mma failed: {done.stdout[-300:]} {done.stderr[-300:]}", file=sys.stderr)
                continue
            add(f"{cls}_{re.sub(r'[^A-Za-z0-9]+', '', groove).lower()}", groove_file, cls, midi_path,
                mido.MidiFile(midi_path).ticks_per_beat, rng, quarters_a_bar(groove_file))
            os.remove(midi_path)
    for part, truth in truths.items():
        corpus.write_truth(os.path.join(out, part), truth)


if __name__ == "__main__":
    main()
