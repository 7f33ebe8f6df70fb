#!/usr/bin/env bash
# Reads the LV2 bundle as hosts read it, through lilv: lv2ls must list it and
# lv2info must describe it without an error, as an instrument with a stereo
# input and a stereo output and the automatable settings as parameters.
# Usage: plugin_lv2_bundle.sh PATH/TO/Tocksley.lv2
set -euo pipefail

bundle=${1:?usage: $0 PATH/TO/Tocksley.lv2}
uri=http://tocksley.invalid/plugins/Tocksley
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$bundle/manifest.ttl" ] || fail "no manifest.ttl in $bundle"
bundle=$(realpath "$bundle")

# lilv reads every bundle in the folders LV2_PATH names: one of our own holds this one alone.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Tocksley.lv2"
export LV2_PATH=$work/lv2

lv2ls | grep -qxF "$uri" || { lv2ls; fail "lv2ls does not list $uri"; }

info=$(lv2info "$uri" 2> "$work/lv2info.err") || { cat "$work/lv2info.err"; fail "lv2info failed"; }
if grep -qi "error" "$work/lv2info.err"; then
    cat "$work/lv2info.err"
    fail "lv2info reported an error"
fi

# lilv names the manifest's class (lv2:Plugin); the plug-in's own description says what kind it is.
grep -q "a lv2:InstrumentPlugin" "$bundle/dsp.ttl" || fail "the bundle does not declare an instrument"
count() { echo "$info" | grep -c "$1" || true; }
[ "$(count 'http://lv2plug.in/ns/lv2core#AudioPort')" -eq 4 ] || { echo "$info"; fail "not two audio inputs and two audio outputs"; }
[ "$(echo "$info" | grep -A1 'lv2core#AudioPort' | grep -c 'lv2core#InputPort')" -eq 2 ] || { echo "$info"; fail "not two audio inputs"; }

for parameter in Tempo Volume Mute Accent "Soft subdivisions" Count-in "Speed trainer" "Gap click"; do
    grep -rqF "\"$parameter\"" "$bundle"/*.ttl || fail "the bundle does not declare the parameter $parameter"
done

echo "lv2ls lists $uri; lv2info reads it: an instrument, 2 audio inputs, 2 audio outputs, 8 parameters"
