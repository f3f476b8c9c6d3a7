#!/usr/bin/env python3
"""Writes the rider's body templates and its animation clips.

    python3 content/animation/make_rider.py

The skeleton below is the one place its proportions live: the body templates
(content/templates/rider_body_N.json) are written from it, and every clip
(content/animation/clips/*.json) is posed on it, the legs and the grabbing arms
by two-bone IK so that feet land on the board and hands on its edge. Poses are
described as intent (where the hips are, how the body leans, which hand grabs
which point of the board); the output is plain keyframe data, which the game
loads without knowing any of this. Fakie clips are the regular ones mirrored
front to back. Standard library only; run it again after editing.

Frames: the model frame is the rider's (x toward the toe edge, which the body
faces; y up; z toward the nose). Every body bone below the hips is posed in the
body frame (x the body's right, which points at the tail; y up; z the body's
front): the hips turn the body a quarter turn so that a regular rider stands
left foot forward.
"""

import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)

# ---- Quaternions (w, x, y, z), the engine's conventions: q * v rotates v; Euler(x, y, z) = qy * qx * qz

def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)

def qinv(q):
    return (q[0], -q[1], -q[2], -q[3])

def qaxis(deg, axis):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)

def euler(x=0.0, y=0.0, z=0.0):
    return qmul(qmul(qaxis(y, (0, 1, 0)), qaxis(x, (1, 0, 0))), qaxis(z, (0, 0, 1)))

def rotate(q, v):
    p = qmul(qmul(q, (0.0, v[0], v[1], v[2])), qinv(q))
    return (p[1], p[2], p[3])

def qmatrix(q):
    w, x, y, z = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]]

def to_euler(q):
    m = qmatrix(q)
    x = math.degrees(math.asin(max(-1.0, min(1.0, -m[1][2]))))
    y = math.degrees(math.atan2(m[0][2], m[2][2]))
    z = math.degrees(math.atan2(m[1][0], m[1][1]))
    return (x, y, z)

def from_axes(xa, ya, za):
    """The rotation whose columns are the unit axes xa, ya, za."""
    m00, m11, m22 = xa[0], ya[1], za[2]
    tr = m00 + m11 + m22
    if tr > 0:
        s = math.sqrt(tr + 1.0) * 2
        return norm_q(((s / 4), (ya[2] - za[1]) / s, (za[0] - xa[2]) / s, (xa[1] - ya[0]) / s))
    if m00 > m11 and m00 > m22:
        s = math.sqrt(1.0 + m00 - m11 - m22) * 2
        return norm_q(((ya[2] - za[1]) / s, s / 4, (ya[0] + xa[1]) / s, (za[0] + xa[2]) / s))
    if m11 > m22:
        s = math.sqrt(1.0 + m11 - m00 - m22) * 2
        return norm_q(((za[0] - xa[2]) / s, (ya[0] + xa[1]) / s, s / 4, (za[1] + ya[2]) / s))
    s = math.sqrt(1.0 + m22 - m00 - m11) * 2
    return norm_q(((xa[1] - ya[0]) / s, (za[0] + xa[2]) / s, (za[1] + ya[2]) / s, s / 4))

def norm_q(q):
    n = math.sqrt(sum(c * c for c in q))
    q = tuple(c / n for c in q)
    return q if q[0] >= 0 else tuple(-c for c in q)

def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
def length(a): return math.sqrt(dot(a, a))
def unit(a):
    n = length(a)
    return mul(a, 1.0 / n)
def lerp(a, b, t): return tuple(x + (y - x) * t for x, y in zip(a, b))

# ---- The skeleton: bone -> (parent, local position in metres). Bind rotations are identity except the
# hips, which turn the body to face the toe edge.

DECK_TOP = 0.105       # grip surface, metres above the ground contact
ANKLE_HEIGHT = 0.075   # ankle joint above the sole
THIGH = 0.42
SHIN = 0.42
UPPER_ARM = 0.28
FOREARM = 0.25
HIPS_BIND = (0.0, DECK_TOP + ANKLE_HEIGHT + THIGH + SHIN + 0.04, 0.0)
HIPS_TURN = euler(0, 90, 0)

BONES = [
    ("Board", None, (0, 0, 0)),
    ("Hips", None, HIPS_BIND),
    ("Spine", "Hips", (0, 0.10, 0)),
    ("Chest", "Spine", (0, 0.16, 0)),
    ("Neck", "Chest", (0, 0.20, 0)),
    ("Head", "Neck", (0, 0.07, 0)),
    ("ShoulderL", "Chest", (-0.04, 0.17, 0)),
    ("UpperArmL", "ShoulderL", (-0.15, 0, 0)),
    ("LowerArmL", "UpperArmL", (0, -UPPER_ARM, 0)),
    ("HandL", "LowerArmL", (0, -FOREARM, 0)),
    ("ShoulderR", "Chest", (0.04, 0.17, 0)),
    ("UpperArmR", "ShoulderR", (0.15, 0, 0)),
    ("LowerArmR", "UpperArmR", (0, -UPPER_ARM, 0)),
    ("HandR", "LowerArmR", (0, -FOREARM, 0)),
    ("UpperLegL", "Hips", (-0.09, -0.04, 0)),
    ("LowerLegL", "UpperLegL", (0, -THIGH, 0)),
    ("FootL", "LowerLegL", (0, -SHIN, 0)),
    ("UpperLegR", "Hips", (0.09, -0.04, 0)),
    ("LowerLegR", "UpperLegR", (0, -THIGH, 0)),
    ("FootR", "LowerLegR", (0, -SHIN, 0)),
]
PARENT = {name: parent for name, parent, _ in BONES}
OFFSET = {name: offset for name, _, offset in BONES}

def path_of(bone):
    parts = [bone]
    while PARENT[parts[-1]]:
        parts.append(PARENT[parts[-1]])
    return "Model/" + "/".join(reversed(parts))

