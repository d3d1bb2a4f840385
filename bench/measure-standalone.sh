#!/usr/bin/env bash
# Measures the standalone app the way a user runs it: under Xvfb with a window manager, the
# window at a given size with the power on, for each size:
#   - the message thread's CPU (the app's main thread) over a stretch of seconds, in % of a core,
#   - the whole process's CPU and its resident memory (VmRSS),
#   - editor timer ticks per second (counted afterwards with a gdb breakpoint that counts and
#     continues, in a separate stretch, so the counting does not load the CPU figure).
# The size and the power come in through the app's saved state (editorScale, power) in a
# private HOME. There is no sound card here, so no audio callback runs and the meters read
# silence. To keep both needles swinging, the script turns the two metering switches back and
# forth with the mouse wheel (ZERO reads 0 dB, OUT reads the silence at -40 dB), one wheel step
# every 0.4 s, as a user would; with the power on the lamp shimmers on every tick as well.
# Usage: bench/measure-standalone.sh [BUILD_DIR] [SECONDS] [PERCENT...]
#   (ORV_SHOTS=DIR keeps a screenshot of each size, taken while the needles swing;
#    ORV_STILL=1 leaves the switches alone: lamp shimmer only)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

if [ "${1:-}" != "--inside" ]; then
    exec xvfb-run -a -s "-screen 0 3200x2400x24 -noreset" "$0" --inside "$@"
fi
shift

