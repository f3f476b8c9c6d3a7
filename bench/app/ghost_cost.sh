#!/usr/bin/env bash
# What a ghost costs: the headless runner and the window on "Park", each with and without one.
#
#   bench/app/ghost_cost.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
#
#   ghost run    the ghost's own run of a 60 s ride (`kickturn sim --ghost-track`): how long a ghost
#                takes to be ready, wall seconds
#   sim          `kickturn sim` of that ride alone and with the ride as its own ghost: frames per wall
#                second (the second includes waiting for the ghost's run at the load)
#   window       the window under Xvfb, 1280x720, uncapped, the scripted ride of bench/app/measure.sh
#                alone and with itself as the ghost (always in view, beside the rider): FPS from --stats
#   frame        kt_bench's SceneFrame on "Park" with the ghost held beside the rider (0.5 s into the
#                window ride) and without: the engine frame against the bare loop drawing the same
#                meshes, the ghost's too (budget: within 1.25x), and the engine frame's ms
#   first frame  the window driven by the devices, with and without a kept best run in its data folder:
#                ms from start to the first frame (the ghost's run goes on in the background)
# Medians of RUNS runs, alternating with and without.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
RUNS=${2:-3}
BIN="$BUILD/kickturn"
[ -x "$BIN" ] || { echo "no $BIN: build first (make build)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb xauth)"; exit 1; }
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT

python3 - "$W/ride.json" <<'PY'
import json, random, sys
sys.path.insert(0, "tools/traces")
import make_random_rides
ride = make_random_rides.ride(1000, 60)
rng = random.Random(7)
for segment in ride["segments"][2:]:
    if rng.random() < 0.15:
        segment["hold"] = segment.get("hold", []) + ["Drop In"]
json.dump(ride, open(sys.argv[1], "w"))
PY
frames=$(python3 -c "import json,sys; r=json.load(open(sys.argv[1])); print(sum(s['ticks'] for s in r['segments']))" "$W/ride.json")
WINDOW_RIDE=content/scripts/halfpipe_window.json
median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
wall() { /usr/bin/time -o "$W/t" -f '%e' "$@" >/dev/null 2>&1; tail -n1 "$W/t"; }
stat() { # field, then the window's flags
    local field=$1
    shift
    xvfb-run -a -s '-screen 0 1280x720x24' "$BIN" --scene Park --stats "$@" >"$W/out" 2>&1 || { cat "$W/out"; exit 1; }
    grep '^stats ' "$W/out" | tr ' ' '\n' | grep "^$field=" | cut -d= -f2
}

echo "ghost cost, Park, a ${frames}-frame ride ($(python3 -c "print($frames*0.02)") s), median of $RUNS, $(nproc) cores"
track=() alone=() ghosted=() walone=() wghost=() fnone=() fbest=()
mkdir -p "$W/best/replays/Park" "$W/none"
cp "$W/ride.json" "$W/best/replays/Park/best.json"
for ((i = 0; i < RUNS; ++i)); do
    track+=("$(wall "$BIN" sim --scene Park --input "$W/ride.json" --ghost-track "$W/track.bin")")
    alone+=("$(wall "$BIN" sim --scene Park --input "$W/ride.json" --trace "$W/a.jsonl")")
    ghosted+=("$(wall "$BIN" sim --scene Park --input "$W/ride.json" --ghost "$W/ride.json" --trace "$W/g.jsonl")")
    walone+=("$(stat fps --uncapped --input "$WINDOW_RIDE")")
    wghost+=("$(stat fps --uncapped --input "$WINDOW_RIDE" --ghost "$WINDOW_RIDE")")
    fnone+=("$(stat first_frame_ms --uncapped --frames 120 --data-dir "$W/none")")
    fbest+=("$(stat first_frame_ms --uncapped --frames 120 --data-dir "$W/best")")
done
m() { echo "$@" | median; }
echo "ghost run: $(m "${track[@]}") s for the 60 s ride ($(du -k "$W/track.bin" | cut -f1) KiB of track)"
awk -v f="$frames" -v a="$(m "${alone[@]}")" -v g="$(m "${ghosted[@]}")" -v r="$(m "${track[@]}")" 'BEGIN {
    printf "sim alone: %.2f s, %.0f frames/s\nsim with ghost: %.2f s, %.0f frames/s (x%.2f the time); less the ghost run, %.1f us a frame more\n", a, f / a, g, f / g, g / a, (g - a - r) * 1e6 / f }'
awk -v a="$(m "${walone[@]}")" -v g="$(m "${wghost[@]}")" 'BEGIN {
    printf "window FPS uncapped: alone %.1f, with ghost %.1f (ratio %.3f)\n", a, g, g / a }'
echo "window first frame: $(m "${fnone[@]}") ms without a kept best run, $(m "${fbest[@]}") ms with one"
if [ -x "$BUILD/kt_bench" ]; then
    "$BIN" sim --scene Park --input "$WINDOW_RIDE" --ghost-track "$W/window.bin" >/dev/null
    for ghost in "" "$W/window.bin"; do
        line=$(KICKTURN_RENDER_BENCH_SCENE=Park KICKTURN_RENDER_BENCH_GHOST="$ghost" KICKTURN_RENDER_BENCH_GHOST_AT=0.5 \
            "$BUILD/kt_bench" --benchmark_filter=SceneFrame 2>/dev/null | grep SceneFrame)
        kv() { echo "$line" | tr ' ' '\n' | grep "^$1=" | cut -d= -f2; }
        label="no ghost"
        [ -z "$ghost" ] || label="with ghost"
        echo "frame, $label: engine $(kv engine_ms) ms, bare loop $(kv bare_ms) ms, ratio $(kv ratio) (budget <= 1.25), draws $(kv draws)"
    done
fi
