#!/usr/bin/env bash
# Builds the state fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in the sanitizer tree build-asan/ (scripts/build-asan.sh) and runs it for a bounded time,
# starting from the kept corpus in tests/fuzz/corpus. A crash or a failed check fails the run;
# the input is left in build-asan/artifacts/. New inputs stay in build-asan/corpus; to keep the
# interesting ones:
#   build-asan/tests/fuzz/orv_state_fuzzer -merge=1 tests/fuzz/corpus build-asan/corpus
# Usage: scripts/test-fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build_dir="build-asan"
scripts/build-asan.sh "$build_dir"

mkdir -p "$build_dir/corpus" "$build_dir/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build_dir/tests/fuzz/orv_state_fuzzer" \
    -max_total_time="$seconds" -timeout=1 -rss_limit_mb=4096 -max_len=65536 \
    -dict=tests/fuzz/state.dict -artifact_prefix="$build_dir/artifacts/" -print_final_stats=1 \
    "$build_dir/corpus" tests/fuzz/corpus
