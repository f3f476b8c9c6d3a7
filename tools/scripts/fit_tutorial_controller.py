#!/usr/bin/env python3
"""Fits content/scripts/tutorial_controller.json: a keyboard ride through the whole controller tutorial.

The script is fitted to a closed-loop player by replaying it in the headless runner: each run finds the
first frame where the script and the player disagree, fixes that frame and holds the new input on, and
runs again, until they agree throughout. The player confirms the welcome card with a Submit, drops in,
pumps on the flat of the pipe (Pump held within ZP of the middle, released beyond ZR), steers, grabs,
grinds and confirms the end as each panel asks, reading its stage from the trace's stage lines.

Run it again whenever the ride changes (tuning, the park, the pump trainer's slow motion):
    tools/scripts/fit_tutorial_controller.py [FRAMES [ZP ZR [OUT]]]
from the repository root after a build.
"""
# Fits a frame-by-frame input script to a closed-loop policy by replaying: each run fixes the first frame
# where the script and the policy disagree.
import json, os, subprocess, sys, tempfile
SIM = "build/kickturn"
DT = 1/60
N = int(sys.argv[1]) if len(sys.argv) > 1 else 6000
ZP, ZR = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0, float(sys.argv[3]) if len(sys.argv) > 3 else 4.0
OUT = sys.argv[4] if len(sys.argv) > 4 else "content/scripts/tutorial_controller.json"
TMP = tempfile.mkdtemp(prefix="fit-tutorial-")

def segments(frames):
    segs = []
    for f in frames:
        seg = {"ticks": 1}
        if f[0]: seg["hold"] = sorted(f[0])
        if f[1]: seg["axes"] = {"Steer": f[1]}
        if f[2]: seg["submit"] = True
        if segs and not f[2] and {k: v for k, v in segs[-1].items() if k != "ticks"} == {k: v for k, v in seg.items() if k != "ticks"} and not segs[-1].get("submit"):
            segs[-1]["ticks"] += 1
        else:
            segs.append(seg)
    return segs

def run(frames):
    script = {"dt": DT, "segments": segments(frames)}
    json.dump(script, open(os.path.join(TMP, "in.json"), "w"))
    subprocess.run([SIM, "sim", "--scene", "Tutorial", "--input", os.path.join(TMP, "in.json"), "--trace", os.path.join(TMP, "trace.jsonl")], check=True, capture_output=True)
    riders, logs = {}, []
    for line in open(os.path.join(TMP, "trace.jsonl")):
        j = json.loads(line)
        if j["kind"] == "rider": riders[j["frame"]] = j
        elif j["kind"] == "log" and j["text"].startswith("---- ") and j["text"][5:] in STAGES: logs.append((j["frame"], j["text"][5:]))
    return riders, logs

STAGES = ["Welcome", "DropIn", "AssistedPumping", "Steering", "BewtweenTricksAndSteering", "Tricks",
          "BetweenTricksAndGrinding", "Grinding", "AfterGrinding", "Done"]

def stage_at(logs, f):
    # The stage during frame f's updates, as entered up to the end of frame f-1.
    s, since = "Welcome", 0
    for frame, name in logs:
        if frame < f: s, since = name, frame
    return s, since

def pump(r, holding):
    if r is None or r["state"] not in ("Grounded",): return False
    z = abs(r["pos"][2])
    if z < ZP: return True
    if z > ZR: return False
    return holding

def policy(f, riders, logs, prev):
    r = riders.get(f - 1)
    stage, since = stage_at(logs, f)
    holding = "Pump" in prev[0]
    if f == 10: return (frozenset(), 0.0, True)
    if stage == "DropIn": return (frozenset(["Drop In"]) if f - since in (3,) else frozenset(), 0.0, False)
    if stage in ("AssistedPumping", "BewtweenTricksAndSteering", "BetweenTricksAndGrinding"):
        return (frozenset(["Pump"]) if pump(r, holding) else frozenset(), 0.0, False)
    if stage == "Steering": return (frozenset(), 0.5, False)
    if stage == "Tricks": return (frozenset(["Trick Up"]), 0.0, False)
    if stage == "Grinding": return (frozenset(["Grind"]), 0.3 if f - since > 10 else 0.0, False)
    if stage == "AfterGrinding": return (frozenset(["Grind"]) if f - since < 40 else frozenset(), 0.0, False)
    if stage == "Done": return (frozenset(["Pump"]) if f - since in range(150, 155) else frozenset(), 0.0, False)
    return (frozenset(), 0.0, False)

frames = [(frozenset(), 0.0, False)] * N
fixed = 0
for it in range(2000):
    riders, logs = run(frames)
    mismatch = None
    prev = (frozenset(), 0.0, False)
    for f in range(fixed, N):
        want = policy(f, riders, logs, frames[f - 1] if f else prev)
        if want != frames[f]:
            mismatch = f
            break
    if mismatch is None: break
    want = policy(mismatch, riders, logs, frames[mismatch - 1])
    # Guess: the new input holds on (single-frame steps like submit do not).
    tail = (want[0], want[1], False)
    frames = frames[:mismatch] + [want] + [tail] * (N - mismatch - 1)
    fixed = mismatch
maxy = max(r["pos"][1] for r in riders.values())
print("iterations", it, "stages", logs, "max y", round(maxy, 2))
with open(OUT, "w") as out:
    out.write('{"dt": ' + json.dumps(DT) + ',\n "segments": [\n  ' + ',\n  '.join(json.dumps(s) for s in segments(frames)) + '\n ]}\n')
if not any(name == "Done" for _, name in logs): sys.exit("the ride did not reach Done: give it more frames")