def bind_rotation(bone):
    return HIPS_TURN if bone == "Hips" else (1.0, 0.0, 0.0, 0.0)

# ---- The body: shapes on the bones, as ShapeMesh components (offsets in the bone's frame)

def shape(kind, color, material, **fields):
    out = {"shape": kind, "color": color, "material": material}
    out.update(fields)
    return out

def body_objects():
    """The body template's hierarchy: bone -> (ShapeMesh fields or None, [(child name, position, euler, fields)])."""
    cap = lambda r, h, off, color, seg=10, mat="Cloth": shape("Capsule", color, mat, radius=r, height=h, segments=seg,
                                                              offsetPosition=off)
    shirt, skin, trousers, shoes, sole = "#f2f2f2", "#d9a47e", "#2f4f86", "#1d1d1d", "#f4f4f4"
    parts = {
        "Hips": (shape("Box", trousers, "Cloth", size=[0.30, 0.17, 0.20], offsetPosition=[0, -0.02, 0]),
                 [("Belt", [0, 0.065, 0], None, shape("Box", "#3a2a1e", "Rubber", size=[0.305, 0.03, 0.205]))]),
        "Spine": (shape("Sphere", shirt, "Cloth", radius=0.15, segments=12, rings=8, scale=[1.0, 0.8, 0.68],
                        offsetPosition=[0, 0.07, 0]), []),
        "Chest": (shape("Sphere", shirt, "Cloth", radius=0.19, segments=12, rings=8, scale=[1.0, 0.78, 0.62],
                        offsetPosition=[0, 0.1, 0]), []),
        "Neck": (shape("Cylinder", skin, "Skin", radius=0.045, height=0.1, segments=8, offsetPosition=[0, 0.04, 0]),
                 []),
        "Head": (shape("Sphere", skin, "Skin", radius=0.105, segments=14, rings=10, scale=[0.95, 1.06, 1.0],
                       offsetPosition=[0, 0.09, 0.01]),
                 [("Headgear", [0, 0.0, 0], None,
                   shape("Sphere", "#c8302c", "Cloth", radius=0.112, segments=12, rings=8, scale=[1.0, 0.72, 1.04],
                         offsetPosition=[0, 0.125, 0.0])),
                  ("Brim", [0, 0.0, 0], None,
                   shape("Box", "#c8302c", "Cloth", size=[0.17, 0.014, 0.11], offsetPosition=[0, 0.132, 0.125],
                         offsetRotation={"euler": [8, 0, 0]}))]),
        "ShoulderL": (shape("Capsule", shirt, "Cloth", radius=0.06, height=0.2, segments=8,
                            offsetPosition=[-0.08, 0, 0], offsetRotation={"euler": [0, 0, 90]}), []),
        "ShoulderR": (shape("Capsule", shirt, "Cloth", radius=0.06, height=0.2, segments=8,
                            offsetPosition=[0.08, 0, 0], offsetRotation={"euler": [0, 0, 90]}), []),
        "UpperArmL": (cap(0.05, 0.31, [0, -0.13, 0], shirt), []),
        "UpperArmR": (cap(0.05, 0.31, [0, -0.13, 0], shirt), []),
        "LowerArmL": (cap(0.04, 0.27, [0, -0.12, 0], skin, mat="Skin"), []),
        "LowerArmR": (cap(0.04, 0.27, [0, -0.12, 0], skin, mat="Skin"), []),
        "HandL": (shape("Sphere", skin, "Skin", radius=0.05, segments=8, rings=6, scale=[0.6, 1.0, 0.9],
                        offsetPosition=[0, -0.05, 0]), []),
        "HandR": (shape("Sphere", skin, "Skin", radius=0.05, segments=8, rings=6, scale=[0.6, 1.0, 0.9],
                        offsetPosition=[0, -0.05, 0]), []),
        "UpperLegL": (cap(0.075, 0.47, [0, -0.2, 0], trousers, seg=12), []),
        "UpperLegR": (cap(0.075, 0.47, [0, -0.2, 0], trousers, seg=12), []),
        "LowerLegL": (cap(0.062, 0.45, [0, -0.2, 0], trousers), []),
        "LowerLegR": (cap(0.062, 0.45, [0, -0.2, 0], trousers), []),
        "FootL": (shape("Box", shoes, "Cloth", size=[0.105, 0.07, 0.27], offsetPosition=[0, -0.035, 0.055]),
                  [("Sole", [0, 0, 0], None, shape("Box", sole, "Rubber", size=[0.11, 0.02, 0.28],
                                                    offsetPosition=[0, -0.065, 0.055]))]),
        "FootR": (shape("Box", shoes, "Cloth", size=[0.105, 0.07, 0.27], offsetPosition=[0, -0.035, 0.055]),
                  [("Sole", [0, 0, 0], None, shape("Box", sole, "Rubber", size=[0.11, 0.02, 0.28],
                                                    offsetPosition=[0, -0.065, 0.055]))]),
    }
    return parts

