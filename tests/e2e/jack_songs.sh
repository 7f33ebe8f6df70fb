#!/usr/bin/env bash
# Songs as a musician plays them from the keyboard: the real binary in a real
# window on a JACK dummy server, driven with xdotool, its output recorded.
#   Ctrl+Right chooses the set's first song and Space starts it; while it runs,
#   Right goes to the next section, Home to the song's start, Ctrl+Right to the
#   next song and Ctrl+Left back: each at the next bar line, which the recording
#   shows to the sample (the old bar whole, the new one's first beat exactly a
#   beat after the old bar's last).
#   While stopped, Right moves at once: Space then starts in the next section.
# Usage: jack_songs.sh path/to/tocksley
set -euo pipefail
app=$(realpath "$1")
source "$(dirname "$0")/harness.sh"
here=$harness

# Sections told apart by their beats: A 4/4 at 120 (24000 samples a beat), B 3/4 at
# 90 (32000), the second song 2/4 at 200 (14400); each bar's first beat accented.
home="$work/home"
mkdir -p "$home/.config/Orlavane/Tocksley"
cat > "$home/.config/Orlavane/Tocksley/preset.dat" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<presets version="2">
  <songs repeat="1">
    <song name="Alpha">
      <section label="A" bars="8" meter="4/4" tempo="120" pattern="Xxxx"/>
      <section label="B" bars="8" meter="3/4" tempo="90" pattern="Xxx"/>
    </song>
    <song name="Beta">
      <section label="C" bars="16" meter="2/4" tempo="200" pattern="Xx"/>
    </song>
  </songs>
</presets>
EOF

start_jack
start_display
start_app "$home"

key() { xdotool key "$@"; sleep 0.1; }

# take SECONDS FILE SETUP ACTIONS...: SETUP while stopped, then a recording while the
# actions run ("sleep S" or "key K"), then Space; taken again (up to three times) when the
# server missed a cycle.
take()
{
    local seconds=$1 file=$2 setup=$3 missed
    shift 3
    for attempt in 1 2 3; do
        $setup
        missed=$(server_xruns)
        capture "$seconds" "$file" & local capturing=$!
        sleep 0.5
        for action in "$@"; do $action; done
        wait "$capturing" || fail "jack_capture failed"
        key space; sleep 0.5
        ! take_had_xruns "$file.log" && [ "$(server_xruns)" = "$missed" ] && break
        echo "(take $attempt had xruns; again)"
    done
    python3 "$harness/click_onsets.py" "$file" 1000 > "$file.onsets"
}

# Stopped, anywhere in the set: the first song from its first bar, running.
fromTheTop() { key ctrl+Left; key ctrl+Left; key Home; sleep 0.3; key space; sleep 1.2; }

# Stopped: the first song's second section, waiting for START.
atTheSecondSection() { key ctrl+Left; key ctrl+Left; key Home; key Right; sleep 0.5; }

# check NAME FILE BODY: python over the take's clicks: `onsets`, `gaps`, `accents` (the
# onsets of the accent sample, told by its shape), and `segments` of even spacing.
check()
{
    python3 - "$2" "$here" "$1" "$3" <<'PY' || fail "$1"
import sys
sys.path.insert(0, sys.argv[2])
from click_onsets import read_first_channel
path, name, body = sys.argv[1], sys.argv[3], sys.argv[4]
onsets = [int(x) for x in open(path + ".onsets")]
_, signal = read_first_channel(path)
gaps = [b - a for a, b in zip(onsets, onsets[1:])]
shapes = [round(signal[o + 40] / max(abs(s) for s in signal[o:o + 400]), 4) for o in onsets]
accentShape = min(set(shapes), key=shapes.count)
accents = [o for o, s in zip(onsets, shapes) if s == accentShape]

# Runs of clicks at one spacing: (spacing, first onset, last onset, clicks).
segments = []
for i, g in enumerate(gaps):
    if segments and segments[-1][0] == g:
        segments[-1][2], segments[-1][3] = onsets[i + 1], segments[-1][3] + 1
    else:
        segments.append([g, onsets[i], onsets[i + 1], 2])

def changes():
    """Each change of spacing: the old spacing, the new, and where the new section's first beat fell."""
    found = []
    for i in range(1, len(gaps)):
        if gaps[i] != gaps[i - 1]:
            found.append((gaps[i - 1], gaps[i], onsets[i]))
    return found

exec(body)
print(f"{name}: {len(onsets)} clicks, spacings {[s[0] for s in segments]}")
PY
}

# Ctrl+Right with no song chosen chooses the set's first.
key ctrl+Right; sleep 0.5

take 23 "$work/moves.wav" fromTheTop "sleep 2.5" "key Right" "sleep 4.5" "key Home" "sleep 4.5" "key ctrl+Right" "sleep 4.5" "key ctrl+Left" "sleep 6"
check "Right, Home, Ctrl+Right and Ctrl+Left, each at the next bar line" "$work/moves.wav" '
spacings = [s[0] for s in segments]
assert spacings[:5] == [24000, 32000, 24000, 14400, 24000], spacings
for old, new, at in changes()[:4]:
    beats = {24000: 4, 32000: 3, 14400: 2}[old]
    # The new section begins on an accent, a whole beat of the old after its last click,
    # which was the last beat of a whole bar of the old: the bar line, to the sample.
    assert at in accents, (old, new, at)
    lastAccentBefore = max(a for a in accents if a < at)
    assert at - lastAccentBefore == beats * old, (old, new, at, lastAccentBefore)
'

# Stopped: Right moves at once, and Space starts the next section at its first beat.
take 3 "$work/stopped.wav" atTheSecondSection "key space" "sleep 2"
check "Right while stopped, then Space: the next section from its first beat" "$work/stopped.wav" '
assert len(onsets) >= 4 and set(gaps) == {32000}, gaps
assert onsets[0] in accents and onsets[3] in accents and onsets[1] not in accents, (onsets, accents)
'

close_app
