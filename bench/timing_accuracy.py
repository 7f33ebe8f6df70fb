#!/usr/bin/env python3
"""Runs `tocksley-cli timing` over the takes that make_timing_takes.py wrote and
prints how close its figures come to the truth beside each take.

For every take, and over all of them:
  found       the share of the player's notes reported on their own tick
  extra       notes reported that the player did not play, and the extra
              notes counted against those played (as a share of the notes)
  bleed       notes reported where only the click's own sound was
  within 2ms  the share of the notes found whose offset is within 2 ms of the truth
  mean, sd    the error of the run's mean offset and spread
  gap tempo   the largest error of a silent stretch's tempo, in BPM
  return      the largest error of the offset with which the click came back

Usage: timing_accuracy.py TAKES_DIR CLI [-v] [--block N]
"""

import argparse
import glob
import json
import os
import statistics
import subprocess
import sys


def run(cli, take, truth, block):
    args = [cli, "timing", "--in", take, *truth["flags"], "--latency-ms", repr(truth["latency_ms"]), "--block", str(block)]
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{take}: {result.stderr.strip()}")
    notes, figures, gaps = [], {}, []
    for line in result.stdout.splitlines():
        if not line.startswith("#"):
            t, bar, beat, tick, offset = line.split(",")
            notes.append((float(t), int(bar), int(beat), int(tick), float(offset)))
            continue
        words = line[1:].split()
        if words and words[0] in ("notes", "extra", "mean_ms", "sd_ms"):
            figures[words[0]] = float(words[1])
        elif words and words[0] == "gap":
            first, last = (int(x) for x in words[1].split("-"))
            gaps.append({"first": first, "last": last, "tempo_bpm": float(words[3]), "return_ms": float(words[5])})
    return notes, figures, gaps


def population_sd(values):
    return statistics.pstdev(values) if len(values) > 1 else 0.0


def measure(cli, take, block):
    truth = json.load(open(take[:-4] + ".json"))
    rate = truth["rate"]
    notes, figures, gaps = run(cli, take, truth, block)
    by_tick = {(n["bar"], n["beat"], n["tick_in_beat"]): n for n in truth["notes"]}
    played = set(by_tick)
    found, errors, spurious, bleed = 0, [], 0, 0
    bleed_times = truth["bleed"]
    for t, bar, beat, tick, offset in notes:
        key = (bar, beat, tick)
        heard = t * rate
        if key in by_tick and abs(heard - by_tick[key]["sample"]) < truth["spacing"] / 3:
            found += 1
            errors.append(offset - by_tick[key]["offset_ms"])
            played.discard(key)
        else:
            spurious += 1
            if any(abs(heard - b) < 0.01 * rate for b in bleed_times):
                bleed += 1
    truth_offsets = [n["offset_ms"] for n in truth["notes"]]
    extra_over = max(0, figures.get("extra", 0) - len(truth["extras"]))
    gap_tempo, gap_return = [], []
    reported = {(g["first"], g["last"]): g for g in gaps}
    for g in truth["gaps"]:
        r = reported.get((g["first"], g["last"]))
        if r is None:
            gap_tempo.append(float("inf"))
            continue
        if g["tempo_bpm"] is not None:
            gap_tempo.append(abs(r["tempo_bpm"] - g["tempo_bpm"]))
        if g["return_ms"] is not None:
            gap_return.append(abs(r["return_ms"] - g["return_ms"]))
    return {
        "name": os.path.basename(take)[:-4], "truth": truth, "notes": len(truth["notes"]), "found": found,
        "spurious": spurious, "extra_over": extra_over, "bleed": bleed,
        "within2": sum(abs(e) <= 2.0 for e in errors), "errors": errors,
        "mean_error": abs(figures.get("mean_ms", 0) - statistics.mean(truth_offsets)),
        "sd_error": abs(figures.get("sd_ms", 0) - population_sd(truth_offsets)),
        "gap_tempo": gap_tempo, "gap_return": gap_return,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("takes")
    parser.add_argument("cli")
    parser.add_argument("--block", type=int, default=512)
    parser.add_argument("-v", action="store_true")
    args = parser.parse_args()
    results = [measure(args.cli, take, args.block) for take in sorted(glob.glob(os.path.join(args.takes, "*.wav")))]
    if not results:
        print("no takes")
        return 1
    if args.v:
        for r in results:
            t = r["truth"]
            worst = max((abs(e) for e in r["errors"]), default=0)
            print(f"{r['name']} {t['instrument']:<30} {t['rate']} {t['bpm']:>5} bpm bleed {t['bleed_db']:5.1f} dB "
                  f"rt {t['latency_ms']:4.1f} ms: found {r['found']}/{r['notes']} spurious {r['spurious']} "
                  f"(bleed {r['bleed']}) extra+{r['extra_over']} within2 {r['within2']}/{r['found']} (worst {worst:.1f}) "
                  f"mean err {r['mean_error']:.2f} sd err {r['sd_error']:.2f} "
                  f"gap tempo {max(r['gap_tempo'], default=0):.2f} return {max(r['gap_return'], default=0):.2f}")
    notes = sum(r["notes"] for r in results)
    found = sum(r["found"] for r in results)
    spurious = sum(r["spurious"] for r in results)
    extra_over = sum(r["extra_over"] for r in results)
    within = sum(r["within2"] for r in results)
    tempo = [e for r in results for e in r["gap_tempo"]]
    back = [e for r in results for e in r["gap_return"]]
    print(f"takes {len(results)}, notes {notes}")
    print(f"found {found / notes:.2%} (at least 98 %)")
    print(f"extra {(spurious + extra_over) / notes:.2%} (at most 1 %): {spurious} reported notes not played, "
          f"{extra_over} extra notes counted beyond those played")
    print(f"bleed counted as notes {sum(r['bleed'] for r in results)} (none)")
    print(f"offsets within 2 ms {within / max(1, found):.2%} (at least 95 %)")
    print(f"mean error: largest {max(r['mean_error'] for r in results):.2f} ms (within 1 ms); "
          f"takes over 1 ms: {sum(r['mean_error'] > 1 for r in results)}")
    print(f"spread error: largest {max(r['sd_error'] for r in results):.2f} ms (within 1.5 ms); "
          f"takes over 1.5 ms: {sum(r['sd_error'] > 1.5 for r in results)}")
    print(f"gaps {len(tempo)}: tempo error largest {max(tempo, default=0):.3f} BPM (within 0.3), over: {sum(e > 0.3 for e in tempo)}; "
          f"return error largest {max(back, default=0):.2f} ms (within 3), over: {sum(e > 3 for e in back)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
