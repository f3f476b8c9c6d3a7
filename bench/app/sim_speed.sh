#!/usr/bin/env bash
# Simulated seconds per wall second of the headless runner on a 10-minute ride of the "Park".
#
#   bench/app/sim_speed.sh [BIN ...]     (default: build/kickturn; several binaries are compared)
#
# The ride is tools/traces/make_random_rides.py's seeded random ride, with "Drop In" pressed again
# now and then: the plain one crashes early and then waits on the deck for the rest of its ten
# minutes, which measures nothing. Each binary rides it RUNS times (default 5) in turn, and the
# median wall time is reported with the ride's simulated seconds over it. SCENE and RIDE_SECONDS change
# the scene and the ride's length.
set -euo pipefail
cd "$(dirname "$0")/../.."
SCENE=${SCENE:-Park}
RIDE_SECONDS=${RIDE_SECONDS:-600}
RUNS=${RUNS:-5}
[ $# -gt 0 ] || set -- build/kickturn
for bin in "$@"; do [ -x "$bin" ] || { echo "no $bin: build first (make build)"; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/ride.json" "$RIDE_SECONDS" <<'PY'
import json, random, sys
sys.path.insert(0, "tools/traces")
import make_random_rides
out, seconds = sys.argv[1], int(sys.argv[2])
ride = make_random_rides.ride(1000, seconds)
rng = random.Random(7)
for segment in ride["segments"][2:]:
    if rng.random() < 0.15:
        segment["hold"] = segment.get("hold", []) + ["Drop In"]
json.dump(ride, open(out, "w"))
PY
simulated=$(python3 -c "import json,sys; r=json.load(open(sys.argv[1])); print(sum(s['ticks'] for s in r['segments']) * r['dt'])" "$work/ride.json")

echo "kickturn sim, $SCENE, ${simulated} s simulated, median of $RUNS runs, $(nproc) cores"
declare -A times
for ((run = 0; run < RUNS; ++run)); do
    for bin in "$@"; do # interleaved, so that a busy moment of the machine falls on every binary alike
        /usr/bin/time -o "$work/time.txt" -f '%e' "$bin" sim --scene "$SCENE" --input "$work/ride.json" \
            --trace "$work/trace.jsonl" >/dev/null 2>&1
        times[$bin]="${times[$bin]:-} $(tail -n1 "$work/time.txt")"
    done
done
for bin in "$@"; do
    median=$(echo "${times[$bin]}" | tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    awk -v b="$bin" -v m="$median" -v s="$simulated" -v all="${times[$bin]}" \
        'BEGIN { printf "%s: wall %.2f s (runs:%s), %.0f simulated s per wall s\n", b, m, all, s / m }'
done
