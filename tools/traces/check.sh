#!/usr/bin/env bash
# Rides a fixed corpus of scripts through `kickturn sim` and prints one checksum per trace, so that a
# change meant to keep the simulation as it was can be checked byte for byte against an earlier build:
#   tools/traces/check.sh build/kickturn > before.txt   (on the old build)
#   tools/traces/check.sh build/kickturn | diff before.txt -
set -euo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_random_rides.py" "$work" "${RIDE_SECONDS:-600}"
ride() { # scene script label
    "$bin" sim --scene "$1" --input "$2" --trace "$work/t.jsonl" >/dev/null 2>&1 || echo "exit $? for $3"
    echo "$(sha256sum < "$work/t.jsonl" | cut -c1-16) $(wc -l < "$work/t.jsonl") $3"
}
ride halfpipe "$root/content/scripts/halfpipe_demo.json" halfpipe_demo
ride halfpipe "$root/content/scripts/halfpipe_window.json" halfpipe_window
ride Park "$root/content/scripts/park_crash.json" park_crash
ride halfpipe "$here/ride_halfpipe_pump.json" ride_halfpipe_pump
ride halfpipe "$here/ride_halfpipe_spin.json" ride_halfpipe_spin
ride rail "$here/ride_rail_grind.json" ride_rail_grind
ride "$root/tests/data/sim/flat.json" "$root/tests/data/sim/ride.json" sim_flat
for scene in Park halfpipe flat bank rail bowl; do ride "$scene" "$work/random_$scene.json" "random_$scene"; done
