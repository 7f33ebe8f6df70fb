#!/usr/bin/env bash
# tocksley-cli is the engine and JACK's audio and data modules only: neither it nor
# any library it loads brings in X11, FreeType or curl.
# Usage: cli_links_no_gui.sh path/to/tocksley-cli
set -euo pipefail
linked=$(ldd "$1")
if echo "$linked" | grep -E "libX11|libfreetype|libcurl"; then
    echo "FAIL: tocksley-cli loads a GUI or network library"
    exit 1
fi
echo "tocksley-cli loads $(echo "$linked" | wc -l) libraries, none of them X11, FreeType or curl"
