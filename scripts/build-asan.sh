#!/usr/bin/env bash
# Configures and builds the clang tree in build-asan/: AddressSanitizer and
# UndefinedBehaviorSanitizer, with libFuzzer's coverage instrumentation throughout, so that the
# sanitizer tests (scripts/test-asan.sh) and the state fuzzer (scripts/test-fuzz.sh) share one
# compile of JUCE and of the plug-in.
# Usage: scripts/build-asan.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-asan}"
jobs="${ORV_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORV_SANITIZE=address,undefined -DORV_BUILD_FUZZ=ON -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" \
    --target orv_tests orv_model_tests orv_model_plain_lanes_tests orv_host_tests orv_state_replay orv_state_xml_tests orv_state_fuzzer
