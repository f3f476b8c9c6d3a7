#!/usr/bin/env bash
# The window's first frame against a bare SDL2 + OpenGL window's, measured in the same run under one
# Xvfb (Mesa llvmpipe), 1280x720:
#
#   bench/app/first_frame.sh [BUILD_DIR ...]   (default: build; several builds are compared)
#
# The floor is kt_bare_window (bench/app/bare_window): a window and a context, cleared once and
# swapped. The game is `kickturn --scene Park --frames 1 --stats`, whose stats line gives
# first_frame_ms: the time from the process's start to its first presented frame (FrameStats.h).
# Both count from the process's start (/proc/self/stat, in clock ticks of 10 ms), so the loading of
# libraries counts too. RUNS rounds (default 9), each running every program once in turn, so that a
# busy moment of the machine falls on all alike (the builds in turn reversed every other round);
# medians are reported, and the game's over the floor.
set -euo pipefail
cd "$(dirname "$0")/../.."
RUNS=${RUNS:-9}
[ $# -gt 0 ] || set -- build
BARE="$1/kt_bare_window"
for build in "$@"; do [ -x "$build/kickturn" ] || { echo "no $build/kickturn: build first (make build)"; exit 1; }; done
[ -x "$BARE" ] || { echo "no $BARE: build the benchmarks first"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb xauth)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One Xvfb for the whole run: the rounds run inside it.
cat >"$work/rounds.sh" <<'INNER'
set -euo pipefail
work=$1 runs=$2 bare=$3
shift 3
for ((run = 0; run < runs; ++run)); do
    "$bare" | sed -n 's/^first_frame_ms=//p' >>"$work/bare.txt"
    builds=("$@")
    # Every other round in the reverse order: a run can warm caches for the next one.
    if ((run % 2)); then builds=($(printf '%s\n' "$@" | tac)); fi
    for build in "${builds[@]}"; do
        key=$(echo "$build" | tr '/' '_')
        "$build/kickturn" --scene Park --data-dir "$work/data" --frames 1 --stats 2>/dev/null |
            sed -n 's/.* first_frame_ms=\([0-9.]*\).*/\1/p' >>"$work/game$key.txt"
    done
done
INNER
xvfb-run -a -s '-screen 0 1280x720x24' bash "$work/rounds.sh" "$work" "$RUNS" "$BARE" "$@"

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
bare=$(median "$work/bare.txt")
echo "first frame after process start, 1280x720, Park, median of $RUNS runs, LP_NUM_THREADS=${LP_NUM_THREADS:-default}"
echo "  bare SDL+GL window: $bare ms (runs: $(tr '\n' ' ' <"$work/bare.txt"))"
for build in "$@"; do
    key=$(echo "$build" | tr '/' '_')
    game=$(median "$work/game$key.txt")
    awk -v b="$build" -v g="$game" -v f="$bare" -v all="$(tr '\n' ' ' <"$work/game$key.txt")" \
        'BEGIN { printf "  %s/kickturn: %s ms, %.2fx the bare window (runs: %s)\n", b, g, g / f, all }'
done