def board_children():
    """The board: deck with kicktails and grip, two trucks, four wheels (all in the board's frame)."""
    wood, grip, metal, wheel = "#b5803f", "#262626", "#b9bcc2", "#f1eee2"
    deck_y = DECK_TOP - 0.002 - 0.0065  # deck centre below the grip
    kick = 20.0
    half = 0.28
    tail_len = 0.13
    c = math.cos(math.radians(kick)) * tail_len / 2
    s = math.sin(math.radians(kick)) * tail_len / 2
    deck = lambda: shape("Box", wood, "Wood", size=[0.2, 0.013, 0.56])
    kicktail = lambda: shape("Box", wood, "Wood", size=[0.2, 0.013, tail_len])
    children = [
        ("Deck", [0, deck_y, 0], None, deck(),
         [("Grip", [0, 0.0075, 0], None, shape("Box", grip, "Grip", size=[0.192, 0.002, 0.555]), [])]),
        ("Nose", [0, deck_y + s, half + c], [-kick, 0, 0], kicktail(),
         [("Grip", [0, 0.0075, 0], None, shape("Box", grip, "Grip", size=[0.192, 0.002, tail_len - 0.004]), [])]),
        ("Tail", [0, deck_y + s, -half - c], [kick, 0, 0], kicktail(),
         [("Grip", [0, 0.0075, 0], None, shape("Box", grip, "Grip", size=[0.192, 0.002, tail_len - 0.004]), [])]),
    ]
    for name, z in (("TruckFront", 0.22), ("TruckBack", -0.22)):
        children.append((name, [0, 0.028, z], None,
                         shape("Cylinder", metal, "Metal", radius=0.011, height=0.17, segments=8,
                               offsetRotation={"euler": [0, 0, 90]}),
                         [("Base", [0, 0.0, 0], None,
                           shape("Box", metal, "Metal", size=[0.05, 0.06, 0.075], offsetPosition=[0, 0.035, 0]), [])]))
    for name, x, z in (("WheelFL", -0.09, 0.22), ("WheelFR", 0.09, 0.22), ("WheelBL", -0.09, -0.22),
                       ("WheelBR", 0.09, -0.22)):
        children.append((name, [x, 0.028, z], None,
                         shape("Cylinder", wheel, "Rubber", radius=0.028, height=0.032, segments=12,
                               offsetRotation={"euler": [0, 0, 90]}), []))
    return children

def round_list(v, digits=4):
    return [round(float(x), digits) + 0.0 for x in v]

def object_entry(name, position, eul, fields, children):
    entry = {"name": name}
    if position and any(abs(p) > 1e-9 for p in position):
        entry["position"] = round_list(position)
    if eul:
        entry["euler"] = round_list(eul, 2)
    if fields:
        entry["components"] = [{"type": "ShapeMesh", "fields": fields}]
    if children:
        entry["children"] = children
    return entry

def body_template():
    parts = body_objects()
    def bone_entry(bone):
        fields, extras = parts.get(bone, (None, []))
        children = [object_entry(n, p, e, f, []) for n, p, e, f in extras]
        children += [bone_entry(b) for b, parent, _ in BONES if parent == bone]
        eul = [0, 90, 0] if bone == "Hips" else None
        return object_entry(bone, OFFSET[bone], eul, fields, children)
    def nested(items):
        return [object_entry(n, p, e, f, nested(kids)) for n, p, e, f, kids in items]
    board = object_entry("Board", None, None, None, nested(board_children()))
    model = {"name": "Model", "children": [board, bone_entry("Hips")]}
    return {"objects": [model]}

# Body variants: overrides of the base body's shapes (colours, proportions, headgear). The skeleton is the
# same for all, so every clip fits every body.
VARIANTS = [
    None,  # 0: the base body: red cap, white tee, blue jeans, black shoes
    {  # 1: stocky, yellow helmet, green long sleeves, grey trousers, red shoes
        "shirt": "#3f8f4f", "skin": "#f0c8a8", "trousers": "#6d6f73", "shoes": "#b3262a", "sleeves": True,
        "headgear": shape("Sphere", "#f2c230", "Plastic", radius=0.125, segments=12, rings=8, scale=[1.0, 0.85, 1.08],
                          offsetPosition=[0, 0.11, 0.0]),
        "brim": False, "bulk": 1.12,
    },
    {  # 2: slim, purple beanie, orange tee, khaki trousers, blue shoes
        "shirt": "#e67a22", "skin": "#8a5a3c", "trousers": "#b9a77a", "shoes": "#2c5fb8",
        "headgear": shape("Sphere", "#6b3fa0", "Cloth", radius=0.113, segments=12, rings=8, scale=[1.0, 0.95, 1.02],
                          offsetPosition=[0, 0.115, 0.0]),
        "brim": False, "bulk": 0.9,
    },
    {  # 3: no headgear (dark hair), black tee, black trousers, white shoes
        "shirt": "#222222", "skin": "#c98f66", "trousers": "#151515", "shoes": "#eeeeee",
        "headgear": shape("Sphere", "#2a1a10", "Hair", radius=0.112, segments=12, rings=8, scale=[1.02, 0.82, 1.05],
                          offsetPosition=[0, 0.112, -0.012]),
        "brim": False, "bulk": 1.0,
    },
]

def variant_template(index, v):
    parts = body_objects()
    overrides = []
    def over(path, fields):
        overrides.append({"object": path, "component": "ShapeMesh", "fields": fields})
    def rel(bone):
        return path_of(bone)[len("Model/"):]
    colour_of = {"shirt": ["Spine", "Chest", "ShoulderL", "ShoulderR", "UpperArmL", "UpperArmR"],
                 "skin": ["Neck", "Head", "HandL", "HandR"] + ([] if v.get("sleeves") else ["LowerArmL", "LowerArmR"]),
                 "trousers": ["Hips", "UpperLegL", "UpperLegR", "LowerLegL", "LowerLegR"],
                 "shoes": ["FootL", "FootR"]}
    if v.get("sleeves"):
        colour_of["shirt"] += ["LowerArmL", "LowerArmR"]
    bulk = v.get("bulk", 1.0)
    for key, bones in colour_of.items():
        for bone in bones:
            fields = {"color": v[key]}
            base = parts[bone][0]
            if bulk != 1.0 and bone not in ("Head", "Neck", "HandL", "HandR", "FootL", "FootR"):
                if "radius" in base:
                    fields["radius"] = round(base["radius"] * bulk, 4)
                if "size" in base:
                    fields["size"] = round_list([base["size"][0] * bulk, base["size"][1], base["size"][2] * bulk])
            if v.get("sleeves") and bone in ("LowerArmL", "LowerArmR"):
                fields["material"] = "Cloth"
            over(rel(bone), fields)
    over(rel("Head") + "/Headgear", {k: val for k, val in v["headgear"].items()})
    over(rel("Head") + "/Brim", {"visible": v["brim"]})
    return {"objects": [{"template": "rider_body_0", "name": "Model", "overrides": overrides}]}

