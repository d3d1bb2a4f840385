#!/usr/bin/env bash
# One run of the standalone app on an X display with a window manager (run by
# scripts/test-standalone.sh under scripts/with-display.sh): starts the app, waits for its
# window, takes a screenshot, closes the window the way a user does (Alt+F4, which the window
# manager turns into WM_DELETE_WINDOW) and waits for the app to exit.
# Usage: session.sh APP SCREENSHOT.png      (HOME must already be the private one)
# Prints "geometry WxH+X+Y" and "exit CODE"; exits non-zero when a step fails.
set -uo pipefail

app="$1"
shot="$2"

"$app" >"$shot.app.log" 2>&1 &
pid=$!

cleanup() {
    if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; fi
}
trap cleanup EXIT

wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^Orvane 9170" | head -n 1)
if [ -z "$wid" ]; then
    echo "no window appeared"
    exit 1
fi

# Give the editor time to load its images and paint.
sleep 4
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "geometry ${WIDTH}x${HEIGHT}+${X}+${Y}"
import -window root "$shot"

xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
sleep 0.5
xdotool key --clearmodifiers alt+F4

for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done

if kill -0 "$pid" 2>/dev/null; then
    echo "the app did not quit on a window close"
    exit 1
fi

wait "$pid"
rc=$?
echo "exit $rc"
exit "$rc"
