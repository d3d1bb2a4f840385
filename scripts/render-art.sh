#!/usr/bin/env bash
# Renders the faceplate as the editor draws it, power off and on, into a folder for review:
#   scripts/render-art.sh [OUTPUT_DIR] [SCALE ...]
# Default: build/renders-review at 0.5 0.7 1 2. Builds the review tool in build/ first.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${ORV_BUILD_DIR:-build}"
out="${1:-$build_dir/renders-review}"
shift || true

cmake --build "$build_dir" --parallel "${ORV_JOBS:-4}" --target OrvArtReview
"$build_dir/resources/OrvArtReview" "$out" "$@"
echo "review images in $out"