# ---- Posing

LEG_CHAIN = {"L": ("UpperLegL", "LowerLegL", "FootL"), "R": ("UpperLegR", "LowerLegR", "FootR")}
ARM_CHAIN = {"L": ("ShoulderL", "UpperArmL", "LowerArmL", "HandL"), "R": ("ShoulderR", "UpperArmR", "LowerArmR", "HandR")}

def world_of(local, bone):
    """Model-frame (position, rotation) of a bone given local poses (bone -> (rot, pos))."""
    chain = []
    b = bone
    while b:
        chain.append(b)
        b = PARENT[b]
    pos, rot = (0.0, 0.0, 0.0), (1.0, 0.0, 0.0, 0.0)
    for b in reversed(chain):
        r, p = local[b]
        pos = add(pos, rotate(rot, p))
        rot = qmul(rot, r)
    return pos, rot

def two_bone(root_pos, root_parent_rot, target, pole, l1, l2):
    """Local rotations of a two-bone chain hanging along -y in bind: the upper bone's (in its parent's
    frame) and the lower bone's (a hinge about its x axis). Positions and pole are model-frame."""
    to = sub(target, root_pos)
    d = max(1e-4, min(length(to), l1 + l2 - 1e-4))
    axis = unit(to)
    a = (l1 * l1 - l2 * l2 + d * d) / (2 * d)
    h = math.sqrt(max(0.0, l1 * l1 - a * a))
    bend = sub(pole, mul(axis, dot(pole, axis)))
    bend = unit(bend)
    knee = add(add(root_pos, mul(axis, a)), mul(bend, h))
    # Upper bone: its -y towards the knee, its z towards the bend.
    inv = qinv(root_parent_rot)
    y_axis = unit(rotate(inv, sub(root_pos, knee)))
    z_axis = rotate(inv, bend)
    z_axis = unit(sub(z_axis, mul(y_axis, dot(z_axis, y_axis))))
    x_axis = cross(y_axis, z_axis)
    upper = from_axes(x_axis, y_axis, z_axis)
    # Lower bone: hinge about x so that its -y points at the target.
    upper_world = qmul(root_parent_rot, upper)
    lower_dir = rotate(qinv(upper_world), unit(sub(target, knee)))
    angle = math.degrees(math.atan2(-lower_dir[2], -lower_dir[1]))
    return upper, euler(angle, 0, 0)

def pose(desc):
    """Local (rotation, position) of every bone for a pose description (see RIDE for the keys)."""
    local = {b: (bind_rotation(b), OFFSET[b]) for b, _, _ in BONES}
    board_pos = tuple(desc.get("board_pos", (0, 0, 0)))
    board_rot = euler(*desc.get("board_rot", (0, 0, 0)))
    local["Board"] = (board_rot, board_pos)
    hips = add(board_pos, desc["hips"])
    local["Hips"] = (qmul(HIPS_TURN, euler(*desc.get("body", (0, 0, 0)))), hips)
    for bone in ("Spine", "Chest", "Neck", "Head", "ShoulderL", "ShoulderR"):
        local[bone] = (euler(*desc.get(bone, (0, 0, 0))), OFFSET[bone])
    board_to_model = lambda p: add(board_pos, rotate(board_rot, p))
    # Legs: ankles on the board, feet flat on it.
    for side, (upper, lower, foot) in LEG_CHAIN.items():
        fx, fz, yaw = desc["feet"][side]
        lift = desc.get("foot_lift", {}).get(side, 0.0)
        ankle = board_to_model((fx, DECK_TOP + ANKLE_HEIGHT + lift, fz))
        hips_pos, hips_rot = world_of(local, "Hips")
        root = add(hips_pos, rotate(hips_rot, OFFSET[upper]))
        # Knees point where the description says in the body's frame on the board (not the pitched hips'),
        # so that a rider folded over a grab still brings the knees up rather than under the deck.
        knee_dir = desc.get("knees", {}).get(side, (0.0, 0.0, 1.0))
        pole = rotate(qmul(board_rot, HIPS_TURN), unit(knee_dir))
        up, low = two_bone(root, hips_rot, ankle, pole, THIGH, SHIN)
        local[upper] = (up, OFFSET[upper])
        local[lower] = (low, OFFSET[lower])
        _, shin_rot = world_of(local, lower)
        foot_world = qmul(qmul(board_rot, HIPS_TURN), euler(desc.get("foot_pitch", {}).get(side, 0.0), yaw, 0))
        local[foot] = (qmul(qinv(shin_rot), foot_world), OFFSET[foot])
    # Arms: joint angles, or a hand target on the board (a grab) or in the model frame.
    for side, (shoulder, upper, lower, hand) in ARM_CHAIN.items():
        arm = desc["arms"][side]
        if "grab" in arm or "reach" in arm:
            if "grab" in arm:
                point = board_to_model(arm["grab"])
            else:
                point = tuple(arm["reach"])
            if "grab" in arm:
                aim_clavicle(local, shoulder, upper, point)
            chest_pos, chest_rot = world_of(local, shoulder)
            root = add(chest_pos, rotate(chest_rot, OFFSET[upper]))
            # The wrist stops short of the point, so that the palm lies on it.
            wrist = sub(point, mul(unit(sub(point, root)), 0.06))
            _, parent_rot = world_of(local, shoulder)
            pole = rotate(world_of(local, "Hips")[1], unit(arm.get("elbow", (0.0, -0.3, -1.0))))
            up, low = two_bone(root, parent_rot, wrist, pole, UPPER_ARM, FOREARM)
            local[upper] = (up, OFFSET[upper])
            local[lower] = (low, OFFSET[lower])
        else:
            local[upper] = (euler(*arm["upper"]), OFFSET[upper])
            local[lower] = (euler(*arm.get("lower", (0, 0, 0))), OFFSET[lower])
        local[hand] = (euler(*arm.get("hand", (0, 0, 0))), OFFSET[hand])
    return local

