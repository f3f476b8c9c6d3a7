#!/usr/bin/env python3
"""Fits content/scripts/achievements_ride.json: a ride in BowlPark's deep bowl that lands a 360 and grinds
the coping for more than 10 m.

The script is fitted to a closed-loop player by replaying it in the headless runner: each run finds the
first frame where the script and the player disagree, fixes that frame and holds the new input on, and
runs again, until they agree throughout. The player drops in and pumps low in the bowl (Pump held below
PUMP_Y, let go above it), spins the second air with full steer for SPIN ticks, and after the landing
steers full left across the floor for STEER ticks so that the next climb meets the coping at a slant,
holds "Grind" up the wall, and lets go once the grind has covered GRIND metres.

Run it again whenever the ride changes (tuning, the park):
    tools/scripts/fit_achievements_ride.py [OUT]
from the repository root after a build.
"""
import json, math, os, subprocess, sys, tempfile

SIM = "build/kickturn"
DT, FRAMES = 0.02, 820
PUMP_Y, SPIN, STEER, GRIND = -2.0, 50, 36, 11.2
OUT = sys.argv[1] if len(sys.argv) > 1 else "content/scripts/achievements_ride.json"
TMP = tempfile.mkdtemp(prefix="fit-achievements-")
NONE = (frozenset(), 0.0)


def segments(frames):
    segs = []
    for hold, steer in frames:
        seg = {"ticks": 1}
        if hold: seg["hold"] = sorted(hold)
        if steer: seg["axes"] = {"Steer": steer}
        if segs and {k: v for k, v in segs[-1].items() if k != "ticks"} == {k: v for k, v in seg.items() if k != "ticks"}:
            segs[-1]["ticks"] += 1
        else:
            segs.append(seg)
    return segs


def run(frames):
    script = {"dt": DT, "segments": segments(frames)}
    json.dump(script, open(os.path.join(TMP, "in.json"), "w"))
    subprocess.run([SIM, "sim", "--scene", "BowlPark", "--input", os.path.join(TMP, "in.json"), "--trace",
                    os.path.join(TMP, "trace.jsonl")], check=True, capture_output=True)
    riders, events = {}, []
    for line in open(os.path.join(TMP, "trace.jsonl")):
        j = json.loads(line)
        if j["kind"] == "rider": riders[j["frame"]] = j
        elif j["kind"] == "event": events.append(j)
    return script, riders, events


def ground_so_far(riders, f):
    # The length of the rider's path while grinding, up to the end of frame f-1.
    d, prev = 0.0, None
    for g in range(f):
        r = riders.get(g)
        if r and r["state"] == "Grinding":
            if prev is not None: d += math.dist(prev, r["pos"])
            prev = r["pos"]
        else:
            prev = None
    return d


def policy(f, riders, events):
    # Frame f's input, from what the trace says up to the end of frame f-1.
    if f == 2: return (frozenset(["Drop In"]), 0.0)
    r = riders.get(f - 1)
    if r is None or f < 5: return NONE
    before = [e for e in events if e["frame"] < f]
    takeoffs = [e["frame"] for e in before if e["name"] == "OnStateChange" and e["args"] == ["Grounded", "Airborne"]]
    spun = [e for e in before if e["name"] == "OnLand" and e["args"][0] > 0]
    if r["state"] == "Airborne" and len(takeoffs) == 2 and takeoffs[-1] + 5 <= f < takeoffs[-1] + 5 + SPIN:
        return (frozenset(), 1.0)
    if not spun:
        return (frozenset(["Pump"]), 0.0) if r["state"] == "Grounded" and r["pos"][1] < PUMP_Y else NONE
    if any(e["name"] == "OnStateChange" and e["args"][1] == "Grinding" for e in before):
        grinding = r["state"] == "Grinding" and ground_so_far(riders, f) < GRIND
        return (frozenset(["Grind"]), 0.0) if grinding else NONE
    floor = [g for g in range(spun[0]["frame"], f) if riders[g]["pos"][1] < -2.95]
    if floor and f < floor[0] + STEER: return (frozenset(), -1.0)
    if floor and r["pos"][1] > -1.5 and r["vel"][1] > 0: return (frozenset(["Grind"]), 0.0)
    return NONE


frames = [NONE] * FRAMES
start = 0
while True:
    script, riders, events = run(frames)
    bad = next((f for f in range(start, FRAMES) if policy(f, riders, events) != frames[f]), None)
    if bad is None: break
    frames[bad:] = [policy(bad, riders, events)] * (FRAMES - bad)
    start = bad
json.dump(script, open(OUT, "w"), indent=2)
open(OUT, "a").write("\n")
print("wrote", OUT, "with", len(script["segments"]), "segments")
