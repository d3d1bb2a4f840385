#!/usr/bin/env bash
# Runs the editor benchmark of two builds interleaved (old, new, old, new, ...) so that both see
# the same machine load, and prints the median of each side by side with their ratio.
# Usage: bench/compare-editor.sh OLD_BUILD_DIR [NEW_BUILD_DIR] [ROUNDS] [FILTER]
#   e.g. build an older commit into /tmp/old/build, then: bench/compare-editor.sh /tmp/old/build build 5
set -euo pipefail
cd "$(dirname "$0")/.."

old="$1"
new="${2:-build}"
rounds="${3:-5}"
filter="${4:-BM_Editor}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for ((r = 0; r < rounds; ++r)); do
    for side in old new; do
        dir=$([ "$side" = old ] && echo "$old" || echo "$new")
        env -u DISPLAY "$dir/bench/orv_bench" --benchmark_filter="$filter" --benchmark_format=json \
            --benchmark_min_time=0.3 > "$out/$side.$r.json" 2>/dev/null
    done
done

python3 - "$out" "$rounds" <<'PY'
import json, sys, statistics
out, rounds = sys.argv[1], int(sys.argv[2])
times = {"old": {}, "new": {}}
for side in times:
    for r in range(rounds):
        for b in json.load(open(f"{out}/{side}.{r}.json"))["benchmarks"]:
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            times[side].setdefault(b["name"], []).append(b["real_time"] * scale)
print(f"{'benchmark':40s} {'old ms':>10s} {'new ms':>10s} {'old/new':>8s}   (medians of {rounds} interleaved runs)")
for name in times["new"]:
    o = statistics.median(times["old"].get(name, [float("nan")]))
    n = statistics.median(times["new"][name])
    print(f"{name:40s} {o:10.3f} {n:10.3f} {o / n:8.1f}")
PY
