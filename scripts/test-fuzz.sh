#!/usr/bin/env bash
# Builds the state fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs it for a bounded time, starting from the kept corpus in
# tests/fuzz/corpus. A crash or a failed check fails the run; the input is left in
# build-fuzz/artifacts/. New inputs stay in build-fuzz/corpus; to keep the interesting ones:
#   build-fuzz/tests/fuzz/orv_state_fuzzer -merge=1 tests/fuzz/corpus build-fuzz/corpus
# Usage: scripts/test-fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build_dir="build-fuzz"
jobs="${ORV_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_BUILD_FUZZ=ON -DORV_SANITIZE=address,undefined -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target orv_state_fuzzer

mkdir -p "$build_dir/corpus" "$build_dir/artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build_dir/tests/fuzz/orv_state_fuzzer" \
    -max_total_time="$seconds" -timeout=1 -rss_limit_mb=4096 -max_len=65536 \
    -dict=tests/fuzz/state.dict -artifact_prefix="$build_dir/artifacts/" -print_final_stats=1 \
    "$build_dir/corpus" tests/fuzz/corpus
