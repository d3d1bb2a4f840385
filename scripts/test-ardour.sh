#!/usr/bin/env bash
# Hosts the built VST3 in Ardour (Debian's ardour 7), headless, with a private HOME:
#   1. Ardour's VST3 scanner finds the bundle with no error;
#   2. a session with a stereo track renders a test signal dry, and another with the plug-in
#      (make-up set through the host) renders it wet; the wet render must show the make-up on
#      the quiet passage, gain reduction on the loud one, and no offset against the dry render
#      (the host compensates the plug-in's latency);
#   3. the parameter set through the host is saved with the session and restored on reload.
# Usage: scripts/test-ardour.sh [BUILD_DIR]   (renders are kept in BUILD_DIR/host-checks/ardour)
set -euo pipefail
# Ardour's tools connect to an X display even when they render headless, and fall back to :0
# without DISPLAY, which may belong to anyone (and go away mid-render). The whole check runs on
# a display of its own instead.
if [ -z "${DISPLAY:-}" ] || [ "${ORV_OWN_DISPLAY:-}" != "$DISPLAY" ]; then
    exec "$(dirname "$0")/with-display.sh" "$0" "$@"
fi
cd "$(dirname "$0")/.."
# Physical paths throughout: Ardour resolves links itself and then fails to match a plug-in
# path that went through a symlinked folder (a linked build/, say) with the one it scanned.
root="$(pwd -P)"

build_dir="$(cd "${1:-build}" && pwd -P)"
bundle="$build_dir/Orvane9170_artefacts/Release/VST3/Orvane 9170.vst3"
[ -d "$bundle" ] || { echo "no VST3 bundle at $bundle" >&2; exit 1; }

work="$build_dir/host-checks/ardour"
rm -rf "$work"
mkdir -p "$work/home/.vst3"
export HOME="$work/home"
export ORV_LUA_DIR="$root/tests/ardour"
cp -R "$bundle" "$HOME/.vst3/"

# A crash of Ardour's tools leaves its stack in ORV_CRASH_STACK (see tests/ardour/crash_stack.c).
crash_stack_lib="$work/crash_stack.so"
cc -shared -fPIC -O1 -o "$crash_stack_lib" "$ORV_LUA_DIR/crash_stack.c"
# Ardour trusts its scan cache only when it is strictly newer (in whole seconds) than the module.
find "$HOME/.vst3" -exec touch -d "-1 minute" {} +

fail() { echo "ARDOUR CHECK FAILED: $*" >&2; exit 1; }

echo "--- scanning the bundle"
scan_log="$work/scan.log"
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Orvane 9170.vst3" >"$scan_log" 2>&1 || true
cat "$scan_log"
if grep -q '\[ERROR\]' "$scan_log"; then fail "the scanner reported an error"; fi
grep -q 'Orvane 9170' "$scan_log" || fail "the scanner did not report the plug-in"

# makeup is 0 ... 24 dB: 0.25 is +6 dB. The threshold stays at its default.
params="Output Make-up=0.25"
makeup_db=6.0

# make_session NAME WITH_PLUGIN: creates the session and puts the test signal on its track.
make_session() {
    local name="$1" with_plugin="$2"
    ORV_SESSION_DIR="$work/$name" ORV_SESSION_NAME="$name" ORV_WITH_PLUGIN="$with_plugin" ORV_PARAMS="$params" \
        timeout 300 ardour7-lua "$ORV_LUA_DIR/create_session.lua" >"$work/$name-create.log" 2>&1 || true
    cat "$work/$name-create.log"
    grep -q '^CREATED' "$work/$name-create.log" || fail "creating session $name"
    local audio="$work/$name/interchange/$name/audiofiles"
    mkdir -p "$audio"
    python3 "$ORV_LUA_DIR/wavtool.py" signal "$audio" >/dev/null
    python3 "$ORV_LUA_DIR/wavtool.py" add-region "$work/$name/$name.ardour" Track "$audio/signal-L.wav" "$audio/signal-R.wav"
}

