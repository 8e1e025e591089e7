#!/usr/bin/env bash
# Runs a command on a fresh Xvfb display. Without a window manager the atoms
# that JUCE's windows need do not exist yet, so they are created first.
# Usage: run-under-xvfb.sh <command> [arguments...]
set -euo pipefail

display=":$(( 90 + RANDOM % 400 ))"
while [ -e "/tmp/.X${display#:}-lock" ]; do display=":$(( 90 + RANDOM % 400 ))"; done

Xvfb "$display" -screen 0 1920x1200x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT

for _ in $(seq 50); do xprop -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE; do
    xprop -display "$display" -root -f "$atom" 32c -set "$atom" 0
done

DISPLAY="$display" "$@"
