#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. This is what CI runs.
#   1. the Release build and its unit, model, host and corpus-replay tests (ctest);
#   2. the VST3 in Ardour (scripts/test-ardour.sh);
#   3. the standalone app under Xvfb (scripts/test-standalone.sh);
#   4. the state fuzzer for a bounded time (scripts/test-fuzz.sh);
#   5. the tests under AddressSanitizer and UndefinedBehaviorSanitizer (scripts/test-asan.sh);
#   6. the concurrency test under ThreadSanitizer (scripts/test-tsan.sh).
# Every stage after the build runs even when an earlier one failed; the run fails if any did.
# Each stage's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds="${ORV_FUZZ_SECONDS:-60}"
summary=()
failed=0

stage() {
    local name="$1"
    shift
    local start rc=0
    start=$(date +%s)
    echo "=== $name"
    "$@" || rc=$?
    local took=$(( $(date +%s) - start ))
    if [ "$rc" -eq 0 ]; then
        summary+=("$(printf '%-28s %5ss  passed' "$name" "$took")")
    else
        summary+=("$(printf '%-28s %5ss  FAILED (%s)' "$name" "$took" "$rc")")
        failed=1
    fi
    return 0
}

print_summary() {
    echo "=== stage times"
    printf '%s\n' "${summary[@]}"
}
trap print_summary EXIT

stage "setup" scripts/setup.sh
stage "release build" scripts/build.sh
if [ "$failed" -ne 0 ]; then exit 1; fi

stage "unit and host tests" scripts/with-display.sh ctest --test-dir build --output-on-failure --parallel "$(nproc)"
stage "ardour" scripts/test-ardour.sh build
stage "standalone under xvfb" scripts/test-standalone.sh build
stage "state fuzzer (${fuzz_seconds}s)" scripts/test-fuzz.sh "$fuzz_seconds"
stage "asan+ubsan tests" scripts/test-asan.sh
stage "tsan concurrency" scripts/test-tsan.sh

exit "$failed"