def from_to(a, b):
    a, b = unit(a), unit(b)
    c = dot(a, b)
    if c < -0.9999:
        return qaxis(180, (0, 1, 0))
    axis = cross(a, b)
    return norm_q((1 + c, axis[0], axis[1], axis[2]))

def slerp_identity(q, t):
    """A fraction t of rotation q."""
    angle = 2 * math.degrees(math.acos(max(-1.0, min(1.0, q[0]))))
    if angle < 1e-6:
        return (1.0, 0.0, 0.0, 0.0)
    s = math.sqrt(max(1e-12, 1 - q[0] * q[0]))
    return qaxis(angle * t, (q[1] / s, q[2] / s, q[3] / s))

CLAVICLE_LIMIT = 25.0  # degrees the shoulder may swing towards a grab

def aim_clavicle(local, shoulder, upper, point):
    """Swings the grabbing side's shoulder part of the way towards the grabbed point."""
    base_pos, _ = world_of(local, shoulder)
    _, chest_rot = world_of(local, PARENT[shoulder])
    want = rotate(qinv(chest_rot), sub(point, base_pos))
    turn = from_to(OFFSET[upper], want)
    angle = 2 * math.degrees(math.acos(max(-1.0, min(1.0, turn[0]))))
    local[shoulder] = (slerp_identity(turn, min(1.0, CLAVICLE_LIMIT / max(angle, 1e-6))), OFFSET[shoulder])

def grab_reach(p):
    """Distance from the grabbing shoulder to the grabbed point, and from hip to ankle on that side."""
    local = pose(p)
    side = [s for s, a in p["arms"].items() if "grab" in a][0]
    board_pos = tuple(p.get("board_pos", (0, 0, 0)))
    board_rot = euler(*p.get("board_rot", (0, 0, 0)))
    point = add(board_pos, rotate(board_rot, p["arms"][side]["grab"]))
    shoulder, upper, _, _ = ARM_CHAIN[side]
    sp, sr = world_of(local, shoulder)
    legs = min(length(sub(world_of(local, "Foot" + s)[0], world_of(local, "UpperLeg" + s)[0])) for s in "LR")
    return length(sub(point, add(sp, rotate(sr, OFFSET[upper])))), legs

REACH = 0.49  # shoulder to grabbed point: the arm (0.53) nearly straight, the palm on the point
def fit_grab(p):
    """The pose nearest the described one (hips position, body pitch) in which the hand reaches."""
    if grab_reach(p)[0] <= REACH:
        return p
    best, best_cost = p, None
    hx0, hy0, hz0 = p["hips"]
    pitch0 = p["body"][0]
    for dx in [i * 0.02 for i in range(-10, 5)]:
        for dy in [-i * 0.02 for i in range(0, 16)]:
            for dp in [i * 4.0 for i in range(-5, 9)]:
                q = dict(p)
                q["hips"] = (hx0 + dx, hy0 + dy, hz0)
                q["body"] = (pitch0 + dp, p["body"][1], p["body"][2])
                r, legs = grab_reach(q)
                if r > REACH or legs < 0.16:
                    continue
                cost = (dx / 0.1) ** 2 + (dy / 0.15) ** 2 + (dp / 12.0) ** 2
                if best_cost is None or cost < best_cost:
                    best, best_cost = q, cost
    if best_cost is None:
        raise SystemExit("no pose reaches the grab: " + repr(p["arms"]))
    return best

# ---- Mirroring: fakie is the regular pose reflected front to back (across the board's middle)

def mirror_body(q):  # reflect across the body's sagittal plane (x -> -x)
    return (q[0], q[1], -q[2], -q[3])

def mirror_model(q):  # reflect across the model's z = 0 plane
    return (q[0], -q[1], -q[2], q[3])

SWAP = {"L": "R", "R": "L"}

def swap_side(bone):
    if bone.endswith("L") or bone.endswith("R"):
        return bone[:-1] + SWAP[bone[-1]]
    return bone

def mirror(local):
    out = {}
    for bone, (r, p) in local.items():
        if bone == "Board":
            out[bone] = (mirror_model(r), (p[0], p[1], -p[2]))
        elif bone == "Hips":
            body = qmul(qinv(HIPS_TURN), r)
            out[bone] = (qmul(HIPS_TURN, mirror_body(body)), (p[0], p[1], -p[2]))
        else:
            out[swap_side(bone)] = (mirror_body(r), (-p[0], p[1], p[2]))
    return out

# ---- Poses of the rider (regular stance; fakie clips mirror them)

FEET = {"L": (-0.05, 0.22, -14.0), "R": (-0.05, -0.22, 6.0)}  # board-local ankle x, z; toe yaw (degrees)
KNEES = {"L": (-0.35, 0.0, 1.0), "R": (0.35, 0.0, 1.0)}
TUCKED_KNEES = {"L": (-0.3, 0.7, 1.0), "R": (0.3, 0.7, 1.0)}
ARMS_OUT = {"L": {"upper": (-10, 0, -38), "lower": (-22, 0, 0)}, "R": {"upper": (-5, 0, 36), "lower": (-25, 0, 0)}}

def describe(**kw):
    base = {"hips": (-0.04, 0.89, 0.0), "body": (12, 0, 0), "Spine": (4, -4, 0), "Chest": (4, -8, 0),
            "Neck": (-2, -30, 0), "Head": (-6, -38, 0), "ShoulderL": (0, 0, 0), "ShoulderR": (0, 0, 0),
            "feet": FEET, "knees": KNEES, "arms": ARMS_OUT}
    base.update(kw)
    return base

