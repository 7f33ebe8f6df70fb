#!/usr/bin/env bash
# The LV2 plug-in in Debian's LV2 host on JACK, jalv, on a JACK dummy server of its
# own: jalv finds it by its URI, instantiates it with a state as a host's project
# would hand it one (the accent on), and runs it, its stereo input and output
# appearing as JACK ports. Then, led by klick -T through a tempo map of tempo and
# meter changes, one take of a minute of klick and the plug-in: every klick click
# with one of the plug-in's within a millisecond, no drift from the first seconds to
# the last, the plug-in's accent on each of klick's (beat 1 of klick's bar) and
# nowhere else. jalv tells the plug-in where the transport stands only when that
# changes (a start, a stop, a relocate, a new tempo), as bar and beat in the bar.
# Usage: jalv_plugin.sh PATH/TO/Tocksley.lv2
set -euo pipefail
bundle=$(realpath "${1:?usage: $0 PATH/TO/Tocksley.lv2}")
source "$(dirname "$0")/harness.sh"
export JACK_DEFAULT_SERVER=tocksley-jalv
uri=http://tocksley.invalid/plugins/Tocksley
python=/usr/bin/python3
"$python" -c "import numpy" 2> /dev/null || fail "python3-numpy is needed"

source "$harness/klick_transport.sh"

start_jack
start_klick_leading

mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Tocksley.lv2"

# jalv reads commands from its standard input and quits at its end: kept open meanwhile.
mkfifo "$work/commands"
"$python" "$harness/plugin_state.py" "$work/state" "$uri" \
    '<tocksleyPlugin version="1"><live><preset accent="1"/></live></tocksleyPlugin>'
LV2_PATH="$work/lv2" jalv -l "$work/state" -n TocksleyLV2 "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 & pids+=($!)
jalvPid=$!
exec 3> "$work/commands"

for _ in $(seq 1 100); do
    jack_lsp 2> /dev/null | grep -qx "TocksleyLV2:audio_out_2" && break
    kill -0 "$jalvPid" 2> /dev/null || { cat "$work/jalv.log"; fail "jalv quit"; }
    sleep 0.1
done

ports=$(jack_lsp 2> /dev/null | grep "^TocksleyLV2:" || true)
for port in audio_in_1 audio_in_2 audio_out_1 audio_out_2; do
    echo "$ports" | grep -qx "TocksleyLV2:$port" || { echo "$ports"; cat "$work/jalv.log"; fail "no port $port"; }
done
echo "jalv runs $uri with ports: $(echo "$ports" | tr '\n' ' ')"

# --- One take of a minute of klick and the plug-in.
record_from_transport_start -p klick:out -p TocksleyLV2:audio_out_1
transport stop

"$python" - "$work/take.wav" "$work/map.txt" "$harness" <<'PY' || fail "the plug-in in jalv does not follow klick's transport"
import sys
sys.path.insert(0, sys.argv[3])
from transport_checks import check_following_klick

# jalv hands on klick's whole ticks, 1920 a beat, at each change: a click may fall up to
# a tick (17 samples at the map's slowest tempo) after its beat, never before, and no
# further after a minute than after a second.
check_following_klick(sys.argv[1], sys.argv[2], lambda offset: -1.0 < offset < 18.0)
PY

kill -0 "$jalvPid" 2> /dev/null || { cat "$work/jalv.log"; fail "jalv quit while the transport rolled and stopped"; }
grep -qi "error" "$work/jalv.log" && { cat "$work/jalv.log"; fail "jalv reported an error"; }

exec 3>&-
for _ in $(seq 1 50); do kill -0 "$jalvPid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$jalvPid" 2> /dev/null && fail "jalv did not quit at the end of its commands"
echo "it ran through a start and a stop of the transport, and jalv quit cleanly"
