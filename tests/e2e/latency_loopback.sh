#!/usr/bin/env bash
# "tocksley-cli latency" against jack_iodelay on the JACK dummy server: the same loop
# measured by both, to within one sample, directly (Tocksley:out_1 to Tocksley:in_1, and
# jack_delay:out to jack_delay:in) and through a client that delays by a known number of
# samples. Then with nothing connected, the command says so in one line and exits 1.
# Usage: latency_loopback.sh path/to/tocksley-cli
set -euo pipefail
cli=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
here=$harness
knownDelay=1000

start_jack

wait_for_port() { for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -x "$1" > /dev/null && return 0; sleep 0.1; done; fail "no port $1"; }

# connect_loop CLIENT DIRECT|DELAYED: its first output back to its first input, directly or through the delayer.
connect_loop()
{
    local out=$1:$2 in=$1:$3
    local port
    for port in $(jack_lsp -c 2>/dev/null | grep -v '^Jack:' | awk -v p="$out" '/^[^ ]/ { name = $0; next } name == p { print $1 }'); do
        jack_disconnect "$out" "$port" > /dev/null || true
    done
    for port in $(jack_lsp -c 2>/dev/null | grep -v '^Jack:' | awk -v p="$in" '/^[^ ]/ { name = $0; next } name == p { print $1 }'); do
        jack_disconnect "$port" "$in" > /dev/null || true
    done
    if [ "$4" = DELAYED ]; then
        jack_connect "$out" delayer:in > /dev/null
        jack_connect delayer:out "$in" > /dev/null
    elif [ "$4" = DIRECT ]; then
        jack_connect "$out" "$in" > /dev/null
    fi
}

iodelay()   # DIRECT|DELAYED: prints jack_iodelay's total round trip in frames
{
    stdbuf -o0 jack_iodelay > "$work/iodelay.out" 2>&1 & local pid=$!
    pids+=($pid)
    wait_for_port jack_delay:out
    connect_loop jack_delay out in "$1"
    sleep 4
    kill -TERM "$pid" 2>/dev/null || true   # a background job of a script ignores SIGINT
    wait "$pid" 2>/dev/null || true
    tr '\r' '\n' < "$work/iodelay.out" | awk '/total roundtrip latency/ { value = $1 } END { print value }'
}

probe()   # DIRECT|DELAYED|NONE: prints tocksley-cli latency's line, and its exit status after it
{
    "$cli" latency --wait-seconds 2 > "$work/probe.out" 2> "$work/probe.err" & local pid=$!
    pids+=($pid)
    wait_for_port Tocksley:out_1
    wait_for_port Tocksley:in_1
    connect_loop Tocksley out_1 in_1 "$1"
    local status=0
    wait "$pid" || status=$?
    # A verbose server's clients log their own lines ("Jack: ...") on standard output.
    echo "$(grep -v '^Jack:' "$work/probe.out" | tail -n 1) $status"
}

/usr/bin/python3 "$here/delay_client.py" delayer "$knownDelay" > "$work/delayer.out" 2>&1 & pids+=($!)
wait_for_port delayer:out

for loop in DIRECT DELAYED; do
    reference=$(iodelay "$loop")
    [ -n "$reference" ] || { cat "$work/iodelay.out"; fail "$loop: jack_iodelay measured nothing"; }
    line_and_status=$(probe "$loop")
    status=${line_and_status##* }
    line=${line_and_status% *}
    [ "$status" = 0 ] || fail "$loop: tocksley-cli latency failed: $line"
    samples=${line%%,*}
    echo "$loop: tocksley-cli latency $line, jack_iodelay $reference frames"
    python3 -c "import sys; sys.exit(0 if abs($samples - $reference) <= 1 else 1)" \
        || fail "$loop: $samples samples against jack_iodelay's $reference"
    [ "$loop" = DIRECT ] && direct=$samples
    [ "$loop" = DELAYED ] && delayed=$samples
done

# The delayer's own samples, and at most one period more for where it runs in the graph.
extra=$(( delayed - direct ))
[ "$extra" -ge "$knownDelay" ] && [ "$extra" -le $(( knownDelay + jackPeriod )) ] \
    || fail "the delayer added $extra samples, not $knownDelay (+ up to a period)"

line_and_status=$(probe NONE)
status=${line_and_status##* }
line=${line_and_status% *}
[ "$status" = 1 ] || fail "with nothing connected: exit $status, $line"
case "$line" in "no round trip: Nothing came back"*) ;; *) fail "with nothing connected: $line" ;; esac
echo "with nothing connected: $line"
echo "PASS"
