#!/usr/bin/env bash
# Configures and builds the Release tree in build/ (VST3, standalone app, tests, benchmarks).
# Extra arguments go to the CMake configure step. ORV_BUILD_TARGETS, a space-separated list of
# targets, builds only those instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${ORV_BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
targets=()
for target in ${ORV_BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
