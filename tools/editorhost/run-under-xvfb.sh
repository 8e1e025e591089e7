#!/usr/bin/env bash
# Runs a command on a fresh Xvfb display. Without a window manager the atoms
# that JUCE's windows need do not exist yet, so they are created first.
# Usage: run-under-xvfb.sh <command> [arguments...]
set -euo pipefail

# The server picks a free display itself (-displayfd) and writes its number
# once it accepts connections: a number picked here could be taken by
# another run between the look and the server's start.
dir="$(mktemp -d)"
mkfifo "$dir/displayfd"

Xvfb -displayfd 3 -screen 0 1920x1200x24 -noreset -nolisten tcp 3>"$dir/displayfd" >/dev/null 2>"$dir/log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT

number=""
read -r -t 60 number < "$dir/displayfd" || true

if ! [[ "$number" =~ ^[0-9]+$ ]] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "run-under-xvfb.sh: Xvfb did not start" >&2
    cat "$dir/log" >&2
    exit 1
fi

display=":$number"

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE; do
    xprop -display "$display" -root -f "$atom" 32c -set "$atom" 0
done

DISPLAY="$display" "$@"
