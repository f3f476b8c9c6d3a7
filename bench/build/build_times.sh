#!/usr/bin/env bash
# Build-time figures of a source tree: the clean build (wall and compiler user+sys seconds), the compile
# of one small component file, and the rebuilds after touching the two most included core headers.
#
#     bench/build/build_times.sh TREE [JOBS]
#
# The tree is copied first (without its build folder and git data), so the tree itself is neither
# touched nor rebuilt; the copy is removed at the end. Run it on a quiet machine: the figures are
# wall-clock seconds and every other process on the machine adds to them.
set -euo pipefail

tree=$(cd "${1:?usage: build_times.sh TREE [JOBS]}" && pwd)
jobs=${2:-$(nproc)}
small=src/game/skater/GrindSpline.cpp # a 19-line component file: its compile is mostly headers

work=$(mktemp -d /tmp/build_times.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
tar -C "$tree" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
cmake -S "$work/src" -B "$work/build" -DKICKTURN_BENCH=ON >/dev/null

# Prints "WALL USER+SYS" in seconds for the command.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1
    awk '{ printf "%.1f %.1f\n", $1, $2 + $3 }' "$work/time"
}

read -r wall cpu < <(timed cmake --build "$work/build" -j "$jobs")
echo "clean build: ${wall} s wall, ${cpu} s compiler (user+sys), $jobs jobs"

# The small file's own compile command, from the build's compile database.
command=$(python3 - "$work/build/compile_commands.json" "$work/src/$small" <<'PY'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"] == sys.argv[2]:
        print("cd '%s' && %s" % (entry["directory"], entry["command"]))
PY
)
best=""
for _ in 1 2 3; do
    read -r wall cpu < <(timed bash -c "$command")
    best=$(printf '%s\n%s\n' "$wall" "$best" | sed '/^$/d' | sort -n | head -1)
done
echo "compile of $small ($(wc -l <"$work/src/$small") lines): ${best} s (best of 3)"

for header in src/engine/core/Object.h src/engine/core/Component.h; do
    touch "$work/src/$header"
    read -r wall cpu < <(timed cmake --build "$work/build" -j "$jobs")
    files=$(find "$work/build" -name '*.o' -newer "$work/src/$header" | wc -l)
    echo "rebuild after touching $header: ${wall} s wall, ${cpu} s compiler, $files files"
done
