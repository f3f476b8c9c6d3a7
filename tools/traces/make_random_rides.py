#!/usr/bin/env python3
"""Writes long seeded random ride scripts, one per scene, for the trace corpus.

The same seed gives the same scripts, so a trace that changes means the simulation changed."""
import json
import random
import sys

ACTIONS = ["Pump", "Grind", "Trick Up", "Trick Down", "Trick Left", "Trick Right"]


def ride(seed, seconds):
    rng = random.Random(seed)
    segments = [{"ticks": 2}, {"ticks": 1, "hold": ["Drop In"]}]
    ticks = 0
    while ticks < seconds * 50:
        n = rng.randint(5, 60)
        seg = {"ticks": n}
        held = [a for a in ACTIONS if rng.random() < 0.25]
        if held:
            seg["hold"] = held
        if rng.random() < 0.6:
            seg["axes"] = {"Steer": round(rng.uniform(-1, 1), 2)}
        if rng.random() < 0.02:
            seg["hold"] = seg.get("hold", []) + ["Reset"]
        segments.append(seg)
        ticks += n
    return {"dt": 0.02, "segments": segments}


if __name__ == "__main__":
    out, seconds = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 120
    for i, scene in enumerate(["Park", "halfpipe", "flat", "bank", "rail", "bowl"]):
        with open(f"{out}/random_{scene}.json", "w") as f:
            json.dump(ride(1000 + i, seconds), f)