RIDE = describe()
RIDE_LOW = describe(hips=(-0.04, 0.875, 0.0), arms={"L": {"upper": (-12, 0, -40), "lower": (-24, 0, 0)},
                                               "R": {"upper": (-7, 0, 38), "lower": (-27, 0, 0)}})
CROUCH = describe(hips=(-0.09, 0.64, 0.0), body=(30, 0, 0), Spine=(8, -4, 0), Chest=(6, -8, 0), Neck=(-14, -28, 0),
              Head=(-14, -36, 0), arms={"L": {"upper": (-35, 0, -30), "lower": (-35, 0, 0)},
                                        "R": {"upper": (-30, 0, 28), "lower": (-38, 0, 0)}})
CROUCH_LOW = describe(**{**CROUCH, "hips": (-0.09, 0.625, 0.0)})
PUMPED = describe(hips=(-0.08, 0.70, 0.0), body=(26, 0, 0), Spine=(8, 0, 0), Chest=(8, -6, 0), Neck=(-12, -28, 0),
              Head=(-12, -36, 0), arms={"L": {"upper": (28, 0, -22), "lower": (-30, 0, 0)},
                                        "R": {"upper": (32, 0, 20), "lower": (-30, 0, 0)}})
KICKTURN = describe(hips=(-0.05, 0.86, -0.07), body=(10, -12, -6), Spine=(4, -12, 0), Chest=(2, -22, 0),
                Neck=(-4, -24, 0), Head=(-6, -30, 0),
                knees={"L": (-0.6, 0.0, 1.0), "R": (0.3, 0.0, 1.0)}, foot_lift={"L": 0.0},
                arms={"L": {"upper": (-35, 0, -55), "lower": (-30, 0, 0)},
                      "R": {"upper": (20, 0, 50), "lower": (-20, 0, 0)}})
KICKTURN_B = describe(**{**KICKTURN, "Chest": (2, -30, 0), "arms": {"L": {"upper": (-45, 0, -50), "lower": (-34, 0, 0)},
                                                                "R": {"upper": (26, 0, 46), "lower": (-24, 0, 0)}}})
POP = describe(hips=(-0.02, 0.99, 0.0), body=(2, 0, 0), Spine=(0, -4, 0), Chest=(-2, -8, 0), Neck=(-6, -30, 0),
           Head=(-8, -36, 0), arms={"L": {"upper": (-70, 0, -30), "lower": (-15, 0, 0)},
                                    "R": {"upper": (-60, 0, 30), "lower": (-15, 0, 0)}})
LOADED = describe(hips=(-0.08, 0.72, 0.0), body=(24, 0, 0), Neck=(-10, -28, 0), Head=(-12, -36, 0),
              arms={"L": {"upper": (30, 0, -20), "lower": (-20, 0, 0)}, "R": {"upper": (34, 0, 20), "lower": (-20, 0, 0)}})
AIR = describe(hips=(-0.07, 0.64, 0.0), body=(20, 0, 0), Spine=(6, -4, 0), Chest=(4, -10, 0),
           Neck=(-10, -28, 0), Head=(-12, -36, 0),
           arms={"L": {"upper": (-25, 0, -55), "lower": (-30, 0, 0)}, "R": {"upper": (-20, 0, 55), "lower": (-30, 0, 0)}})
AIR_B = describe(**{**AIR, "hips": (-0.07, 0.655, 0.0),
                "arms": {"L": {"upper": (-28, 0, -60), "lower": (-26, 0, 0)}, "R": {"upper": (-22, 0, 60), "lower": (-26, 0, 0)}}})
ABSORB = describe(hips=(-0.1, 0.6, 0.0), body=(34, 0, 0), Spine=(10, -4, 0), Chest=(8, -8, 0), Neck=(-16, -28, 0),
              Head=(-16, -36, 0), arms={"L": {"upper": (-45, 0, -35), "lower": (-30, 0, 0)},
                                        "R": {"upper": (-40, 0, 35), "lower": (-30, 0, 0)}})
CRASH = describe(hips=(-0.12, 0.8, 0.05), body=(-24, -20, 18), Spine=(-10, 0, 6), Chest=(-8, 10, 0), Neck=(10, -10, 0),
             Head=(14, -20, 0), knees={"L": (-0.2, 0.3, 1.0), "R": (0.4, 0.3, 1.0)}, foot_lift={"L": 0.06, "R": 0.02},
             arms={"L": {"upper": (-150, 0, -40), "lower": (-40, 0, 0)}, "R": {"upper": (-120, 0, 60), "lower": (-50, 0, 0)}})

# Grabs: the board comes up to the rider; the grabbing hand takes a point of the board (board-local,
# on its edge or end), the free arm balances.
def grab(hand, point, board_rot=(0, 0, 0), lift=0.25, hips=(-0.1, 0.46, 0.0), body=(40, 0, 0), free=None,
         elbow=None, knees=None, chest=(6, -10, 0), head=(-12, -34, 0), spine=(8, -4, 0)):
    other = SWAP[hand]
    arms = {hand: {"grab": point, "elbow": elbow or ((-0.6, 0.1, -0.6) if hand == "L" else (0.6, 0.1, -0.6))},
            other: free or ({"upper": (-40, 0, 70), "lower": (-30, 0, 0)} if other == "R"
                            else {"upper": (-50, 0, -70), "lower": (-30, 0, 0)})}
    return describe(board_pos=(0, lift, 0), board_rot=board_rot, hips=hips, body=body, Spine=spine, Chest=chest,
                Neck=(head[0] / 2, head[1] * 0.8, 0), Head=head, arms=arms, knees=knees or TUCKED_KNEES)

