#!/usr/bin/env bash
# Tocksley leading JACK transport on a JACK dummy server, klick -j following it, and
# a recorder client of the test's own recording, at every cycle, the position
# Tocksley publishes beside Tocksley's and klick's output, in one take: START
# pressed in Tocksley starts the transport, the tempo typed while it rolls, a
# relocate into the middle of a beat from the recorder, STOP in Tocksley, a
# relocate while stopped and a start from the recorder.
#   Every position published is valid (bar from 1, beat 1..beats per bar, tick
#   0..ticks per beat - 1, the tick to a fraction as well); each of Tocksley's clicks
#   lies on the frame where the published position crosses a beat (its first sample
#   at or after), within one sample, and each crossing has its click, the accent on
#   the bar's first beat; klick -j clicks within a millisecond of every one of
#   Tocksley's clicks and is still running at the end; nothing sounds while stopped.
# Usage: jack_transport_lead.sh PATH_TO_TOCKSLEY
set -euo pipefail
app=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
export JACK_DEFAULT_SERVER=tocksley-transport-lead
python=/usr/bin/python3
"$python" -c "import jack, numpy" 2> /dev/null || fail "python3-jack-client and python3-numpy are needed"

source "$harness/klick_transport.sh"

start_jack
start_display
appArgs=(--jack-transport lead)
start_app "$work/home"
clickPanel $accentButton
clickPanel $bpmNumber "--repeat 2 1"
xdotool key ctrl+a type 97
xdotool key Return
sleep 0.5

klick -j -n klickj > "$work/klick.log" 2>&1 & klickPid=$!
pids+=($klickPid)
for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^klickj:out$' && break; sleep 0.1; done

type_tempo() { clickPanel $bpmNumber "--repeat 2 1"; xdotool key ctrl+a type "$1"; xdotool key Return; }

for attempt in 1 2 3; do
    transport stop
    sleep 0.3
    transport "locate 0"
    sleep 0.5
    missed=$(server_xruns)
    # Tocksley's own START and STOP, and a tempo typed while the transport rolls.
    ( sleep 1; clickPanel $startButton; sleep 5; type_tempo 133; sleep 10; clickPanel $startButton ) & presser=$!
    "$python" "$harness/transport_recorder.py" "$work/take.npz" 24 Tocksley:out_1 klickj:out \
        --at 12 locate:$(( 48000 * 9 + 4321 )) --at 18.5 locate:500000 --at 19.5 start 2> "$work/recorder.log" \
        || { tail "$work/recorder.log"; fail "the recorder client failed"; }
    wait $presser
    [ "$(server_xruns)" = "$missed" ] && break
    echo "(take $attempt had xruns)"
    type_tempo 97
done
kill -0 $klickPid 2> /dev/null || { tail "$work/klick.log"; fail "klick -j did not follow Tocksley's transport to the end"; }

"$python" - "$work/take.npz" "$harness" <<'PY' || fail "the position Tocksley publishes and its clicks disagree"
import math, sys
sys.path.insert(0, sys.argv[2])
from transport_checks import Take

take = Take(sys.argv[1])
assert take.missed_cycles == 0, "the recorder missed a cycle"
rate = 48000

# Every position published: bar, beat and tick within their ranges, the fraction within the tick. A
# locate while stopped shows, for the one cycle JACK takes to carry it out, the request itself,
# which claims no position.
carrying = [c for c in range(len(take.cycles)) if not take.rolling(c) and not int(take.cycles[c][3]) & 0x10]
assert not any(c + 1 in carrying for c in carrying), "cycles in a row without Tocksley's position"
published = [take.cycles[c] for c in range(len(take.cycles)) if c not in carrying]
assert all(int(c[3]) & 0x10 for c in published), "a cycle without Tocksley's position"
for c in published:
    bar, beat, tick, exact, perBar, tpb = int(c[4]), int(c[5]), int(c[6]), c[7], c[8], c[10]
    assert int(c[3]) & 0x200, "no fraction of the tick"
    assert bar >= 1 and 1 <= beat <= perBar and 0 <= tick < tpb and tick <= exact < tick + 1, f"invalid position {c}"
tempi = sorted({round(c[11], 3) for c in published})
print(f"{len(published)} cycles, every position valid ({len(carrying)} carrying out a locate while stopped); tempi published {tempi}, meter {int(published[0][8])}/{int(published[0][9])}")
assert 97.0 in tempi and 133.0 in tempi, "the tempo typed was not published"

# Where the published position crosses a beat in each rolling cycle: the first sample at or after it.
expected = []
for c in range(len(take.cycles)):
    if not take.rolling(c):
        continue
    _, _, frame, _, bar, beat, tick, exact, perBar, _, tpb, bpm = take.cycles[c]
    within = beat - 1 + exact / tpb
    nextBeat = within if within == math.floor(within) else math.floor(within) + 1
    crossing = frame + (nextBeat - within) * 60.0 * rate / bpm
    while crossing < frame + take.period:
        sounding = math.ceil(crossing - 1e-6)
        if sounding < frame + take.period:
            expected.append((c * take.period + sounding - int(frame), int(nextBeat) % int(perBar) == 0))
        nextBeat += 1
        crossing = frame + (nextBeat - within) * 60.0 * rate / bpm

ours = take.clicks(0)
assert len(ours) == len(expected), f"{len(ours)} clicks of Tocksley, {len(expected)} beats crossed"
worst = max(abs(o[0] - e[0]) for o, e in zip(ours, expected))
assert worst <= 1, f"a click {worst} samples from where the position crosses its beat"
assert all(o[2] == e[1] for o, e in zip(ours, expected)), "an accent off the published bar's first beat"
print(f"{len(ours)} clicks of Tocksley, each within {worst} samples of the frame where the position it publishes "
      f"crosses a beat; {sum(1 for e in expected if e[1])} bars, each with the accent")

for c in range(len(take.cycles)):
    if not take.rolling(c):
        assert take.last_sound(0, c * take.period, (c + 1) * take.period) is None, f"sound in cycle {c}, not rolling"
starts = [int(take.cycles[b][2]) for b, _ in take.stretches()]
firsts = [next((o[1] for o in ours if o[0] >= b * take.period), None) for b, _ in take.stretches()]
print(f"rolling from frames {starts}: first clicks at {firsts}; silent while stopped")

klick = take.clicks(1)
offsets = [min((k[0] - o[0] for k in klick), key=abs) for o in ours]
worstKlick = max(offsets, key=abs)
print(f"klick -j: {len(klick)} clicks, within {abs(worstKlick)} samples of each of Tocksley's (worst {worstKlick:+d})")
assert abs(worstKlick) <= rate // 1000, "klick -j more than a millisecond from Tocksley"
PY

close_app
