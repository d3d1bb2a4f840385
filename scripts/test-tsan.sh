#!/usr/bin/env bash
# Builds the engine-only tree (the processor and its concurrency test, no editor or artwork)
# with ThreadSanitizer in build-tsan/ and runs the concurrency test: the audio thread processes
# while the message thread changes programs, restores states and moves parameters. Any race
# report fails the run.
# Usage: scripts/test-tsan.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-tsan}"
jobs="${ORV_JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_SANITIZE=thread -DORV_ENGINE_ONLY=ON -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target orv_engine_tests

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"
