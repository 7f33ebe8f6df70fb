#!/usr/bin/env bash
# The LV2 plug-in in Debian's LV2 host on JACK, jalv, on a JACK dummy server of its
# own: jalv finds it by its URI, instantiates it and runs it, its stereo input and
# output appearing as JACK ports, and it keeps running while the transport rolls
# and stops. jalv's transport position carries no beat the framework's LV2 wrapper
# reads (it sends time:barBeat, the wrapper reads time:beat), so the clicks' timing
# on it is not checked here: the VST3 host test checks it on a scripted playhead.
# Usage: jalv_plugin.sh PATH/TO/Tocksley.lv2
set -euo pipefail
bundle=$(realpath "${1:?usage: $0 PATH/TO/Tocksley.lv2}")
source "$(dirname "$0")/harness.sh"
export JACK_DEFAULT_SERVER=tocksley-jalv
uri=http://tocksley.invalid/plugins/Tocksley

start_jack

mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Tocksley.lv2"

# jalv reads commands from its standard input and quits at its end: kept open meanwhile.
mkfifo "$work/commands"
LV2_PATH="$work/lv2" jalv -n TocksleyLV2 "$uri" < "$work/commands" > "$work/jalv.log" 2>&1 & pids+=($!)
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

transport() { printf '%s\nquit\n' "$@" | jack_transport > /dev/null 2>&1; }
transport play
sleep 2
transport stop
sleep 1
kill -0 "$jalvPid" 2> /dev/null || { cat "$work/jalv.log"; fail "jalv quit while the transport rolled and stopped"; }
grep -qi "error" "$work/jalv.log" && { cat "$work/jalv.log"; fail "jalv reported an error"; }

exec 3>&-
for _ in $(seq 1 50); do kill -0 "$jalvPid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$jalvPid" 2> /dev/null && fail "jalv did not quit at the end of its commands"
echo "it ran through a start and a stop of the transport, and jalv quit cleanly"
