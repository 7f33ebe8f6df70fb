#!/usr/bin/env bash
# Tocksley following JACK transport, led by klick -T through a tempo map of tempo
# and meter changes, on one JACK dummy server:
#   a minute in one jack_capture take of klick and Tocksley: every klick click with
#   one of Tocksley's within a millisecond, no drift from the first seconds to the
#   last, Tocksley's accent on each of klick's (beat 1 of klick's bar) and nowhere else;
#   then a recorder client that starts, relocates and stops the transport while it
#   records: every click on the first sample at or after its beat of the map (the
#   first after a relocate into the middle of a beat within a millisecond, as klick
#   publishes whole ticks), a start and a relocate onto a beat clicking on their very
#   first frame, and silence from the frame the transport stops.
# Usage: jack_transport_follow.sh PATH_TO_TOCKSLEY
set -euo pipefail
app=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
export JACK_DEFAULT_SERVER=tocksley-transport-follow
# The recorder client is Python, with JACK's own binding from Debian.
python=/usr/bin/python3
"$python" -c "import jack, numpy" 2> /dev/null || fail "python3-jack-client and python3-numpy are needed"

source "$harness/klick_transport.sh"

start_jack
start_display
start_klick_leading

appArgs=(--jack-transport follow)
start_app "$work/home"
clickPanel $accentButton

# --- One take of a minute of klick and Tocksley.
record_from_transport_start -p klick:out -p Tocksley:out_1

"$python" - "$work/take.wav" "$work/map.txt" "$harness" <<'PY' || fail "Tocksley does not follow klick's transport"
import sys
sys.path.insert(0, sys.argv[3])
from transport_checks import check_following_klick

# klick publishes whole ticks: its beat is known to a fraction of a sample, and Tocksley's
# clicks fall on the first sample at or after it.
check_following_klick(sys.argv[1], sys.argv[2], lambda offset: -1.0 < offset < 2.0)
PY

# --- Start, relocate and stop, driven and recorded by a client of the test's own.
rewind
"$python" - "$work/map.txt" "$harness" > "$work/events" <<'PY'
import math, sys
sys.path.insert(0, sys.argv[2])
from transport_checks import KlickMap
beats = KlickMap(sys.argv[1]).beats
# Onto the first beat of the 3/4 bars at 97 BPM (sounding on the frame located to), into the
# middle of an eighth of the 7/8 bars, and, while stopped, onto a bar line of the 4/4 at 133.
onBeat = math.ceil(beats[32 + 24 + 7][0] - 1e-6)
midBeat = math.ceil(beats[32 + 24 + 18 + 11][0] + 4321)
barLine = math.ceil(beats[32 + 24 + 18 + 28 + 12][0] - 1e-6)
print(f"--at 0.1 locate:0 --at 0.5 start --at 3.5 locate:{onBeat} --at 6.5 locate:{midBeat} --at 9 stop --at 10 locate:{barLine} --at 11 start")
PY
for attempt in 1 2 3; do
    transport stop
    sleep 0.5
    missed=$(server_xruns)
    "$python" "$harness/transport_recorder.py" "$work/moves.npz" 14 Tocksley:out_1 $(cat "$work/events") \
        2> "$work/recorder.log" || { tail "$work/recorder.log"; fail "the recorder client failed"; }
    [ "$(server_xruns)" = "$missed" ] && break
    echo "(take $attempt had xruns)"
done

"$python" - "$work/moves.npz" "$work/map.txt" "$harness" <<'PY' || fail "start, relocate and stop do not land on the sample"
import sys
sys.path.insert(0, sys.argv[3])
from transport_checks import KlickMap, Take

take, klickMap = Take(sys.argv[1]), KlickMap(sys.argv[2])
assert take.missed_cycles == 0, "the recorder missed a cycle"
ours = take.clicks(0)
found = {frame: accent for _, frame, accent in ours}
beats, worst, onFirstFrame = 0, 0, 0
for begin, end in take.stretches():
    start, stop = int(take.cycles[begin][2]), int(take.cycles[end - 1][2]) + take.period
    expected = klickMap.sounding(start, stop)
    clicked = [frame for sample, frame, _ in ours if begin * take.period <= sample < end * take.period]
    assert len(clicked) == len(expected), f"rolling from {start} to {stop}: {len(clicked)} clicks for {len(expected)} beats"
    for i, ((frame, bar), click) in enumerate(zip(expected, clicked)):
        # Relocated into the middle of a beat, the first click is as close as klick's whole ticks say.
        allowed = 48 if i == 0 and frame != start else 1
        assert abs(click - frame) <= allowed, f"beat at {frame}: Tocksley's click at {click}"
        assert found[click] == bar, f"beat at {frame}: accent {found[click]}, bar line {bar}"
        worst = max(worst, abs(click - frame) if allowed == 1 else 0)
    beats += len(expected)
    onFirstFrame += 1 if expected and expected[0][0] == start == clicked[0] else 0
    print(f"rolling from frame {start} to {stop}: {len(clicked)} clicks, the first at {clicked[0] if clicked else None} "
          f"for the beat at {expected[0][0] if expected else None}")
assert onFirstFrame >= 3, "a start or a relocate onto a beat did not click on its first frame"
# Not rolling (stopped, or starting again after a relocate), not a sample of sound.
for c in range(1, len(take.cycles)):
    if not take.rolling(c):
        assert take.last_sound(0, c * take.period, (c + 1) * take.period) is None, f"sound in cycle {c}, not rolling"
        if take.rolling(c - 1) and int(take.cycles[c][1]) == 0:
            print(f"stopped at frame {int(take.cycles[c][2])}: silent from there")
print(f"{beats} beats: every click on its beat's first sample (within {worst}; the first after a relocate into "
      f"a beat within a millisecond), accents on the bar lines")
PY

close_app
