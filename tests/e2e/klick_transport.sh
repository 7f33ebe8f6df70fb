# What the tests that play on klick's JACK transport share, sourced after harness.sh:
# moving the transport, klick leading it through a tempo map, and a take of klick and
# a follower from the transport's frame 0.

transport() { printf '%s\nquit\n' "$@" | jack_transport > /dev/null 2>&1; }
# Stopped first: a locate asked for in the cycle that stops the transport can be lost.
rewind() { transport stop; sleep 0.3; transport "locate 0"; sleep 0.3; }

# klick -T leading the transport through $work/map.txt: a minute and a little more of
# tempo and meter changes, meters of eighths among them. Every section changes the tempo
# in its meter's note value (some hosts pass a new meter on only with a new tempo).
start_klick_leading()
{
    cat > "$work/map.txt" <<'MAP'
8 4/4 120
4 6/8 120
6 3/4 97
4 7/8 150
8 4/4 133
3 5/4 88.5
MAP
    klick -T -f "$work/map.txt" > "$work/klick.log" 2>&1 & pids+=($!)
    for _ in $(seq 1 100); do jack_lsp 2>/dev/null | grep -q '^klick:out$' && break; sleep 0.1; done
    rewind
}

# One take of a minute (TAKE_SECONDS) into $work/take.wav, the transport started from frame
# 0 a second into it, taken again when a cycle was missed.
record_from_transport_start()   # [jack_capture's port arguments...]
{
    local starter
    for _ in 1 2 3; do
        rewind
        ( sleep 1; transport play ) & starter=$!
        recordAttempts=1 record "${TAKE_SECONDS:-65}" "$work/take.wav" "$@"
        wait $starter
        [ "$takeClean" = 1 ] && break
    done
    [ "$takeClean" = 1 ] || fail "every take had an xrun"
}