EDGE = 0.1  # half the deck's width
GRABS = {
    "Grab Nose": grab("L", (0.0, 0.13, 0.39), board_rot=(-10, 0, 0), hips=(-0.08, 0.46, 0.06), body=(44, -12, 0),
                      chest=(8, -18, 0), elbow=(-0.5, 0.3, -0.6)),
    "Grab Tail": grab("R", (0.0, 0.13, -0.39), board_rot=(10, 0, 0), hips=(-0.08, 0.46, -0.06), body=(42, 12, 0),
                      chest=(8, 8, 0), head=(-10, -20, 0), elbow=(0.5, 0.3, -0.6)),
    "Grab Melon": grab("L", (-EDGE, 0.105, 0.04), board_rot=(0, 0, -12), hips=(-0.16, 0.44, 0.0), body=(44, -6, 0),
                       elbow=(-0.3, 0.6, -0.5)),
    "Grab Indy": grab("R", (EDGE, 0.105, -0.04), board_rot=(0, 0, 10), hips=(-0.08, 0.46, 0.0), body=(40, 8, 0),
                      elbow=(0.6, 0.2, 0.1)),
    "Grab Stalefish": grab("R", (-EDGE, 0.105, -0.18), board_rot=(0, 0, -12), hips=(-0.16, 0.44, 0.0),
                           body=(44, 14, 0), chest=(6, 6, 0), elbow=(0.7, 0.4, -0.3)),
    "Grab Japan": grab("L", (EDGE, 0.105, 0.25), board_rot=(-14, 0, 10), hips=(-0.1, 0.44, 0.04), body=(42, -10, 0),
                       knees={"L": (-0.5, 0.8, 1.0), "R": (0.2, 0.6, 1.0)}, elbow=(-0.6, 0.2, 0.2)),
    "Grab Method": grab("L", (-EDGE, 0.105, 0.02), board_rot=(0, 0, -30), lift=0.28, hips=(-0.16, 0.44, 0.0),
                        body=(34, -10, 8), chest=(0, -14, 0), head=(-8, -40, 0), elbow=(-0.4, 0.5, -0.6)),
    "Grab Crail": grab("R", (EDGE - 0.01, 0.12, 0.33), board_rot=(8, 0, 6), hips=(-0.1, 0.44, 0.04), body=(44, -20, 0),
                       chest=(8, -22, 0), elbow=(0.4, 0.3, 0.4), free={"upper": (-60, 0, -80), "lower": (-20, 0, 0)}),
}

def board_on(contact, pitch=0.0):
    """Board pose that puts the board-local point `contact` on the rail (the root), tilted by `pitch`."""
    rot = euler(pitch, 0, 0)
    pos = mul(rotate(rot, contact), -1.0)
    return pos, (pitch, 0, 0)

def grind(contact, pitch=0.0, hips=(-0.06, 0.78, 0.0), body=(16, 0, 0), chest=(4, -10, 0), head=(-8, -36, 0),
          arms=None, knees=None):
    pos, rot = board_on(contact, pitch)
    return describe(board_pos=pos, board_rot=rot, hips=hips, body=body, Chest=chest, Neck=(head[0] / 2, head[1] * 0.8, 0),
                Head=head, knees=knees or KNEES,
                arms=arms or {"L": {"upper": (-15, 0, -62), "lower": (-25, 0, 0)},
                              "R": {"upper": (-10, 0, 60), "lower": (-25, 0, 0)}})

HANGER = 0.017  # the hanger's underside above the board's origin: what rests on a rail
GRINDS = {
    "Grind 5050": grind((0, HANGER, 0)),
    "Grind 50": grind((0, HANGER, -0.22), pitch=-9, hips=(-0.05, 0.82, -0.1), body=(10, 10, 0), chest=(0, 0, 0)),
    "Grind Nose": grind((0, HANGER, 0.22), pitch=9, hips=(-0.04, 0.80, 0.08), body=(22, -10, 0), chest=(6, -18, 0)),
    "Slide Board": grind((0, 0.09, 0), hips=(-0.04, 0.82, 0.0), body=(12, 0, 0), chest=(2, 16, 0), head=(-6, 10, 0),
                         arms={"L": {"upper": (-40, 0, -50), "lower": (-25, 0, 0)},
                               "R": {"upper": (-30, 0, 55), "lower": (-25, 0, 0)}}),
    "Slide Lip": grind((0, 0.09, 0), hips=(-0.06, 0.8, 0.0), body=(16, 0, 0), chest=(4, -26, 0), head=(-8, -50, 0),
                       arms={"L": {"upper": (-20, 0, -70), "lower": (-20, 0, 0)},
                             "R": {"upper": (-45, 0, 40), "lower": (-35, 0, 0)}}),
    "Slide Nose": grind((0, 0.118, 0.36), pitch=10, hips=(-0.04, 0.80, 0.08), body=(22, -8, 0), chest=(6, -14, 0)),
    "Slide Tail": grind((0, 0.118, -0.36), pitch=-10, hips=(-0.05, 0.82, -0.1), body=(8, 10, 0), chest=(0, 4, 0),
                        head=(-6, -28, 0)),
}

def sway(p, amount=1.0):
    """A second key of a held pose: a little lower, arms a little wider."""
    q = dict(p)
    q["hips"] = add(p["hips"], (0.0, -0.012 * amount, 0.0))
    arms = {}
    for side, a in p["arms"].items():
        if "upper" in a:
            s = -1 if side == "L" else 1
            arms[side] = {**a, "upper": add(a["upper"], (0, 0, 4 * s * amount))}
        else:
            arms[side] = a
    q["arms"] = arms
    return q

