#!/usr/bin/env bash
# Screenshots of the window on a virtual display: the control panel, the panel
# running with ACCENT on, the about overlay, the audio setup page, the Practice
# page running and the Songs page playing a song. Taken with a JACK server
# running, the pages show the clicks at work.
# Usage: scripts/screenshots.sh [path/to/tocksley] [output directory]
set -euo pipefail

binary=$(realpath "${1:-build/tocksley}")
out=$(mkdir -p "${2:-screenshots}" && realpath "${2:-screenshots}")
work=$(mktemp -d)
pids=()

cleanup()
{
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -u "$displayfd" display_number
export DISPLAY=":$display_number"

# A set of songs to show on the Songs page; no presets, so that the other pages look as they
# do at a first start.
mkdir -p "$work/.config/Orlavane/Tocksley"
cat > "$work/.config/Orlavane/Tocksley/preset.dat" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<presets version="2">
  <songs playOn="1">
    <song name="Opener">
      <section label="intro" bars="4" meter="4/4" tempo="120" pattern="Xxxx"/>
      <section label="verse" bars="8" meter="4/4" tempo="120" pattern="X.x."/>
      <section label="build" bars="4" meter="4/4" tempo="120-140" pattern="X.x."/>
      <section label="chorus" bars="8" meter="4/4" tempo="140" subDivIndex="2"/>
      <section label="bridge" bars="4" meter="3/4" tempo="140" volume="0.5"/>
      <section label="outro" bars="2" meter="4/4" tempo="140-80"/>
    </song>
    <song name="Waltz in A">
      <section label="A" bars="16" meter="3/4" tempo="96" pattern="Xxo"/>
      <section label="B" bars="16" meter="3/4" tempo="92-104"/>
    </song>
    <song name="Slow blues 12/8">
      <section label="head" bars="12" meter="12/8" tempo="150" pattern="X..x..x..x.."/>
    </song>
  </songs>
</presets>
EOF

HOME="$work" ALSA_CONFIG_PATH=/dev/null "$binary" >/dev/null 2>&1 &
pids+=($!)

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Tocksley$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared" >&2; exit 1; }
sleep 1.5

# Window coordinates: the tab bar is 30 pixels deep; the panel starts one pixel in. The five
# tabs share the bar's 432 pixels.
tab() { click $(( 43 + 86 * $1 )) 15; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.6; }
shoot() { xdotool mousemove --window "$window" 430 740; sleep 0.4; import -window "$window" "$out/$1"; }

shoot panel.png
click $((1 + 340)) $((30 + 276))           # ACCENT
click $((1 + 276)) $((30 + 636))           # START
sleep 0.7
shoot running.png
click $((1 + 276)) $((30 + 636))           # STOP
click $((1 + 432 - 104 + 43)) $((30 + 20)) # About
shoot about.png
click $((1 + 432 - 104 + 43)) $((30 + 20)) # the overlay closes on a click
tab 1                                      # "Audio Setup"
shoot audio-setup.png
tab 2                                      # "Practice"
click $((1 + 24 + 50 + 22)) $((30 + 48))   # beat 2: normal to soft
click $((1 + 24 + 100 + 22)) $((30 + 48))  # beat 3: normal to soft, silent
click $((1 + 24 + 100 + 22)) $((30 + 48))
click $((1 + 70)) $((30 + 202))            # TRAINER on, a step every bar
for _ in 1 2 3; do click $((1 + 367)) $((30 + 220)); done
click $((1 + 276)) $((30 + 636))           # START
sleep 3.3
shoot practice.png
click $((1 + 276)) $((30 + 636))           # STOP
tab 3                                      # "Songs"
click $((1 + 64)) $((30 + 223))            # SONG: the first song plays
click $((1 + 276)) $((30 + 636))           # START
sleep 5.3
shoot songs.png
click $((1 + 276)) $((30 + 636))           # STOP
echo "screenshots in $out"
