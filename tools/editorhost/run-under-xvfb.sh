#!/usr/bin/env bash
# Runs a command on a fresh Xvfb display. Without a window manager the atoms
# that JUCE's windows need do not exist yet, so they are created first.
# Usage: run-under-xvfb.sh <command> [arguments...]
set -euo pipefail

# The server itself decides whether a display is free: it takes the display's
# lock atomically and refuses one that another run holds, which a look at
# the lock file before the start cannot. It writes the number to -displayfd
# once it accepts connections; a server that exits writes nothing, and the
# next number is tried. Displays start at 90: display 0 is where the
# framework's windows go when DISPLAY is unset, as in the headless editor
# tests running beside this one.
dir="$(mktemp -d)"
xvfb=""
trap '[ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }; rm -rf "$dir"' EXIT

display=""

for _ in $(seq 20); do
    number=$(( 90 + RANDOM % 400 ))
    rm -f "$dir/displayfd"
    mkfifo "$dir/displayfd"
    Xvfb ":$number" -displayfd 3 -screen 0 1920x1200x24 -noreset -nolisten tcp \
         3>"$dir/displayfd" >/dev/null 2>"$dir/log" &
    xvfb=$!

    written=""
    read -r -t 60 written < "$dir/displayfd" || true

    if [ "$written" = "$number" ] && kill -0 "$xvfb" 2>/dev/null; then
        display=":$number"
        break
    fi

    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
done

if [ -z "$display" ]; then
    echo "run-under-xvfb.sh: Xvfb did not start" >&2
    cat "$dir/log" >&2
    exit 1
fi

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE; do
    xprop -display "$display" -root -f "$atom" 32c -set "$atom" 0
done

DISPLAY="$display" "$@"
