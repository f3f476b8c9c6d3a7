#!/usr/bin/env bash
# What the ride's presentation costs the frame rate: "Park" as shipped against "Park" without the
# presentation components (rider visuals, audio, ragdoll and sensor, gameplay camera companions, the
# respawner and trigger volumes, the landing display, music, touch canvas and hints), in one run,
# under Xvfb (Mesa llvmpipe) at 1280x720, uncapped, the same scripted ride, alternating the two twice.
#
#   bench/app/presentation_cost.sh [BUILD_DIR] [PASSES]     (defaults: build, 2)
#
# Each pass runs both, one after the other; the last line gives each pass's FPS ratio and their median.
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN=${1:-build}/kickturn
PASSES=${2:-2}
[ -x "$BIN" ] || { echo "no $BIN: build first (make build)"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp -r content "$WORK/bare"
python3 - "$WORK/bare" <<'PY'
import json, sys
root = sys.argv[1]
def edit(path, fn):
    d = json.load(open(path)); fn(d); json.dump(d, open(path, "w"), indent=2)
def rider(d):
    r = d["objects"][0]
    r["components"] = [c for c in r["components"] if c["type"] not in
                       ("PlayerAudioController", "CrashHandler", "Ragdoll", "PlayerVisualsController")]
    r["children"] = [c for c in r["children"] if c.get("name") not in ("Audio", "Sensor", "PumpTrails", "GrindSparks")]
def park(d):
    drop = {"Music", "Hardcore Overlay", "Reloader", "Reset Back", "Mega Gap Straighten", "Mega Roll In Align",
            "Input Device Handler", "Touch Canvas", "Input Hints"}
    d["objects"] = [o for o in d["objects"] if o.get("name") not in drop and o.get("template") != "ui_landing_display"]
    for o in d["objects"]:
        if o.get("name") == "Camera Rig":
            o["components"] = [c for c in o["components"] if c["type"] != "CameraControllerStatic"]
edit(root + "/templates/rider.json", rider)
edit(root + "/scenes/Park.json", park)
PY
FPS=""
run() { # label, content folder
    local out
    out=$(KICKTURN_CONTENT_DIR="$2" xvfb-run -a -s '-screen 0 1280x720x24' "$BIN" --scene Park --uncapped --stats \
          --data-dir "$WORK/data" --input content/scripts/halfpipe_demo.json 2>&1 | grep '^stats ')
    echo "$1: ${out#stats }"
    FPS=$(echo "$out" | tr ' ' '\n' | sed -n 's/^fps=//p')
}
RATIOS=""
for pass in $(seq "$PASSES"); do
    run "bare Park" "$WORK/bare"
    bare=$FPS
    run "Park    " "$PWD/content"
    RATIOS="$RATIOS $(python3 -c "print(round($FPS / $bare, 3))")"
done
python3 -c "import statistics, sys; r = [float(x) for x in sys.argv[1:]]; print('Park / bare Park FPS:', r, 'median', statistics.median(r))" $RATIOS