build_dir="${1:-build}"; shift || true
seconds="${1:-10}"; shift || true
sizes=("$@"); [ ${#sizes[@]} -gt 0 ] || sizes=(100 200)

case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
app="$build_dir/Orvane9170_artefacts/Release/Standalone/Orvane 9170"
[ -x "$app" ] || { echo "no standalone app at $app" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill $wm 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1

start_app() {
    "$app" >"$work/app.log" 2>&1 &
    pid=$!
    wid=$(timeout 60 xdotool search --sync --onlyvisible --name "^Orvane 9170" | head -n 1)
    [ -n "$wid" ] || { echo "no window appeared" >&2; cat "$work/app.log"; exit 1; }
}

quit_app() {
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# CPU time of one thread (or the whole process), in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "$1"; }

# A first run writes the settings file that the measured runs start from.
start_app
sleep 2
quit_app
settings=$(find "$HOME" -name "Orvane 9170.settings" -print -quit)
[ -n "$settings" ] || { echo "no settings file" >&2; exit 1; }

hz=$(getconf CLK_TCK)
printf "%-6s %-11s %14s %14s %10s %10s\n" size window "main thread %" "process %" "ticks/s" "RSS MiB"

for pct in "${sizes[@]}"; do
    python3 - "$settings" "$pct" <<'PY'
import re, sys
sys.path.insert(0, "tests/standalone")
import juce_settings as js
path, pct = sys.argv[1], int(sys.argv[2])
tree, value = js.load(path)
text = js.state_xml(js.juce_b64_decode(value.get("val")))
text = re.sub(r'editorScale="[^"]*"', 'editorScale="%g"' % (pct / 100.0), text)
text = re.sub(r'(<PARAM id="power" value=")[^"]*(")', r"\g<1>1\g<2>", text)
value.set("val", js.juce_b64_encode(js.state_block(text)))
tree.write(path, encoding="UTF-8", xml_declaration=True)
PY
    start_app
    sleep 4   # caches built, lights up
    eval "$(xdotool getwindowgeometry --shell "$wid")"

    # The editor sits at the bottom of the window, centred across; the artwork size and the
    # metering switches' centres come from the faceplate layout, 0.4 px each at 100 %.
    read -r aw wh metLx metLy metRx metRy < <(python3 - "$root/editor/FaceplateLayout.h" <<'PY'
import re, sys
t = open(sys.argv[1]).read()
def value(name):
    return int(re.search(r"\b%s = (\d+);" % name, t).group(1))
def centre(part):
    line = re.search(r'\{ "%s",[^\n]*' % part, t).group(0)
    n = [float(x) for x in re.findall(r"-?\d+(?:\.\d+)?", re.sub(r'"[^"]*"', "", line))]
    return n[2] + n[4], n[3] + n[5]
print(value("kArtworkWidth"), value("kArtworkHeight") + value("kStripHeight"), *centre("metL"), *centre("metR"))
PY
)
    ew=$(python3 -c "print(round($aw * 2 // 5 * $pct / 100))"); eh=$(python3 -c "print(round($ew * $wh / $aw))")
    ox=$(( (WIDTH - ew) / 2 )); oy=$(( HEIGHT - eh - ox ))
    read -r mlx mly mrx mry < <(python3 -c "k = $ew / $aw; print(round($ox + $metLx * k), round($oy + $metLy * k), round($ox + $metRx * k), round($oy + $metRy * k))")
    [ -n "${ORV_STILL:-}" ] || ( while true; do
          for button in 4 5; do
              xdotool mousemove --window "$wid" "$mlx" "$mly" click "$button"; sleep 0.4
              xdotool mousemove --window "$wid" "$mrx" "$mry" click "$button"; sleep 0.4
          done
      done ) >/dev/null 2>&1 &
    clicker=$!   # (the shell itself when ORV_STILL is set; killing it is then skipped)
    [ -z "${ORV_STILL:-}" ] || clicker=
    sleep 1

    t0=$(cpu_ticks "/proc/$pid/task/$pid/stat"); p0=$(cpu_ticks "/proc/$pid/stat"); s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(cpu_ticks "/proc/$pid/task/$pid/stat"); p1=$(cpu_ticks "/proc/$pid/stat"); s1=$(date +%s.%N)
    rss=$(awk '/VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status")

    # Count timer ticks with breakpoints that only count. The compiler may give the timer's
    # thunk its own copy of the callback, so both entry points count and the larger wins.
    cat > "$work/count.gdb" <<G
set pagination off
set \$a = 0
set \$b = 0
break OrvEditor::timerCallback
commands
silent
set \$a = \$a + 1
continue
end
break 'non-virtual thunk to OrvEditor::timerCallback()'
commands
silent
set \$b = \$b + 1
continue
end
python import time, threading; t0 = time.time(); threading.Timer ($seconds, lambda: gdb.post_event (lambda: gdb.execute ("interrupt"))).start()
continue
python print ("SECS %f" % (time.time() - t0))
printf "TICKS %d\\n", \$a > \$b ? \$a : \$b
detach
G
    counted=$(timeout -s INT "$((seconds + 60))" gdb -q -batch -x "$work/count.gdb" -p "$pid" 2>/dev/null || true)
    ticks=$(sed -n 's/^TICKS //p' <<< "$counted")
    tick_secs=$(sed -n 's/^SECS //p' <<< "$counted")

    if [ -n "${ORV_SHOTS:-}" ]; then mkdir -p "$ORV_SHOTS"; import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$ORV_SHOTS/standalone_$pct.png"; fi
    if [ -n "$clicker" ]; then kill "$clicker" 2>/dev/null || true; wait "$clicker" 2>/dev/null || true; fi
    python3 - "$pct" "${WIDTH}x${HEIGHT}" "$t0" "$t1" "$p0" "$p1" "$s0" "$s1" "$hz" "${ticks:-0}" "${tick_secs:-1}" "$rss" <<'PY'
import sys
pct, geo, t0, t1, p0, p1, s0, s1, hz, ticks, seconds, rss = sys.argv[1:]
wall = float(s1) - float(s0)
main = (float(t1) - float(t0)) / float(hz) / wall * 100
proc = (float(p1) - float(p0)) / float(hz) / wall * 100
print("%-6s %-11s %14.1f %14.1f %10.1f %10s" % (pct + "%", geo, main, proc, float(ticks) / float(seconds), rss))
PY
    quit_app
done
