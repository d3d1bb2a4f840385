#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a window manager, so tests that open real
# windows (the program menu, the standalone app) run instead of skipping. The display lives
# exactly as long as the command.
#
# The number is drawn at random from 1000 ... 30999 and the X server claims it (it refuses a
# number whose lock another server holds, and another is drawn), so several of these can start
# at the same moment. Low numbers stay free: Xlib and JUCE fall back to :0 when DISPLAY is
# empty, and a process that did so must never find one of these displays there, to lose it when
# the command that owned it ends.
# Usage: scripts/with-display.sh COMMAND [ARGS...]
set -euo pipefail

tmp=$(mktemp -d)
xvfb=""
wm=""

cleanup() {
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# Starts Xvfb on display $1; true once it serves it, false when it gave up (number taken).
start_xvfb() {
    rm -f "$tmp/display"
    Xvfb ":$1" -displayfd 3 -screen 0 1920x1200x24 -noreset -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 1 200); do
        [ -s "$tmp/display" ] && return 0
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.05
    done
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    return 1
}

started=0
for _ in $(seq 1 20); do
    number=$(( 1000 + (RANDOM * 32768 + RANDOM) % 30000 ))
    if start_xvfb "$number"; then
        started=1
        break
    fi
done
if [ "$started" -ne 1 ]; then
    cat "$tmp/xvfb.log" >&2
    echo "with-display.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n 1 "$tmp/display")"
# Scripts that need a display for their whole life check this before starting one of their own.
export ORV_OWN_DISPLAY="$DISPLAY"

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
