#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a window manager, so tests that open real
# windows (the program menu) run instead of skipping.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1200x24 -noreset" "$0" --inside "$@"
fi
shift

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 1
"$@"
