#!/usr/bin/env bash
# Whole-process figures of the windowed game: the binary under Xvfb (Mesa llvmpipe), 1280x720, "Park".
#
#   bench/app/measure.sh [BUILD_DIR]     (default: build)
#
# Three runs, each printing the game's own `--stats` line (FrameStats.h) and the peak resident memory
# from /usr/bin/time -v:
#   idle     the Park with real devices, uncapped (the rider waiting on the deck)
#   ride     the Park ridden by a script at 60 Hz frame times, uncapped: the simulation at work
#   paced    the same ride paced to its frame times (no vsync under Xvfb): how steady the frames start,
#            one 60 Hz period (16.67 ms) apart; a loaded machine shows in the p99
# Targets: >= 60 FPS uncapped, own CPU < 2 ms/frame, first frame < 0.5 s after start, peak RSS < 200 MB.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${1:-build}
BIN="$BUILD/kickturn"
[ -x "$BIN" ] || { echo "no $BIN: build first (make build)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb xauth)"; exit 1; }
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
SCRIPT=content/scripts/halfpipe_window.json

run() { # name, then the game's flags
    local name=$1
    shift
    local out="$DATA/$name.txt"
    xvfb-run -a -s '-screen 0 1280x720x24' /usr/bin/time -v "$BIN" --scene Park --data-dir "$DATA/data" --stats "$@" \
        >"$out" 2>&1 || { cat "$out"; exit 1; }
    local stats rss
    stats=$(grep '^stats ' "$out" | sed 's/^stats //')
    rss=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$out")
    echo "$name: $stats time_v_peak_rss_mb=$rss"
    echo "$stats" | tr ' ' '\n' >"$DATA/$name.kv"
}
field() { grep "^$2=" "$DATA/$1.kv" | cut -d= -f2; }

echo "kickturn, 1280x720, Park, $(nproc) cores, LP_NUM_THREADS=${LP_NUM_THREADS:-default}"
run idle --uncapped --frames 1200
run ride --uncapped --input "$SCRIPT"
run paced --input "$SCRIPT" --frames 300

check() { # label, value, comparison, target
    if awk -v v="$2" -v t="$4" "BEGIN { exit !(v $3 t) }"; then echo "  ok    $1: $2 (target $3 $4)"; else echo "  MISS  $1: $2 (target $3 $4)"; fi
}
echo "targets:"
check "FPS uncapped (idle)" "$(field idle fps)" ">=" 60
check "FPS uncapped (ride)" "$(field ride fps)" ">=" 60
check "own CPU ms/frame (ride, mean)" "$(field ride own_ms)" "<" 2
check "own CPU ms/frame (ride, p99)" "$(field ride own_p99_ms)" "<" 2
check "first frame ms after start" "$(field idle first_frame_ms)" "<" 500
check "peak RSS MB" "$(field ride peak_rss_mb)" "<" 200
check "paced frame interval p50 ms" "$(field paced interval_p50_ms)" "<" 16.8
check "paced frame interval p99 ms" "$(field paced interval_p99_ms)" "<" 20.8