# Ardour's exporter now and then dies with a heap error while shutting down, after the file is
# written. That is forgiven only when the crashing stack has no frame in the plug-in's library
# and none outside a known library (code that was already unloaded); a crash there or an exit
# without a recorded crash fails the check. It also now and then hangs for good, its main thread
# in Butler::wait_until_finished while the butler waits on a lock in butler_transport_work, in a
# session without the plug-in as well. A hung exporter's threads are listed before it is
# stopped: that deadlock, or any hang in the session without the plug-in, is retried; any other
# hang fails the check. A complete render then counts; an incomplete one is retried.
export_session() {
    local name="$1" stack="$2" hang="$3" pid waited=0
    ORV_CRASH_STACK="$stack" LD_PRELOAD="$crash_stack_lib" \
        ardour7-export -b float -o "$work/$name.wav" "$work/$name" "$name" >"$work/$name-export.log" 2>&1 &
    pid=$!
    # A render takes seconds; two minutes is a hang.
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 1200 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        timeout 60 gdb -p "$pid" -batch -ex "thread apply all bt" >"$hang" 2>&1 || true
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 124
    fi
    local rc=0
    wait "$pid" || rc=$?
    return "$rc"
}

render() {
    local name="$1" with_plugin="$2" attempt rc stack hang
    for attempt in 1 2 3 4 5; do
        rm -f "$work/$name.wav"
        stack="$work/$name-export-$attempt.stack"
        hang="$work/$name-export-$attempt.hang"
        rm -f "$stack" "$hang"
        rc=0
        export_session "$name" "$stack" "$hang" || rc=$?
        tail -n 3 "$work/$name-export.log"
        if [ "$rc" -eq 124 ]; then
            if grep -q 'Butler::wait_until_finished' "$hang" && grep -q 'butler_transport_work' "$hang"; then
                echo "note: ardour7-export hung in its butler deadlock (attempt $attempt); its threads are in $hang"
            elif [ "$with_plugin" -eq 0 ]; then
                echo "note: ardour7-export hung on the session without the plug-in (attempt $attempt); its threads are in $hang"
            else
                cat "$hang"
                fail "ardour7-export hung (render $name, attempt $attempt)"
            fi
            continue
        fi
        if [ "$rc" -ne 0 ]; then
            [ -s "$stack" ] || fail "ardour7-export exited with $rc without a recorded crash (render $name, attempt $attempt)"
            cat "$stack"
            if grep -q 'Orvane 9170' "$stack"; then fail "the plug-in crashed (render $name, attempt $attempt)"; fi
            if grep -q '^\[0x' "$stack"; then fail "a crash in code of no known library (render $name, attempt $attempt)"; fi
            echo "note: ardour7-export crashed outside the plug-in (exit $rc, attempt $attempt)"
        fi
        if python3 "$ORV_LUA_DIR/wavtool.py" complete "$work/$name.wav"; then
            return 0
        fi
        echo "render $name incomplete (exit $rc, attempt $attempt)"
    done
    fail "rendering session $name"
}

echo "--- dry session"
make_session dry 0
render dry 0

echo "--- session with the plug-in"
make_session wet 1

echo "--- reloading it"
ORV_SESSION_DIR="$work/wet" ORV_SESSION_NAME="wet" ORV_PARAMS="$params" \
    timeout 300 ardour7-lua "$ORV_LUA_DIR/check_session.lua" >"$work/wet-check.log" 2>&1 || true
grep -E '^(restored|RESTORED|NOT RESTORED)|rror' "$work/wet-check.log" || true
grep -q '^RESTORED' "$work/wet-check.log" || fail "the parameter set through the host was not restored"

render wet 1

echo "--- comparing the renders"
latency=$(sed -n 's/^latency[[:space:]]*//p' "$work/wet-create.log")
echo "latency reported to Ardour: ${latency:-?} samples"
[ -n "$latency" ] || fail "no latency reported"
python3 "$ORV_LUA_DIR/wavtool.py" compare "$work/dry.wav" "$work/wet.wav" "$makeup_db" "$latency" || fail "the rendered audio"
echo "Ardour check passed (renders in $work)"
