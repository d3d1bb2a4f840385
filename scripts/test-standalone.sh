#!/usr/bin/env bash
# Runs the standalone app under Xvfb with a private HOME, twice:
#   1. from nothing: its window shows the editor (screenshot, checked for a drawn faceplate, not
#      a blank window), it quits cleanly when its window is closed, and its settings file then
#      holds the state block under "filterState";
#   2. with that settings file changed (a new threshold): the app restores it at start and
#      writes the same value back when it quits.
# Usage: scripts/test-standalone.sh [BUILD_DIR]  (screenshots in BUILD_DIR/host-checks/standalone)
set -euo pipefail
# Every app run gets a fresh display below; the whole check runs on one of its own too, so
# nothing in it can reach for a display that is not its own.
if [ -z "${DISPLAY:-}" ] || [ "${ORV_OWN_DISPLAY:-}" != "$DISPLAY" ]; then
    exec "$(dirname "$0")/with-display.sh" "$0" "$@"
fi
cd "$(dirname "$0")/.."
root="$(pwd -P)"

build_dir="$(cd "${1:-build}" && pwd -P)"
app="$build_dir/Orvane9170_artefacts/Release/Standalone/Orvane 9170"
[ -x "$app" ] || { echo "no standalone app at $app" >&2; exit 1; }

work="$build_dir/host-checks/standalone"
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home"
tool="$root/tests/standalone/juce_settings.py"

fail() { echo "STANDALONE CHECK FAILED: $*" >&2; exit 1; }

run_app() {
    local shot="$1"
    "$root/scripts/with-display.sh" "$root/tests/standalone/session.sh" "$app" "$shot" | tee "$shot.log" \
        || { cat "$shot.app.log" || true; fail "the app run for $(basename "$shot") failed"; }
    grep -q '^exit 0$' "$shot.log" || fail "the app did not exit cleanly"
    if grep -qi -E 'BadAtom|X Error|Segmentation|Aborted' "$shot.app.log"; then
        cat "$shot.app.log"
        fail "the app reported an X error or a crash"
    fi
}

# The window must show the faceplate: a photographic image has a wide spread and tens of
# thousands of distinct colours, where an empty or generic window has a few hundred.
check_shot() {
    local shot="$1"
    local geometry
    geometry=$(sed -n 's/^geometry //p' "$shot.log")
    [ -n "$geometry" ] || fail "no window geometry"
    local w=${geometry%%x*}
    local h=${geometry#*x}; h=${h%%+*}
    # The faceplate opens at 70 % of its 1518-pixel base width; a generic editor is far smaller.
    [ "$w" -ge 760 ] && [ "$h" -ge 550 ] || fail "the window is only ${w}x${h}"
    convert "$shot" -crop "$geometry" +repage "$shot.window.png"
    local stats
    stats=$(convert "$shot.window.png" -format "%[fx:standard_deviation] %k" info:)
    echo "window ${geometry}: colour spread and distinct colours: $stats"
    local spread=${stats% *} colours=${stats#* }
    python3 -c "import sys; sys.exit(0 if float('$spread') > 0.08 and int('$colours') > 5000 else 1)" \
        || fail "the window looks blank (spread $spread, $colours colours)"
}

settings_file() {
    find "$HOME" -name "Orvane 9170.settings" -print -quit
}

echo "--- first start"
run_app "$work/first.png"
check_shot "$work/first.png"
settings=$(settings_file)
[ -n "$settings" ] || fail "no settings file written under $HOME"
echo "settings file: $settings"
python3 "$tool" show "$settings" || fail "the settings file holds no readable filterState"

echo "--- second start with a changed threshold"
python3 "$tool" set "$settings" thL 7.25
[ "$(python3 "$tool" get "$settings" thL)" = "7.25" ] || fail "could not prepare the settings file"
run_app "$work/second.png"
check_shot "$work/second.png"
python3 "$tool" show "$settings"
restored=$(python3 "$tool" get "$settings" thL)
python3 -c "import sys; sys.exit(0 if abs(float('$restored') - 7.25) < 1e-4 else 1)" \
    || fail "the restored threshold came back as $restored"
echo "Standalone check passed (screenshots in $work)"
