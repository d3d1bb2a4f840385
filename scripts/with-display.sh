#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a window manager, so tests that open real
# windows (the program menu, the standalone app) run instead of skipping. The X server picks a
# free display number itself (-displayfd), so several of these can start at the same moment.
# Usage: scripts/with-display.sh COMMAND [ARGS...]
set -euo pipefail

tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1200x24 -noreset -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
wm=""

cleanup() {
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

for _ in $(seq 1 200); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
    cat "$tmp/xvfb.log" >&2
    echo "with-display.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!

# The window manager announces itself on the root window once it runs.
for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done

rc=0
"$@" || rc=$?
exit "$rc"
