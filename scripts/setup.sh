#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Safe to run again: apt-get
# skips what is already installed.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config git
    juce-modules-source juce-modules-source-data juce-tools
    fonts-roboto-unhinted
    # tests and benchmarks
    libgtest-dev libbenchmark-dev
    # the XML reader that referees the state reader's differential test (never the plug-in)
    libexpat1-dev
    # headless windows and screenshots, a window manager and input for the standalone check
    xvfb xauth x11-utils imagemagick openbox xdotool
    # a real VST3 host, and python3 for the checks' helpers
    ardour python3
    # fuzzing and sanitizers
    clang libclang-rt-14-dev lld ccache linux-perf
    # the Ardour check lists a hung exporter's threads
    gdb
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
