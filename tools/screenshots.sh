#!/usr/bin/env bash
# Screenshots of the ride as a player sees it, under Xvfb (Mesa llvmpipe), 1280x720, "Park":
#   grab.png      the rider mid-air holding a grab (hardcore ride, content/scripts/park_crash.json)
#   ragdoll.png   the crash that follows: the ragdoll on the transition
#   respawn.png   "Pump" after the crash: a fresh rider on the deck
#   spin.png      mid-air in a 540 (content/scripts/halfpipe_demo.json)
#   verdict.png   the landing verdict: degrees and the trick's name
#   touch.png     the touch layout (--touch): steering stick and pump button
#
#   tools/screenshots.sh [OUT_DIR] [BUILD_DIR]     (defaults: screenshots, build)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=${1:-screenshots}
BIN=${2:-build}/kickturn
[ -x "$BIN" ] || { echo "no $BIN: build first (make build)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (apt-get install xvfb xauth)"; exit 1; }
mkdir -p "$OUT"
X() { xvfb-run -a -s '-screen 0 1280x720x24' "$BIN" --scene Park --uncapped "$@"; }
X --input content/scripts/park_crash.json --screenshot-at "190:$OUT/grab.png" \
  --screenshot-at "330:$OUT/ragdoll.png" --screenshot-at "480:$OUT/respawn.png"
X --input content/scripts/halfpipe_demo.json --screenshot-at "200:$OUT/spin.png" \
  --screenshot-at "275:$OUT/verdict.png"
X --touch --frames 30 --screenshot "$OUT/touch.png"
ls -1 "$OUT"
