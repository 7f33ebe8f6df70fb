#!/usr/bin/env bash
# TIMING end to end: the real binary in a real window on a JACK dummy server, with a
# synthetic player between its output and its input.
#   "Measure latency..." on the Audio Setup page measures the loop through the player
#   (passing the output straight back) and keeps it in the latency file.
#   The gap click is chosen on the Practice page. The player then plays a drum note on
#   every click, a known offset from it (mean 12 ms, spread 6 ms), and through the silent
#   bars by itself, rushing; the click's own sound leaks in 12 dB down. TIMING is switched
#   on on the Timing page and the clicks run 34 s.
#   At STOP the run is in the practice log with the figures the Timing page shows: the
#   notes (95 % of those played or more, none invented), mean (within 1 ms) and spread
#   (within 1.5 ms) are checked against what the player played.
# Usage: jack_timing.sh path/to/tocksley   (SHOT=FILE keeps a picture of the Timing page mid-run)
set -euo pipefail
app=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
here=$harness
ulimit -f 200000

start_jack
start_display

wait_for_port() { for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -x "$1" > /dev/null && return 0; sleep 0.1; done; fail "no port $1"; }

/usr/bin/python3 "$here/timing_player.py" player "$work/truth.txt" 12 6 7 > "$work/player.log" 2>&1 & playerPid=$!
pids+=($playerPid)
wait_for_port player:out

start_app "$work/home"
wait_for_port Tocksley:out_1
wait_for_port Tocksley:in_1

# Only the player between the output and the input.
for port in $(jack_lsp -c Tocksley:in_1 2> /dev/null | sed -n "s/^ \+//p"); do jack_disconnect "$port" Tocksley:in_1 || true; done
jack_connect Tocksley:out_1 player:in
jack_connect player:out Tocksley:in_1

# Tabs: Tocksley, Audio Setup, Practice, Songs, Timing.
tab() { xdotool mousemove --window "$window" "$1" 15 click 1; sleep 0.5; }
audioSetupTab=130; practiceTab=215; timingTab=390

tab $audioSetupTab
sleep 0.5
# "Measure latency..." heads the latency row, above the Link option at the page's foot.
# A measurement through a cycle the server missed (an xrun, on a loaded machine) comes
# back shifted and is refused in words, as it should be: the musician measures again,
# and so does the test, only then.
latencyFile="$work/home/.config/Orlavane/Tocksley/latency.xml"
for attempt in 1 2 3; do
    missed=$(server_xruns)
    clickPanel 60 482
    for _ in $(seq 1 150); do [ -s "$latencyFile" ] && break; sleep 0.1; done
    [ -s "$latencyFile" ] && break
    import -window "$window" "$work/setup-$attempt.png"
    [ "$(server_xruns)" = "$missed" ] && fail "no round trip was kept after Measure latency, with no xrun to spoil it"
    echo "(the measurement $attempt had xruns)"
done
[ -s "$latencyFile" ] || fail "every measurement of the round trip had xruns"
roundTrip=$(sed -n 's/.*round_trip_samples="\([0-9]*\)".*/\1/p' "$latencyFile")
echo "the loop through the player: $roundTrip samples, kept in the latency file"

# The gap click: its menu's next choice after "off".
tab $practiceTab
clickPanel 200 312
xdotool key Down Return
sleep 0.5

tab $timingTab
clickPanel 60 24
kill -USR1 "$playerPid"
xruns=$(server_xruns)
xdotool key space
sleep 20
[ -n "${SHOT:-}" ] && import -window "$window" "$SHOT"
sleep 14
# The player stops before the clicks do: every note it scheduled is heard in the run.
kill -USR2 "$playerPid"
sleep 1
xdotool key space
sleep 1

log="$work/home/.config/Orlavane/Tocksley/practice-log.csv"
[ -s "$log" ] || fail "the run was not logged"
[ "$(server_xruns)" = "$xruns" ] || echo "(the server logged xruns during the run)"
tail -n 1 "$log"

/usr/bin/python3 - "$log" "$work/truth.txt" <<'PY' || fail "the figures are not the player's"
import csv, statistics, sys
rows = list(csv.reader(open(sys.argv[1])))
run = dict(zip(rows[0], rows[-1]))
played = [float(x) for x in open(sys.argv[2])]
notes, mean, sd = int(run["notes"]), float(run["mean_ms"]), float(run["sd_ms"])
truth_mean, truth_sd = statistics.mean(played), statistics.pstdev(played)
print(f"TIMING: {notes} notes, mean {mean:+.2f} ms, spread {sd:.2f} ms; "
      f"the player: {len(played)} notes, mean {truth_mean:+.2f} ms, spread {truth_sd:.2f} ms")
assert float(run["duration_s"]) >= 30
# As on the synthetic takes: 95 % of the notes found or more, none invented.
assert 0.95 * len(played) <= notes <= len(played), "notes"
assert abs(mean - truth_mean) <= 1.0, "mean"
assert abs(sd - truth_sd) <= 1.5, "spread"
PY
close_app
echo "PASS"
