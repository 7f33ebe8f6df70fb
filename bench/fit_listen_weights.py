#!/usr/bin/env python3
"""Fits the weights by which LISTEN scores the metrical levels of the music.

Runs tocksley-listen-evidence over every excerpt of a corpus made by
make_listen_corpus.py: every quarter of a second it writes, for each candidate
beat the detector has found, its tempo and the terms of LevelEvidence. A candidate
within 4 % of the excerpt's tempo is the written beat (for a tempo change, only
from 4 s after the change on). The weights are those of a conditional logit: at
each moment, the score exp (w . terms) of the written beat, over the sum of the
candidates' scores, should be as high as it can, with a little L2 penalty.

Prints how often the written beat scores highest among the candidates, for each
group of excerpts (the first, second and third takes, the recorded loops) with the
weights fitted on the other groups, then the weights fitted on all of them, as
the initializer of LevelEvidence::weights.

With --with DIR (as often as wanted), the excerpts of another corpus with a
truth.csv (make_real_corpus.py's tune part, never its held-out part) are fitted
on as well, as a group of their own named after the directory, each of its
moments weighing --with-weight W (default 1) beside one of CORPUS_DIR's: the
weights in LevelEvidence were fitted with --with tune --with-weight 0.3, the
most that real music could weigh without losing an excerpt of the synthetic
corpus.

Usage: fit_listen_weights.py CORPUS_DIR TOCKSLEY_LISTEN_EVIDENCE [--with DIR ...] [--with-weight W]
                             [--penalty L] [--jobs N]
Needs Debian's python3-numpy and python3-scipy.
"""

import argparse
import csv
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from scipy.optimize import minimize

GROUPS = ("take1", "take2", "take3", "recorded")
TERMS = ("log periodicity", "log bars", "log (1 - 0.9 grouping)", "octaves from 110 BPM", "its square",
         "octaves from the written notes a beat", "its square", "periodicity at halves", "at thirds",
         "at two thirds", "at three halves", "half-way strength", "third-way strength", "ternary")


def group_of(name):
    if name.startswith("real_"):
        return "recorded"
    if name.endswith("_take2"):
        return "take2"
    if name.endswith("_take3"):
        return "take3"
    return "take1"


def moments(tool, corpus, row):
    """(group, [(terms of each candidate, whether it is the written beat)]) for each moment of an excerpt."""
    tempo = float(row["tempo"])
    change_at = float(row["change_at"]) if row["change_at"] else None
    done = subprocess.run([tool, os.path.join(corpus, row["file"])], capture_output=True, text=True, check=True)
    lines = np.array([[float(v) for v in line.split()] for line in done.stdout.splitlines()])
    out = []
    if not len(lines):
        return out
    for t in np.unique(lines[:, 0]):
        if change_at is not None and t < change_at + 4.0:
            continue
        at = lines[lines[:, 0] == t]
        written = np.abs(at[:, 1] - tempo) <= 0.04 * tempo
        if written.any() and len(at) > 1:
            out.append((at[:, 2:], written.astype(float)))
    return out


def loss(weights, data, penalty):
    """The mean of each moment's weight times the log-loss of its written beat, with an L2 penalty."""
    total, gradient, mass = 0.0, np.zeros_like(weights), 0.0
    for terms, written, weight in data:
        scores = terms @ weights
        scores -= scores.max()
        p = np.exp(scores)
        p /= p.sum()
        target = written / written.sum()
        total -= weight * np.sum(target * np.log(p + 1e-12))
        gradient -= weight * (terms.T @ (target - p))
        mass += weight
    return total / mass + penalty * weights @ weights, gradient / mass + 2 * penalty * weights


def fit(data, penalty):
    return minimize(loss, np.zeros(len(TERMS)), args=(data, penalty), jac=True, method="L-BFGS-B").x


def top1(weights, data):
    return np.mean([written[np.argmax(terms @ weights)] for terms, written, _ in data])


def main():
    parser = argparse.ArgumentParser(description="Fits the weights of LevelEvidence.")
    parser.add_argument("corpus")
    parser.add_argument("tool")
    parser.add_argument("--penalty", type=float, default=1e-3)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--with", dest="others", action="append", default=[], metavar="DIR",
                        help="another corpus to fit on, as a group of its own")
    parser.add_argument("--with-weight", type=float, default=1.0, metavar="W",
                        help="what a moment of the other corpora weighs beside one of CORPUS_DIR's")
    args = parser.parse_args()

    groups = list(GROUPS) + [os.path.basename(os.path.normpath(d)) for d in args.others]
    jobs = []
    for corpus in [args.corpus] + args.others:
        for r in csv.DictReader(open(os.path.join(corpus, "truth.csv"))):
            if float(r["tempo"]) > 0:
                group = group_of(r["file"][:-4]) if corpus == args.corpus else os.path.basename(os.path.normpath(corpus))
                jobs.append((corpus, r, group, 1.0 if corpus == args.corpus else args.with_weight))
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        per_excerpt = list(pool.map(lambda job: moments(args.tool, job[0], job[1]), jobs))
    data = {g: [] for g in groups}
    for (_, _, group, weight), found in zip(jobs, per_excerpt):
        data[group].extend((terms, written, weight) for terms, written in found)

    for held in groups:
        if data[held]:
            rest = [m for g in groups if g != held for m in data[g]]
            print(f"{held:9s} written beat scored highest at {100 * top1(fit(rest, args.penalty), data[held]):.1f} % "
                  f"of {len(data[held])} moments (weights fitted on the other groups)")

    weights = fit([m for g in groups for m in data[g]], args.penalty)
    print("const LevelEvidence::Terms LevelEvidence::weights {")
    for w, name in zip(weights, TERMS):
        print(f"    {w:+.4f},  // {name}")
    print("};")


if __name__ == "__main__":
    main()