# clip name -> (length, loop, interpolation, [(time, pose description)])
def clips():
    out = {
        "Ride Idle": (2.0, True, "smooth", [(0, RIDE), (1.0, RIDE_LOW), (2.0, RIDE)]),
        "Crouch Deep": (2.0, True, "smooth", [(0, CROUCH), (1.0, CROUCH_LOW), (2.0, CROUCH)]),
        "Pump": (0.3, False, "smooth", [(0, RIDE), (0.25, PUMPED), (0.3, PUMPED)]),
        "Kickturn": (1.0, True, "smooth", [(0, KICKTURN), (0.5, KICKTURN_B), (1.0, KICKTURN)]),
        "Takeoff": (0.3, False, "smooth", [(0, LOADED), (0.12, POP), (0.3, AIR)]),
        "Air": (1.2, True, "smooth", [(0, AIR), (0.6, AIR_B), (1.2, AIR)]),
        "Land": (0.4, False, "smooth", [(0, AIR), (0.12, ABSORB), (0.4, RIDE)]),
        "Crash": (0.6, False, "smooth", [(0, RIDE), (0.6, CRASH)]),
    }
    for name, p in GRABS.items():
        p = fit_grab(p)
        out[name] = (1.0, True, "smooth", [(0, p), (0.5, fit_grab(sway(p, 0.5))), (1.0, p)])
    for name, p in GRINDS.items():
        out[name] = (1.0, True, "smooth", [(0, p), (0.5, sway(p, 0.5)), (1.0, p)])
    return out

# Additive leans (upper body only, so that the feet stay where the base layer puts them): the difference
# from the bind pose. Right is a lean towards the toes, left towards the heels.
LEANS = {
    "Lean Right": {"Spine": (10, 0, 0), "Chest": (8, -6, 0), "Head": (-10, 0, 0),
                   "UpperArmL": (-20, 0, -10), "UpperArmR": (10, 0, 12)},
    "Lean Left": {"Spine": (-8, 0, 0), "Chest": (-6, 6, 0), "Head": (6, 0, 0),
                  "UpperArmL": (-30, 0, -12), "UpperArmR": (-25, 0, 10)},
}

# ---- Output

def fmt(v, digits):
    return [round(x, digits) + 0.0 for x in v]

def clip_json(length_s, loop, interp, keys):
    times = [t for t, _ in keys]
    poses = [l for _, l in keys]
    bones = {}
    for bone, _, _ in BONES:
        rots = [fmt(to_euler(p[bone][0]), 2) for p in poses]
        entry = {"rotation": rots[0] if all(r == rots[0] for r in rots) else [[t, r] for t, r in zip(times, rots)]}
        if bone in ("Hips", "Board"):
            poss = [fmt(p[bone][1], 4) for p in poses]
            entry["position"] = poss[0] if all(q == poss[0] for q in poss) else [[t, q] for t, q in zip(times, poss)]
        bones[path_of(bone)] = entry
    return {"length": length_s, "loop": loop, "interpolation": interp, "bones": bones}

def dumps(value, indent=0):
    """JSON with one bone (or one object) to a line where that stays readable."""
    pad = "  " * indent
    if isinstance(value, dict):
        flat = json.dumps(value, separators=(", ", ": "))
        if len(flat) + len(pad) <= 118:
            return flat
        items = [f'{pad}  {json.dumps(k)}: {dumps(v, indent + 1)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        flat = json.dumps(value, separators=(", ", ": "))
        if len(flat) + len(pad) <= 118 or all(not isinstance(v, (dict, list)) for v in value):
            return flat
        items = [pad + "  " + dumps(v, indent + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value)

def write(path, value):
    with open(path, "w") as f:
        f.write(dumps(value) + "\n")

def desc_lerp(a, b, t):
    """A pose description between two others: numbers blend, anything else comes from the nearer one."""
    if isinstance(a, (int, float)) and isinstance(b, (int, float)):
        return a + (b - a) * t
    if isinstance(a, (tuple, list)) and isinstance(b, (tuple, list)) and len(a) == len(b):
        return tuple(desc_lerp(x, y, t) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        keys = list(a) + [k for k in b if k not in a]
        if set(a) != set(b) and ("grab" in a or "grab" in b or "upper" in a or "upper" in b):
            return a if t < 0.5 else b
        return {k: desc_lerp(a[k], b[k], t) if k in a and k in b else (a[k] if k in a else b[k]) for k in keys}
    return a if t < 0.5 else b

STEP = 0.05  # seconds between keys of a clip whose pose changes a lot, so that the blend between IK'd
             # keys cannot take the feet off the deck

def dense(keys):
    """Keys every STEP seconds, each solved on its own, eased in and out of the given ones."""
    out = [keys[0]]
    for (t0, a), (t1, b) in zip(keys, keys[1:]):
        n = max(1, math.ceil((t1 - t0) / STEP - 1e-9))
        for i in range(1, n + 1):
            u = i / n
            out.append((t0 + (t1 - t0) * u, b if i == n else desc_lerp(a, b, u * u * (3 - 2 * u))))
    return out

def main():
    clip_dir = os.path.join(HERE, "clips")
    os.makedirs(clip_dir, exist_ok=True)
    for name in os.listdir(clip_dir):
        if name.endswith(".json"):
            os.remove(os.path.join(clip_dir, name))
    for name, (length_s, loop, interp, keys) in clips().items():
        if not loop:
            keys, interp = dense(keys), "linear"
        regular = [(round(t, 4), pose(p)) for t, p in keys]
        write(os.path.join(clip_dir, name + ".json"), clip_json(length_s, loop, interp, regular))
        if name != "Crash":
            fakie = [(t, mirror(l)) for t, l in regular]
            write(os.path.join(clip_dir, name + " Fakie.json"), clip_json(length_s, loop, interp, fakie))
    for name, deltas in LEANS.items():
        bones = {path_of(b): {"rotation": fmt(e, 2)} for b, e in deltas.items()}
        write(os.path.join(clip_dir, name + ".json"), {"length": 1.0, "loop": True, "bones": bones})
    templates = os.path.join(CONTENT, "templates")
    write(os.path.join(templates, "rider_body_0.json"), body_template())
    for i, v in enumerate(VARIANTS):
        if v:
            write(os.path.join(templates, f"rider_body_{i}.json"), variant_template(i, v))

if __name__ == "__main__":
    main()
