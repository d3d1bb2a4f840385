#!/usr/bin/env bash
# Builds the unit, model, host and corpus-replay tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them; any report fails the run.
# Usage: scripts/test-asan.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-asan}"
jobs="${ORV_JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_SANITIZE=address,undefined -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" \
    --target orv_tests orv_model_tests orv_host_tests orv_state_replay

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"
