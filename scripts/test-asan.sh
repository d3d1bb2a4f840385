#!/usr/bin/env bash
# Runs the unit, model, host and corpus-replay tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/build-asan.sh, which this calls first) on a private
# display, so the menu-window tests run here too; any report fails the run.
# Usage: scripts/test-asan.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build-asan}"
jobs="${ORV_JOBS:-$(nproc)}"

scripts/build-asan.sh "$build_dir"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# JUCE opens the X libraries with dlopen and closes them at exit; memory they still hold then
# looks leaked. Loading them up front keeps them, and what they hold reachable, to the end.
x_libs=""
for lib in libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrandr.so.2 libXrender.so.1; do
    path="/usr/lib/x86_64-linux-gnu/$lib"
    [ -e "$path" ] && x_libs="${x_libs:+$x_libs:}$path"
done
export LD_PRELOAD="${x_libs}${LD_PRELOAD:+:$LD_PRELOAD}"

scripts/with-display.sh ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"
