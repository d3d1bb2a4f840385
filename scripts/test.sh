#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. This is what CI runs.
#   1. the Release build (scripts/build.sh);
#   2. while the later builds run: the VST3 in Ardour (scripts/test-ardour.sh) and the
#      standalone app under Xvfb (scripts/test-standalone.sh), which mostly wait;
#   3. the Release tree's unit, model, editor, host and corpus-replay tests (ctest);
#   (2 and 3 each run on a private X display of their own, so none depends on when another ends)
#   4. the clang sanitizer tree (scripts/build-asan.sh): AddressSanitizer, UndefinedBehavior-
#      Sanitizer and the fuzzer's instrumentation, one build for the next two stages;
#   5. the state fuzzer for a bounded time (scripts/test-fuzz.sh);
#   6. the tests under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test-asan.sh);
#   7. the concurrency test under ThreadSanitizer in an engine-only tree (scripts/test-tsan.sh).
# Every stage after the build runs even when an earlier one failed; the run fails if any did.
# Each stage's wall and CPU time is printed at the end. Compiles go through ccache (kept in
# its default place in $HOME between runs).
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds="${ORV_FUZZ_SECONDS:-60}"
# Room for the Release, sanitizer and engine-only trees of a few checkouts at once.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-12G}"

logs="build-logs"
rm -rf "$logs"
mkdir -p "$logs"
summary=()
failed=0

# Runs a stage in a subshell and records its wall time and the CPU time of everything it ran.
run_timed() {
    local name="$1"
    shift
    local start rc=0
    start=$(date +%s)
    ( rc=0; "$@" || rc=$?; times >"$logs/$name.times"; exit "$rc" ) || rc=$?
    echo "$(( $(date +%s) - start )) $rc" >"$logs/$name.result"
    return "$rc"
}

# "user sys" CPU seconds of a stage's children, from the second line of bash's `times`.
cpu_of() {
    sed -n 2p "$logs/$1.times" | python3 -c '
import re, sys
total = 0.0
for m, s in re.findall(r"(\d+)m([\d.]+)s", sys.stdin.read()):
    total += int(m) * 60 + float(s)
print("%.0f" % total)'
}

record() {
    local name="$1" took rc
    read -r took rc <"$logs/$name.result"
    if [ "$rc" -eq 0 ]; then
        summary+=("$(printf '%-30s %5ss wall %6ss CPU  passed' "$name" "$took" "$(cpu_of "$name")")")
    else
        summary+=("$(printf '%-30s %5ss wall %6ss CPU  FAILED (%s)' "$name" "$took" "$(cpu_of "$name")" "$rc")")
        failed=1
    fi
}

stage() {
    local name="$1"
    shift
    echo "=== $name"
    run_timed "$name" "$@" || true
    record "$name"
}

# A stage that runs beside the foreground ones; its output goes to a log shown when it ends.
background=()
start_background() {
    local name="$1"
    shift
    echo "=== $name (in the background, log in $logs/$name.log)"
    run_timed "$name" "$@" >"$logs/$name.log" 2>&1 &
    background+=("$name:$!")
}

finish_background() {
    local entry name
    for entry in "${background[@]}"; do
        name="${entry%%:*}"
        wait "${entry##*:}" || true
        echo "=== $name (log)"
        cat "$logs/$name.log"
        record "$name"
    done
    background=()
}

print_summary() {
    echo "=== stage times ($(nproc) cores)"
    printf '%s\n' "${summary[@]}"
}
trap print_summary EXIT

run_start=$(date +%s)
stage "setup" scripts/setup.sh
stage "release build" scripts/build.sh
if [ "$failed" -ne 0 ]; then exit 1; fi

start_background "ardour" scripts/test-ardour.sh build
start_background "standalone under xvfb" scripts/test-standalone.sh build

stage "unit and host tests" scripts/with-display.sh ctest --test-dir build --output-on-failure --parallel "$(nproc)"
stage "sanitizer build" scripts/build-asan.sh
finish_background

stage "state fuzzer (${fuzz_seconds}s)" scripts/test-fuzz.sh "$fuzz_seconds"
stage "asan+ubsan tests" scripts/test-asan.sh
stage "tsan concurrency" scripts/test-tsan.sh

summary+=("$(printf '%-30s %5ss wall' "whole run" "$(( $(date +%s) - run_start ))")")
exit "$failed"
