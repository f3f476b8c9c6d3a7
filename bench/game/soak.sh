#!/usr/bin/env bash
# The soak: long random rides of every park of the game, driven as a player rides (pumping, steering,
# tricks and grinds at random; "Drop In" again at the deck, "Pump" or "Reset" after a crash), checked
# for a rider that leaves the world, flies for more than 5 s or stays crashed. Prints one line per park
# and seed (minutes ridden, longest flight, lowest y against the park's lowest skate surface, crashes,
# respawns, failures), then each failure with its time and place. Exit 1 on any failure.
#
#   bench/game/soak.sh [TESTS_BIN]      (default: build/tests/kt_tests)
#
# MINUTES (default 5) per park and seed, SEEDS (default 3). The ride is the soak test's own
# (tests/game/soak), only longer; a ride of a park that cannot bring a crashed rider back ends there.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/tests/kt_tests}
[ -x "$bin" ] || { echo "no $bin: build first"; exit 1; }
MINUTES=${MINUTES:-5}
SEEDS=${SEEDS:-3}
start=$(date +%s)
status=0
KICKTURN_SOAK_SECONDS=$((MINUTES * 60)) KICKTURN_SOAK_SEEDS=$SEEDS \
    "$bin" --gtest_also_run_disabled_tests --gtest_filter='Soak.*' --gtest_brief=1 >"${TMPDIR:-/tmp}/soak.$$" 2>&1 || status=1
# The table and the failures, without the test framework's lines.
grep -E '^(park |[A-Za-z]+ +[0-9]+ |  [A-Za-z]+ seed )' "${TMPDIR:-/tmp}/soak.$$" || cat "${TMPDIR:-/tmp}/soak.$$"
rm -f "${TMPDIR:-/tmp}/soak.$$"
echo "wall time $(($(date +%s) - start)) s; $([ $status = 0 ] && echo 'no failures' || echo 'FAILURES')"
exit $status
