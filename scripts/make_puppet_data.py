#!/usr/bin/env python3
"""Writes the project's own battle puppets and their definitions. Run from the repository root;
the outputs are kept in the repository.

  data/mesh/lancer.x          a jointed fighter about 8 units tall, facing -z, built of rigid boxes
                              in the frames "body", "head", "arm_R", "hand_R", "weapon_tip" (where
                              the spear's blade ends), "arm_L", "leg_L", "foot_L", "leg_R", "foot_R";
                              the head's front is the material "face" (textured with
                              lancer_face.png). Animation sets at 30 ticks a second: STAND 1.0 s,
                              MOVE 0.6 s, ATTACK01 0.8 s, DAMAGE 0.4 s.
  data/mesh/lancer_face.png   the face texture
  data/mesh/lancer_face00.png the faces the puppet swaps in: 00 calm, 01 fierce, 02 hurt, 05 eyes
  ...                         closed (face 5 blinks between 00 and 05)
  data/mesh/lancer_parts.png  the colours of the other parts
  data/mesh/spear.x           the lancer's spear, an accessory held at "hand_R": frames "spear_grip"
                              and "spear_tip", animation set SPIN (0.5 s, a turn about its shaft)
  data/bmp/battle/shadow.png  the round shadow under the battle's actors
  data/bmp/trail_slash.png    the texture of the lancer's weapon trail
  data/sprite/walker.json     a small swordsman drawn from five directions: suffixes _0 (front),
  data/sprite/walker.png      _1 (front, turned left), _2 (left profile), _3 (back, turned left),
                              _4 (back); the right side is the mirror. Animations STAND (1.0 s),
                              RUN (0.6 s), ATTACK0 (0.8 s) and DAMAGE (0.4 s) in each.
  data/mesh/enemy/            the lancer and its pictures again, as the enemy model "ENEMY\\LANCER"
  data/mesh/enemy/ball_weapon.x  a thrown ball weapon about 1.6 units across, its centre at the
                              origin, banded in armour blue and steel (lancer_parts.png); the frame
                              "ball" turns once a second about a tilted axis (animation set SPIN)
  data/sprite/unit/ch002.json  the grotto's creatures in the walker's layout, poses and directions:
  data/sprite/unit/ch002.png   the cave newt "UNIT\\CH002", pale, low and long with a swaying tail;
  ...                          the gloom bat "UNIT\\CH003", dark, red-eyed, beating its wings; the
                               gull "UNIT\\CH004", white on orange legs with grey wings; the
                               floor's snare "UNIT\\CH005", a rope noose by its stake, and its stairs
                               "UNIT\\CH006", steps down into the dark (both the same in every pose)
  data/sprite/battle/item.json  the thrown item picture "BATTLE\\ITEM": ITEM005, a gem spinning
  data/sprite/battle/item.png   about its upright axis in eight frames of 24 x 24, centred
  data/puppet/btPuppet.json   the definitions: model 'm' "lancer" and sprite 'S' "walker", their
                              locater names and animations (an attack or a hit plays once, then
                              stands), and the same as model "ENEMY\\LANCER" (with RUN, DEAD and CAST)
                              and sprite "UNIT\\CH001" (packed again as "sprite\\unit\\ch001.spr";
                              its attack plays once and ends, DEAD holds its hurt pose), and the
                              creatures' and the floor objects' sprites "UNIT\\CH002" to
                              "UNIT\\CH006" the same way;
                              the ball weapon 'm' "..\\MESH\\ENEMY\\BALL_WEAPON" (standing on SPIN)
                              and the item picture 's' "BATTLE\\ITEM" (ITEM005 looping);
                              tools/tagged_pack turns it into "data\\btPuppet.dat".

Every animated frame has keys in every animation set, so a set never leaves a frame where another
one put it."""
import json
import math
import os

from picture_drawing import CLEAR, OUTLINE, png

TICKS = 30


# --- the model -------------------------------------------------------------------------------

def number(value):
    text = "%.4f" % value
    return "0.0000" if text == "-0.0000" else text


def box(x0, x1, y0, y1, z0, z1, front_material=0, other_material=0):
    """The six faces of an axis-aligned box as (corners clockwise seen from outside, normal,
    material, texture coordinates); the -z face takes front_material."""
    uv = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    faces = [
        ([(x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (x0, y0, z0)], (0, 0, -1), front_material),
        ([(x1, y1, z1), (x0, y1, z1), (x0, y0, z1), (x1, y0, z1)], (0, 0, 1), other_material),
        ([(x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (x0, y0, z1)], (-1, 0, 0), other_material),
        ([(x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (x1, y0, z0)], (1, 0, 0), other_material),
        ([(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 1, 0), other_material),
        ([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0), other_material),
    ]
    return [(corners, normal, material, uv) for corners, normal, material in faces]


def mesh_text(name, faces, materials, indent):
    """A Mesh of quads, each with its own four vertices, flat normals and texture coordinates.
    materials: (name, (r, g, b, a), texture, the texture point every vertex takes or None)."""
    pad = " " * indent
    positions = [p for corners, _, _, _ in faces for p in corners]
    coords = [c if materials[m][3] is None else materials[m][3] for _, _, m, uv in faces for c in uv]
    lines = [pad + "Mesh %s {" % name, pad + "  %d;" % len(positions)]
    for i, p in enumerate(positions):
        lines.append(pad + "  %s; %s; %s;%s" % (number(p[0]), number(p[1]), number(p[2]),
                                                 ";" if i == len(positions) - 1 else ","))
    lines.append(pad + "  %d;" % len(faces))
    for f in range(len(faces)):
        lines.append(pad + "  4; %d, %d, %d, %d;%s" % (4 * f, 4 * f + 1, 4 * f + 2, 4 * f + 3,
                                                     ";" if f == len(faces) - 1 else ","))
    lines += ["", pad + "  MeshMaterialList {", pad + "    %d;" % len(materials), pad + "    %d;" % len(faces),
              pad + "    " + ", ".join(str(m) for _, _, m, _ in faces) + ";;"]
    for material, colour, texture, _ in materials:
        lines += [pad + "    Material %s {" % material,
                  pad + "      %s; %s; %s; %s;;" % tuple(number(c) for c in colour),
                  pad + "      8.0;", pad + "      0.1; 0.1; 0.1;;", pad + "      0.0; 0.0; 0.0;;"]
        if texture:
            lines.append(pad + "      TextureFilename { \"%s\"; }" % texture)
        lines.append(pad + "    }")
    lines += [pad + "  }", "", pad + "  MeshNormals {", pad + "    %d;" % len(faces)]
    for f, (_, n, _, _) in enumerate(faces):
        lines.append(pad + "    %s; %s; %s;%s" % (number(n[0]), number(n[1]), number(n[2]),
                                                   ";" if f == len(faces) - 1 else ","))
    lines.append(pad + "    %d;" % len(faces))
    for f in range(len(faces)):
        lines.append(pad + "    4; %d, %d, %d, %d;%s" % (f, f, f, f, ";" if f == len(faces) - 1 else ","))
    lines += [pad + "  }", "", pad + "  MeshTextureCoords {", pad + "    %d;" % len(coords)]
    for i, c in enumerate(coords):
        lines.append(pad + "    %s; %s;%s" % (number(c[0]), number(c[1]), ";" if i == len(coords) - 1 else ","))
    lines += [pad + "  }", pad + "}"]
    return lines


# The colours of the parts, one 8 x 8 cell each of lancer_parts.png (four cells a row); a
# material takes its colour from the middle of its cell, so that every part is textured (and
# turns negative under an inverting draw as the face does).
PALETTE = [("Armour", (77, 102, 191)), ("Cloth", (140, 90, 51)), ("Skin", (242, 204, 166)),
           ("Hair", (90, 56, 30)), ("Steel", (204, 209, 219)), ("Shaft", (115, 77, 38))]
PALETTE_CELL = 8
WHITE = (1.0, 1.0, 1.0, 1.0)


def palette_material(name):
    index = [n for n, _ in PALETTE].index(name)
    u = ((index % 4) + 0.5) / 4.0
    v = ((index // 4) + 0.5) / 4.0
    return (name, WHITE, "lancer_parts.png", (u, v))


def palette_pixel(x, y):
    index = (y // PALETTE_CELL) * 4 + x // PALETTE_CELL
    return PALETTE[index][1] + (255,) if index < len(PALETTE) else (255, 255, 255, 255)


ARMOUR, CLOTH, SKIN, HAIR, STEEL, SHAFT = (palette_material(n) for n, _ in PALETTE)
FACE = ("face", WHITE, "lancer_face.png", None)

# Frames: name -> (parent, rest translation, meshes as (name, faces, materials)).
FRAMES = [
    ("body", None, (0.0, 3.4, 0.0), [("Torso", box(-1.0, 1.0, 0.0, 3.0, -0.6, 0.6), [ARMOUR])]),
    ("head", "body", (0.0, 3.0, 0.0), [("Head", box(-0.7, 0.7, 0.0, 1.5, -0.7, 0.7, 0, 1), [FACE, HAIR])]),
    ("arm_R", "body", (-1.35, 2.8, 0.0), [("ArmR", box(-0.35, 0.35, -2.4, 0.2, -0.35, 0.35), [ARMOUR])]),
    ("hand_R", "arm_R", (0.0, -2.4, 0.0), [("HandR", box(-0.3, 0.3, -0.5, 0.0, -0.3, 0.3), [SKIN])]),
    ("weapon_tip", "hand_R", (0.0, -0.25, -5.3), []),
    ("arm_L", "body", (1.35, 2.8, 0.0), [("ArmL", box(-0.35, 0.35, -2.4, 0.2, -0.35, 0.35), [ARMOUR])]),
    ("leg_L", None, (0.5, 3.4, 0.0), [("LegL", box(-0.4, 0.4, -3.1, 0.0, -0.4, 0.4), [CLOTH])]),
    ("foot_L", "leg_L", (0.0, -3.1, 0.0), [("FootL", box(-0.42, 0.42, -0.3, 0.0, -0.8, 0.45), [HAIR])]),
    ("leg_R", None, (-0.5, 3.4, 0.0), [("LegR", box(-0.4, 0.4, -3.1, 0.0, -0.4, 0.4), [CLOTH])]),
    ("foot_R", "leg_R", (0.0, -3.1, 0.0), [("FootR", box(-0.42, 0.42, -0.3, 0.0, -0.8, 0.45), [HAIR])]),
]
REST = {name: translation for name, _, translation, _ in FRAMES}
ANIMATED = ["body", "head", "arm_R", "arm_L", "leg_L", "leg_R"]


def frame_text(name, indent):
    pad = " " * indent
    translation = REST[name]
    lines = [pad + "Frame %s {" % name, pad + "  FrameTransformMatrix {",
             pad + "    1.0, 0.0, 0.0, 0.0,", pad + "    0.0, 1.0, 0.0, 0.0,", pad + "    0.0, 0.0, 1.0, 0.0,",
             pad + "    %s, %s, %s, 1.0;;" % tuple(number(t) for t in translation), pad + "  }"]
    for mesh_name, faces, materials in next(m for n, _, _, m in FRAMES if n == name):
        lines += [""] + mesh_text(mesh_name, faces, materials, indent + 2)
    for child, parent, _, _ in FRAMES:
        if parent == name:
            lines += [""] + frame_text(child, indent + 2)
    lines.append(pad + "}")
    return lines


def quaternion_x(degrees):
    """A turn about x as the file's (w, x, y, z)."""
    half = math.radians(degrees) / 2.0
    return (math.cos(half), math.sin(half), 0.0, 0.0)


# Animation sets: name -> (length in ticks, frame -> [(tick, degrees about x)], body lift keys).
# Positive degrees swing a limb's lower end forward (toward -z).
SETS = {
    "STAND": (30, {"body": [(0, 0), (15, 2), (30, 0)], "head": [(0, 0), (15, -2), (30, 0)],
                   "arm_R": [(0, 10), (15, 14), (30, 10)], "arm_L": [(0, -4), (15, -6), (30, -4)],
                   "leg_L": [(0, 0), (30, 0)], "leg_R": [(0, 0), (30, 0)]},
              [(0, 0.0), (15, -0.08), (30, 0.0)]),
    "MOVE": (18, {"body": [(0, 6), (18, 6)], "head": [(0, -4), (18, -4)],
                  "arm_R": [(0, 25), (9, -5), (18, 25)], "arm_L": [(0, -30), (9, 30), (18, -30)],
                  "leg_L": [(0, 30), (9, -30), (18, 30)], "leg_R": [(0, -30), (9, 30), (18, -30)]},
             [(0, 0.0), (4, 0.2), (9, 0.0), (13, 0.2), (18, 0.0)]),
    "ATTACK01": (24, {"body": [(0, 0), (6, -8), (11, 14), (24, 0)], "head": [(0, 0), (24, 0)],
                      "arm_R": [(0, 10), (6, -35), (11, 80), (16, 80), (24, 10)],
                      "arm_L": [(0, -4), (6, 20), (11, -30), (24, -4)],
                      "leg_L": [(0, 0), (6, -10), (11, 25), (24, 0)], "leg_R": [(0, 0), (6, 10), (11, -20), (24, 0)]},
                 [(0, 0.0), (11, -0.3), (24, 0.0)]),
    "DAMAGE": (12, {"body": [(0, 0), (3, -22), (12, 0)], "head": [(0, 0), (3, -15), (12, 0)],
                    "arm_R": [(0, 10), (3, -20), (12, 10)], "arm_L": [(0, -4), (3, -25), (12, -4)],
                    "leg_L": [(0, 0), (3, 8), (12, 0)], "leg_R": [(0, 0), (3, 8), (12, 0)]},
               [(0, 0.0), (3, -0.25), (12, 0.0)]),
}


def animation_set_text(name):
    length, turns, lift = SETS[name]
    lines = ["AnimationSet %s {" % name]
    for frame in ANIMATED:
        keys = turns[frame]
        assert keys[-1][0] == length, (name, frame)
        lines += ["  Animation {", "    { %s }" % frame, "    AnimationKey {", "      0;", "      %d;" % len(keys)]
        for i, (tick, degrees) in enumerate(keys):
            q = quaternion_x(degrees)
            lines.append("      %d; 4; %s, %s, %s, %s;;%s" % ((tick,) + tuple(number(c) for c in q) +
                                                          (";" if i == len(keys) - 1 else ",",)))
        rest = REST[frame]
        moves = lift if frame in ("body", "leg_L", "leg_R") else [(0, 0.0), (length, 0.0)]
        lines += ["    }", "    AnimationKey {", "      2;", "      %d;" % len(moves)]
        for i, (tick, dy) in enumerate(moves):
            lines.append("      %d; 3; %s, %s, %s;;%s" % (tick, number(rest[0]), number(rest[1] + dy), number(rest[2]),
                                                        ";" if i == len(moves) - 1 else ","))
        lines += ["    }", "  }"]
    lines.append("}")
    return lines


def lancer_text():
    lines = ["xof 0303txt 0032",
             "// The lancer: a jointed spear fighter about 8 units tall, feet at y = 0, facing -z.",
             "// Rigid boxes hang in the frames; the head's front face is the material \"face\".",
             "", "Frame Root {", "  FrameTransformMatrix {", "    1.0, 0.0, 0.0, 0.0,", "    0.0, 1.0, 0.0, 0.0,",
             "    0.0, 0.0, 1.0, 0.0,", "    0.0, 0.0, 0.0, 1.0;;", "  }"]
    for name, parent, _, _ in FRAMES:
        if parent is None:
            lines += [""] + frame_text(name, 2)
    lines += ["}", "", "AnimTicksPerSecond {", "  %d;" % TICKS, "}"]
    for name in SETS:
        lines += [""] + animation_set_text(name)
    return "\n".join(lines) + "\n"


def face_pixel(x, y, expression="calm"):
    """A 32 x 32 face: skin, dark eyes with a light glint, brows and a mouth. The expressions:
    calm, fierce (slanted brows, open mouth), hurt (squeezed eyes, wavy mouth), closed (a blink)."""
    skin = (242, 204, 166, 255)
    hair = (90, 56, 30, 255)
    eye = (30, 30, 50, 255)
    mouth = (150, 60, 50, 255)
    if y < 6:
        return hair  # the fringe
    for side, cx in ((-1, 10), (1, 21)):
        if expression in ("calm", "fierce"):
            if 12 <= y <= 16 and abs(x - cx) <= 2:
                return (250, 250, 250, 255) if (x, y) == (cx - 1, 13) else eye
        elif expression == "closed":
            if y == 15 and abs(x - cx) <= 2:
                return eye
        elif expression == "hurt":
            if abs(x - cx) <= 2 and y == 14 - abs(x - cx) // 2 * (1 if x * side > cx * side else 0) + (x - cx) * side // 2:
                return eye
        brow_y = 9
        if expression == "fierce":
            brow_y = 9 + (x - cx) * -side // 2 + 1
        if expression == "hurt":
            brow_y = 9 + (x - cx) * side // 2
        if y == brow_y and abs(x - cx) <= 3:
            return hair
    if expression == "fierce" and 21 <= y <= 25 and 12 <= x <= 19:
        return (90, 20, 30, 255) if 22 <= y <= 24 and 13 <= x <= 18 else mouth
    if expression == "hurt" and 23 <= y <= 24 and 12 <= x <= 19 and (x + y) % 2 == 0:
        return mouth
    if expression in ("calm", "closed") and y == 23 and 13 <= x <= 18:
        return mouth
    return skin


FACES = [("00", "calm"), ("01", "fierce"), ("02", "hurt"), ("05", "closed")]


# --- the spear accessory -----------------------------------------------------------------------

def spear_text():
    """The spear in the hand's frame: the grip at the hand, the shaft and blade toward -z."""
    lines = ["xof 0303txt 0032",
             "// The lancer's spear, held at the frame \"hand_R\": the shaft along -z, the blade at its end.",
             "", "Frame spear_grip {", "  FrameTransformMatrix {", "    1.0, 0.0, 0.0, 0.0,", "    0.0, 1.0, 0.0, 0.0,",
             "    0.0, 0.0, 1.0, 0.0,", "    0.0, -0.25, 0.0, 1.0;;", "  }", ""]
    lines += mesh_text("Shaft", box(-0.1, 0.1, -0.1, 0.1, -4.5, 1.5), [SHAFT], 2)
    lines += [""] + mesh_text("Blade", box(-0.22, 0.22, -0.15, 0.15, -5.3, -4.5), [STEEL], 2)
    lines += ["", "  Frame spear_tip {", "    FrameTransformMatrix {", "      1.0, 0.0, 0.0, 0.0,",
              "      0.0, 1.0, 0.0, 0.0,", "      0.0, 0.0, 1.0, 0.0,", "      0.0, 0.0, -5.3, 1.0;;", "    }", "  }", "}",
              "", "AnimTicksPerSecond {", "  %d;" % TICKS, "}", "", "AnimationSet SPIN {", "  Animation {",
              "    { spear_grip }", "    AnimationKey {", "      0;", "      5;"]
    for i, tick in enumerate((0, 4, 8, 11, 15)):
        half = math.radians(360.0 * tick / 15) / 2.0
        lines.append("      %d; 4; %s, 0.0000, 0.0000, %s;;%s" % (tick, number(math.cos(half)), number(math.sin(half)),
                                                                   ";" if i == 4 else ","))
    lines += ["    }", "    AnimationKey {", "      2;", "      2;", "      0; 3; 0.0000, -0.2500, 0.0000;;,",
              "      15; 3; 0.0000, -0.2500, 0.0000;;;", "    }", "  }", "}"]
    return "\n".join(lines) + "\n"


# --- the shadow and the trail ------------------------------------------------------------------

def shadow_pixel(x, y):
    """A soft round shadow, 64 x 64: what its colour subtracts from the ground fades to the rim."""
    r = math.hypot(x - 31.5, y - 31.5) / 32.0
    if r >= 1.0:
        return CLEAR
    strength = (1.0 - r * r) ** 1.5
    grey = int(round(96 * strength))
    return (grey, grey, grey, int(round(255 * strength)))


def trail_pixel(x, y):
    """The weapon trail, 32 x 32: u across the ribbon (0 at the hand, 1 at the blade), v along it;
    a pale blue that is strongest and whitest toward the blade."""
    u = (x + 0.5) / 32.0
    v = (y + 0.5) / 32.0
    edge = min(1.0, 4.0 * min(v, 1.0 - v) + 0.3)
    alpha = int(round(255 * min(1.0, u ** 1.5 * 1.2) * edge))
    white = u ** 3
    return (int(round(120 + 135 * white)), int(round(190 + 65 * white)), 255, alpha)


# --- the sprite --------------------------------------------------------------------------------

CELL_W, CELL_H = 32, 48
ANIMATIONS = [("STAND", 500, 2), ("RUN", 150, 4), ("ATTACK0", 200, 4), ("DAMAGE", 200, 2)]
POSES = [(name, frame) for name, _, count in ANIMATIONS for frame in range(count)]
TUNIC = (60, 140, 80, 255)
TUNIC_DARK = (40, 100, 60, 255)
SKIN_C = (242, 204, 166, 255)
HAIR_C = (120, 70, 36, 255)
BOOTS = (70, 50, 40, 255)
BLADE = (220, 225, 235, 255)
HURT = (230, 70, 60, 255)


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def walker_shape(direction, pose, x, y):
    """The colour of pixel (x, y) of one cell, or None outside the figure. direction 0 faces the
    viewer, 2 faces left, 4 faces away."""
    name, frame = pose
    bob = {"STAND": [0, 1], "RUN": [0, -1, 0, -1], "ATTACK0": [0, 0, 1, 0], "DAMAGE": [1, 0]}[name][frame]
    lean = {"DAMAGE": [3, 1]}.get(name, [0] * 4)[frame]
    # The figure faces left in profile: forward is -x there, none for front and back views.
    forward = {0: 0, 1: -1, 2: -1, 3: -1, 4: 0}[direction]
    cx = 16 + lean * (1 if forward == 0 else -forward)
    # Legs: two columns from the hips to the ground, swinging when running.
    swing = {"RUN": [3, 0, -3, 0]}.get(name, [0] * 4)[frame]
    for side, sign in ((-1, 1), (1, -1)):
        leg_x = cx + side * 3
        offset = swing * sign
        if forward != 0:
            leg_x += offset
            lift = 0
        else:
            lift = max(0, offset)
        if 35 + bob <= y <= 45 - lift and abs(x - leg_x) <= 1:
            return BOOTS if y >= 42 - lift else TUNIC_DARK
    # The sword: held up, swung forward, held out, lowered.
    if name == "ATTACK0":
        reach = forward if forward != 0 else 1
        if frame == 0 and abs(x - (cx - 5 * reach)) <= 0 and 2 <= y <= 20:
            return BLADE
        if frame == 1 and 6 <= y <= 24 and abs((x - cx) * -reach - (24 - y) * 0.8) <= 0.8 and (x - cx) * -reach > 0:
            return BLADE
        if frame == 2 and abs(y - 26) <= 0 and 0 < (x - cx) * -reach <= 15:
            return BLADE
    # The body: a tunic, a belt, arms at the sides.
    if 20 + bob <= y <= 35 + bob and abs(x - cx) <= 5:
        if y == 30 + bob:
            return BOOTS
        return HURT if name == "DAMAGE" and frame == 0 and (x + y) % 3 == 0 else TUNIC
    if 21 + bob <= y <= 31 + bob and abs(x - cx) in (6, 7) and forward == 0:
        return SKIN_C if y >= 29 + bob else TUNIC_DARK
    if 21 + bob <= y <= 31 + bob and forward != 0 and abs(x - (cx - forward)) <= 1 and name != "ATTACK0":
        return SKIN_C if y >= 29 + bob else TUNIC_DARK
    # The head: hair behind, the face toward the view.
    head_y = 12 + bob
    if in_ellipse(x, y, cx, head_y, 6.5, 7.5):
        face_centre = cx + {0: 0, 1: -2, 2: -4, 3: -6, 4: -99}[direction]
        if y >= head_y - 3 and in_ellipse(x, y, face_centre, head_y + 1, 5.0, 5.5) and direction != 4:
            eyes = {0: (-2, 2), 1: (-3, 1), 2: (-3,), 3: ()}[direction]
            if y == head_y + 1 and any(x == face_centre + e for e in eyes):
                return (30, 30, 50, 255)
            return SKIN_C
        return HAIR_C
    return None


def sprite_pixel(shape):
    """The pixel function of a sprite sheet: one cell per pose across, one row per direction down,
    each figure ringed by the outline."""
    def pixel(x, y):
        pose_index, direction = x // CELL_W, y // CELL_H
        px, py = x % CELL_W, y % CELL_H
        pose = POSES[pose_index]
        colour = shape(direction, pose, px, py)
        if colour is not None:
            return colour
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            qx, qy = px + dx, py + dy
            if 0 <= qx < CELL_W and 0 <= qy < CELL_H and shape(direction, pose, qx, qy) is not None:
                return OUTLINE
        return CLEAR
    return pixel


def sprite_description(image):
    """The sprite file of a sheet: its cells, and each animation in each of the five directions."""
    parts, animations = [], []
    for direction in range(5):
        cell = 1 + direction * len(POSES)
        for pose_index in range(len(POSES)):
            parts.append({"texture": 0, "cell": cell + pose_index,
                          "source": [pose_index * CELL_W, direction * CELL_H, CELL_W, CELL_H],
                          "offset": [-CELL_W // 2, -CELL_H]})
        first = cell
        for name, milliseconds, count in ANIMATIONS:
            animations.append({"name": "%s_%d" % (name, direction),
                               "script": "s%dp%d-%d" % (milliseconds, first, first + count - 1)})
            first += count
    return {"magic": "SPA4", "textures": [{"image": image, "mode": 0}], "anchors": [[]], "parts": parts,
            "animations": animations}


# --- the grotto's creatures ----------------------------------------------------------------------
# The enemies, the ally and the floor objects the story places, each a sprite of its own in the
# walker's layout and poses (five directions, STAND, RUN, ATTACK0 and DAMAGE): the cave newt
# "UNIT\CH002", the gloom bat "UNIT\CH003", the gull "UNIT\CH004", the snare "UNIT\CH005" and the
# stairs "UNIT\CH006". Each figure is a few round parts seen from above and in front; a pixel takes
# the colour of the nearest part to the viewer that covers it.

# The direction a figure faces on the screen (x right, y toward the viewer), and the ground's
# foreshortening: 0 faces the viewer, 2 faces left, 4 faces away.
FACING = {0: (0.0, 1.0), 1: (-0.7071, 0.7071), 2: (-1.0, 0.0), 3: (-0.7071, -0.7071), 4: (0.0, -1.0)}
GROUND_SQUASH = 0.5


class Figure:
    """Round parts, each with a depth (larger: nearer the viewer) and a colour."""

    def __init__(self):
        self.parts = []

    def disc(self, centre, rx, ry, colour, depth):
        self.parts.append(("disc", centre, rx, ry, colour, depth))

    def capsule(self, a, b, radius, colour, depth, end_radius=None):
        self.parts.append(("capsule", a, b, radius, radius if end_radius is None else end_radius, colour, depth))

    def triangle(self, a, b, c, colour, depth):
        self.parts.append(("triangle", a, b, c, colour, depth))

    def colour(self, x, y):
        px, py = x + 0.5, y + 0.5
        best = None
        for part in self.parts:
            if part[0] == "disc":
                _, (cx, cy), rx, ry, colour, depth = part
                inside = rx > 0 and ry > 0 and ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0
            elif part[0] == "capsule":
                _, (ax, ay), (bx, by), ra, rb, colour, depth = part
                dx, dy = bx - ax, by - ay
                length2 = dx * dx + dy * dy
                t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
                qx, qy = ax + t * dx, ay + t * dy
                inside = math.hypot(px - qx, py - qy) <= ra + (rb - ra) * t
            else:
                _, a, b, c, colour, depth = part
                inside = in_triangle((px, py), a, b, c)
            if inside and (best is None or depth >= best[1]):
                best = (colour, depth)
        return None if best is None else best[0]


def in_triangle(p, a, b, c):
    def side(u, v, w):
        return (u[0] - w[0]) * (v[1] - w[1]) - (v[0] - w[0]) * (u[1] - w[1])
    d1, d2, d3 = side(p, a, b), side(p, b, c), side(p, c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def along(origin, facing, t, lift=0.0, side=0.0):
    """The screen point `t` units ahead of `origin` on the ground, `side` units to the figure's
    right, raised by `lift`."""
    fx, fy = facing
    rx, ry = -fy, fx  # the figure's right hand
    return (origin[0] + fx * t + rx * side, origin[1] + (fy * t + ry * side) * GROUND_SQUASH - lift)


def add_eyes(f, head, facing, ahead, lift, spread, radius, depth):
    """The eyes of a head seen from the front or the side: two, or one in profile; none from
    behind."""
    if facing[1] <= -0.5:
        return
    for side in ((-spread, spread) if abs(facing[0]) < 0.9 else (-spread * 0.7,)):
        f.disc(along(head, facing, ahead, lift, side), radius, radius, EYE, depth)


def hurt(colour, x, y, pose):
    """The hit's flash: the first damage frame speckled red."""
    name, frame = pose
    return HURT if name == "DAMAGE" and frame == 0 and colour is not None and (x + y) % 3 == 0 else colour


NEWT_SKIN = (236, 202, 196, 255)
NEWT_SHADE = (204, 160, 160, 255)
NEWT_SPOT = (178, 120, 132, 255)
EYE = (30, 20, 34, 255)
MOUTH = (200, 60, 70, 255)


def newt_shape(direction, pose, x, y):
    """The cave newt: a pale, low, long figure with a tail and four splayed feet."""
    name, frame = pose
    facing = FACING[direction]
    lunge = {"ATTACK0": [0, 2, 4, 1], "DAMAGE": [-2, -1]}.get(name, [0] * 4)[frame]
    stride = {"RUN": [1.5, 0, -1.5, 0]}.get(name, [0] * 4)[frame]
    sway = {"RUN": [1.2, 0, -1.2, 0], "STAND": [0, 0.6]}.get(name, [0] * 4)[frame]
    centre = along((16.0, 38.0), facing, lunge * 0.5)
    f = Figure()
    depth = lambda point, bias=0.0: point[1] + bias
    # The tail, swaying, then the body and the head.
    tail_root, tail_tip = along(centre, facing, -5), along(centre, facing, -17, side=sway * 3)
    f.capsule(tail_root, tail_tip, 3.2, NEWT_SHADE, depth(along(centre, facing, -12)), 0.9)
    body_back, body_front = along(centre, facing, -7, 2), along(centre, facing, 4, 2)
    f.capsule(body_back, body_front, 5.0, NEWT_SKIN, depth(centre))
    for t, side in ((-3.5, 2.0), (0.5, -2.4), (2.5, 2.2)):
        f.disc(along(centre, facing, t, 3.5, side), 1.3, 1.1, NEWT_SPOT, depth(centre, 0.5))
    head = along(centre, facing, 9 + lunge * 0.5, 3.0)
    f.disc(head, 4.6, 4.0, NEWT_SKIN, depth(head, 0.2))
    # Four feet splayed at the body's sides, stepping in turn when it runs.
    for t, side, step in ((4.0, 6.5, stride), (4.0, -6.5, -stride), (-4.0, 6.5, -stride), (-4.0, -6.5, stride)):
        foot = along(centre, facing, t + step, 0, side)
        f.disc(foot, 2.0, 1.5, NEWT_SHADE, depth(foot, -0.5))
    # The eyes toward the viewer, the mouth open in the bite.
    add_eyes(f, head, facing, 2.0, 1.6, 2.2, 0.9, depth(head, 5))
    if name == "ATTACK0" and frame in (1, 2) and facing[1] > -0.5:
        mouth = along(head, facing, 3.5, -1.0)
        f.disc(mouth, 2.0, 1.1, MOUTH, depth(head, 6))
    return hurt(f.colour(x, y), x, y, pose)


BAT_BODY = (78, 66, 96, 255)
BAT_WING = (54, 44, 70, 255)
BAT_BONE = (96, 84, 116, 255)
BAT_EYE = (230, 50, 50, 255)
FANG = (240, 240, 240, 255)


def bat_shape(direction, pose, x, y):
    """The gloom bat: a small dark body with pointed ears and red eyes, hanging in the air between
    two wide wings that beat."""
    name, frame = pose
    facing = FACING[direction]
    tip_lift = {"STAND": [9, -3], "RUN": [11, 4, -5, 4], "ATTACK0": [11, 11, -6, 0], "DAMAGE": [-6, -5]}[name][frame]
    dive = {"ATTACK0": [0, -1, 3, 1], "DAMAGE": [-1, 0]}.get(name, [0] * 4)[frame]
    span = max(0.55, abs(facing[1])) * (0.6 if name == "DAMAGE" else 1.0)
    cx, cy = 16.0 + facing[0] * dive, 22.0 + dive + facing[1] * dive * GROUND_SQUASH
    f = Figure()
    near = facing[1] >= 0  # the wings are behind the body when it faces the viewer
    wing_depth = cy - 3 if near else cy + 3
    for sign in (-1, 1):
        shoulder_top, shoulder_low = (cx + sign * 2.5, cy - 3.0), (cx + sign * 2.5, cy + 3.0)
        tip = (cx + sign * 15.0 * span, cy - tip_lift)
        f.triangle(shoulder_top, tip, shoulder_low, BAT_WING, wing_depth)
        # The wing's finger bones and the scalloped edge between them.
        f.capsule(shoulder_top, tip, 0.7, BAT_BONE, wing_depth + 0.1)
        for share in (0.45, 0.8):
            knuckle = (cx + sign * 15.0 * span * share, cy - tip_lift * share)
            f.capsule(knuckle, (knuckle[0], knuckle[1] + 4.5 * (1 - share) + 1.5), 0.5, BAT_BONE, wing_depth + 0.1)
    f.disc((cx, cy), 4.0, 5.0, BAT_BODY, cy)
    head = (cx + facing[0] * 1.5, cy - 6.0)
    f.disc(head, 3.4, 3.0, BAT_BODY, cy + 0.5)
    for sign in (-1, 1):
        ear = head[0] + sign * 2.0
        f.triangle((ear - 1.2, head[1] - 1.5), (ear + 1.2, head[1] - 1.5), (ear + sign * 0.8, head[1] - 5.5), BAT_BODY,
                   cy + 0.4)
    if facing[1] > -0.5:
        eyes = (-1.3, 1.3) if abs(facing[0]) < 0.9 else (facing[0] * 1.0,)
        for side in eyes:
            f.disc((head[0] + side, head[1] - 0.2), 0.8, 0.8, BAT_EYE, cy + 5)
        if name == "ATTACK0" and frame in (1, 2):
            for side in (-0.8, 0.8):
                f.disc((head[0] + side, head[1] + 2.2), 0.5, 0.9, FANG, cy + 6)
    return hurt(f.colour(x, y), x, y, pose)


GULL_WHITE = (244, 244, 238, 255)
GULL_GREY = (150, 158, 170, 255)
GULL_DARK = (60, 64, 72, 255)
GULL_BEAK = (240, 200, 50, 255)
GULL_LEG = (232, 144, 64, 255)


def gull_shape(direction, pose, x, y):
    """The gull: a white bird on orange legs, grey wings folded along its back, a yellow beak."""
    name, frame = pose
    facing = FACING[direction]
    peck = {"ATTACK0": [0, 3, 5, 1], "DAMAGE": [-2, -1]}.get(name, [0] * 4)[frame]
    step = {"RUN": [2, 0, -2, 0]}.get(name, [0] * 4)[frame]
    flap = {"RUN": [3, 6, 3, 0], "DAMAGE": [5, 2]}.get(name, [0] * 4)[frame]
    bob = {"STAND": [0, 1]}.get(name, [0] * 4)[frame]
    ground = (16.0, 44.0)
    f = Figure()
    for side, swing in ((1.8, step), (-1.8, -step)):
        foot = along(ground, facing, swing * 0.5, 0, side)
        hip = along(ground, facing, 0, 8 - bob, side * 0.8)
        f.capsule(hip, foot, 0.7, GULL_LEG, foot[1] - 1)
        f.disc((foot[0], foot[1]), 1.6, 0.8, GULL_LEG, foot[1] - 1)
    body_centre = along(ground, facing, 0, 12 - bob)
    f.capsule(along(body_centre, facing, -6, -1), along(body_centre, facing, 4, 0), 5.0, GULL_WHITE, body_centre[1])
    f.disc(along(body_centre, facing, -8.5, -0.5), 2.4, 2.0, GULL_DARK, body_centre[1] - 0.5)
    # The wings along the back, lifting off it while the bird hurries or is struck.
    for side in (3.6, -3.6):
        root = along(body_centre, facing, 1.5, 2.5, side)
        end = along(body_centre, facing, -8, 2.5 + flap, side * (1.0 + flap * 0.15))
        wing_depth = body_centre[1] + (0.4 if facing[1] >= 0 else -0.4) + side * facing[0] * 0.1
        f.capsule(root, end, 2.6, GULL_GREY, wing_depth, 1.4)
        f.disc(end, 1.4, 1.4, GULL_DARK, wing_depth + 0.05)
    head = along(body_centre, facing, 5.0 + peck, 7.0 - peck * 0.8)
    head_depth = head[1] + 6
    f.disc(head, 3.6, 3.4, GULL_WHITE, head_depth)
    beak_depth = head_depth + (0.5 if facing[1] > -0.5 else -0.5)  # behind the head seen from the back
    f.capsule(along(head, facing, 2.5), along(head, facing, 6.5, -0.5), 1.0, GULL_BEAK, beak_depth, 0.6)
    add_eyes(f, head, facing, 1.0, 0.8, 1.5, 0.7, head_depth + 1)
    return hurt(f.colour(x, y), x, y, pose)


ROPE = (176, 132, 72, 255)
ROPE_DARK = (120, 86, 46, 255)
STAKE = (92, 70, 52, 255)
STONE = (150, 144, 136, 255)
STONE_DARK = (104, 98, 92, 255)
DEPTH = (26, 22, 30, 255)


def snare_shape(direction, pose, x, y):
    """The snare: a rope noose lying open on the ground, tied to a stake; the same from every side."""
    f = Figure()
    f.capsule((6.0, 44.0), (6.0, 36.0), 1.4, STAKE, 50)
    f.capsule((6.0, 41.0), (9.5, 42.0), 0.9, ROPE_DARK, 40)
    ring = [(17.0 + 8.5 * math.cos(a), 42.0 + 4.0 * math.sin(a)) for a in (2 * math.pi * i / 16 for i in range(17))]
    for i, (a, b) in enumerate(zip(ring, ring[1:])):
        f.capsule(a, b, 0.9, ROPE if i % 4 else ROPE_DARK, 40 + i * 0.01)
    return f.colour(x, y)


def stairs_shape(direction, pose, x, y):
    """The stairs down: a dark opening in the floor with stone steps falling into it."""
    f = Figure()
    f.triangle((3.0, 46.0), (29.0, 46.0), (26.0, 33.0), STONE_DARK, 10)
    f.triangle((3.0, 46.0), (26.0, 33.0), (6.0, 33.0), STONE_DARK, 10)
    f.triangle((5.0, 45.0), (27.0, 45.0), (24.5, 34.5), DEPTH, 11)
    f.triangle((5.0, 45.0), (24.5, 34.5), (7.5, 34.5), DEPTH, 11)
    for step, top in enumerate((35.5, 38.5, 41.5)):
        inset = 2.5 + step * 1.5
        f.capsule((7.5 + inset * 0.3, top), (24.5 - inset * 0.3, top), 1.0, STONE if step % 2 == 0 else STONE_DARK,
                  12 + step)
    return f.colour(x, y)


CREATURES = [("ch002", "the cave newt", newt_shape), ("ch003", "the gloom bat", bat_shape),
             ("ch004", "the gull", gull_shape), ("ch005", "the snare", snare_shape),
             ("ch006", "the stairs down", stairs_shape)]


# --- the ball weapon ---------------------------------------------------------------------------

BALL_RADIUS = 0.8
BALL_SLICES, BALL_STACKS = 8, 6


def ball_point(slice_index, stack_index):
    longitude = 2.0 * math.pi * slice_index / BALL_SLICES
    latitude = math.pi * stack_index / BALL_STACKS - math.pi / 2.0
    return (BALL_RADIUS * math.cos(latitude) * math.cos(longitude), BALL_RADIUS * math.sin(latitude),
            BALL_RADIUS * math.cos(latitude) * math.sin(longitude))


def ball_faces():
    """Quads of a sphere, slice by stack, clockwise seen from outside; the bands alternate between
    the two materials so that the turn shows."""
    faces = []
    for stack in range(BALL_STACKS):
        for part in range(BALL_SLICES):
            corners = [ball_point(part, stack + 1), ball_point(part + 1, stack + 1), ball_point(part + 1, stack),
                       ball_point(part, stack)]
            cx, cy, cz = (sum(c[i] for c in corners) / 4.0 for i in range(3))
            length = math.sqrt(cx * cx + cy * cy + cz * cz)
            material = (part + stack) % 2
            faces.append((corners, (cx / length, cy / length, cz / length), material,
                          [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]))
    return faces


def ball_text():
    lines = ["xof 0303txt 0032",
             "// The ball weapon: a banded ball about 1.6 units across, its centre at the origin.",
             "", "Frame ball {", "  FrameTransformMatrix {", "    1.0, 0.0, 0.0, 0.0,", "    0.0, 1.0, 0.0, 0.0,",
             "    0.0, 0.0, 1.0, 0.0,", "    0.0, 0.0, 0.0, 1.0;;", "  }", ""]
    lines += mesh_text("Ball", ball_faces(), [ARMOUR, STEEL], 2)
    lines += ["}", "", "AnimTicksPerSecond {", "  %d;" % TICKS, "}", "", "AnimationSet SPIN {", "  Animation {",
              "    { ball }", "    AnimationKey {", "      0;", "      5;"]
    # A turn about the axis (1, 1, 0) / sqrt 2, so that the bands roll over.
    axis = (math.sqrt(0.5), math.sqrt(0.5), 0.0)
    for i, tick in enumerate((0, 8, 15, 23, 30)):
        half = math.radians(360.0 * tick / 30) / 2.0
        w, k = math.cos(half), math.sin(half)
        lines.append("      %d; 4; %s, %s, %s, %s;;%s" % (tick, number(w), number(k * axis[0]), number(k * axis[1]),
                                                           number(k * axis[2]), ";" if i == 4 else ","))
    lines += ["    }", "  }", "}"]
    return "\n".join(lines) + "\n"


# --- the item picture --------------------------------------------------------------------------

GEM_CELL = 24
GEM_FRAMES = 8
GEM_LIGHT = (150, 250, 230, 255)
GEM_MID = (40, 200, 170, 255)
GEM_DARK = (20, 110, 120, 255)
GEM_GLINT = (255, 255, 255, 255)


def gem_shape(frame, x, y):
    """The colour of pixel (x, y) of one frame of the spinning gem, or None outside it: a diamond
    whose width follows the turn, its lit facet sweeping across."""
    turn = 2.0 * math.pi * frame / GEM_FRAMES
    half_width = 1.5 + 7.0 * abs(math.cos(turn))
    top, bottom, girdle = 2, 21, 8
    px, py = x + 0.5 - GEM_CELL / 2.0, y + 0.5
    if py < top or py > bottom:
        return None
    reach = half_width * ((py - top) / (girdle - top) if py < girdle else (bottom - py) / (bottom - girdle))
    if abs(px) > reach:
        return None
    # The facet boundary sweeps from left to right as the gem turns.
    facet = math.sin(turn) * reach
    lit = px < facet
    if py < girdle and abs(px - facet * 0.5) < 1.0 and py < girdle - 2:
        return GEM_GLINT
    if py < girdle:
        return GEM_LIGHT if lit else GEM_MID
    return GEM_MID if lit else GEM_DARK


def gem_pixel(x, y):
    frame, px, py = x // GEM_CELL, x % GEM_CELL, y
    colour = gem_shape(frame, px, py)
    if colour is not None:
        return colour
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        qx, qy = px + dx, py + dy
        if 0 <= qx < GEM_CELL and 0 <= qy < GEM_CELL and gem_shape(frame, qx, qy) is not None:
            return OUTLINE
    return CLEAR


def item_description():
    parts = [{"texture": 0, "cell": 1 + frame, "source": [frame * GEM_CELL, 0, GEM_CELL, GEM_CELL],
              "offset": [-GEM_CELL // 2, -GEM_CELL // 2]} for frame in range(GEM_FRAMES)]
    return {"magic": "SPA4", "textures": [{"image": "item.png", "mode": 0}], "anchors": [[]], "parts": parts,
            "animations": [{"name": "ITEM005", "script": "s80p1-%d" % GEM_FRAMES}]}


# --- the definitions ---------------------------------------------------------------------------

def definitions():
    once_then_stand = lambda name: [[10, 1, name], [8, "STAND"]]
    # The attack's events: the spear shown at once (slot 0), a trail from the hand to the blade's
    # tip while it swings, smoke at the front foot as it lands, the spear put away at its end.
    attack_events = [
        [4, 0.0, 0],
        [7, 0.2, -1, 0.35, 0xFFB4DCFF, 0.6, 20, 0.3, 20, 0.15, 1.2, 60],
        [2, 0.4, 4, 1.0, 1],
        [5, 0.7, 0],
    ]
    lancer = {
            ".l": ["body", "head", "hand_R", "weapon_tip", "foot_L", "foot_R"],
            ".s": [4, 5],
            ".r": [2, 3, "trail_slash", 0, 1.0],
            ".a": [2],
            ".f": ["face", "lancer_face00", "lancer_face01", "lancer_face02", None, None,
                   [["lancer_face00", "lancer_face05"], [[2.0, 0], [0.15, 1]]]],
            "STAND": [[8, "STAND"]],
            "MOVE": [[8, "MOVE"]],
            "ATTACK01": {"_A": once_then_stand("ATTACK01"), "_E": attack_events},
            "DAMAGE": once_then_stand("DAMAGE"),
    }
    walker = {
            "STAND": [[8, "STAND"]],
            "RUN": [[8, "RUN"]],
            "ATTACK0": once_then_stand("ATTACK0"),
            "DAMAGE": once_then_stand("DAMAGE"),
    }
    # The battle's units name their looks by file: the lancer is the enemy model "ENEMY\LANCER"
    # (it runs on its MOVE set, falls on DAMAGE and casts with its attack) and the walker the unit
    # sprite "UNIT\CH001".
    enemy_lancer = dict(lancer)
    enemy_lancer.update({
        "RUN": [[8, "MOVE"]],
        "DEAD": [[10, 1, "DAMAGE"]],
        "CAST": once_then_stand("ATTACK01"),
    })
    # The dungeon's units wear the walker as "UNIT\CH001"; their attack plays once and ends there
    # (an animation whose last part plays until replaced has no end, and an act timed by it would
    # hold the battle's input for ever); a fallen one keeps its hurt pose until it fades.
    unit_walker = dict(walker)
    unit_walker["ATTACK0"] = [[10, 1, "ATTACK0"]]
    unit_walker["DEAD"] = [[10, 1, "DAMAGE"]]
    # The flying figures of the trajectories: the ball weapon spins while it flies, the item
    # picture plays the animation its flight asks for.
    ball_weapon = {"STAND": [[8, "SPIN"]]}
    item = {"ITEM005": [[8, "ITEM005"]]}
    # The grotto's creatures wear their own sprites with the same poses and endings.
    sprites = {"walker": walker, "UNIT\\CH001": unit_walker}
    for name, _, _ in CREATURES:
        sprites["UNIT\\" + name.upper()] = dict(unit_walker)
    return {
        "m": {"lancer": lancer, "ENEMY\\LANCER": enemy_lancer, "..\\MESH\\ENEMY\\BALL_WEAPON": ball_weapon},
        "S": sprites,
        "s": {"BATTLE\\ITEM": item},
    }


def write_text(path, text, newline="\n"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline=newline) as out:
        out.write(text)


def main():
    # The lancer with its pictures, in the mesh folder and as the enemy model "enemy\lancer".
    for folder in (("data", "mesh"), ("data", "mesh", "enemy")):
        write_text(os.path.join(*folder, "lancer.x"), lancer_text(), "\r\n")
        png(os.path.join(*folder, "lancer_face.png"), 32, 32, face_pixel)
        for number_text, expression in FACES:
            png(os.path.join(*folder, "lancer_face%s.png" % number_text), 32, 32,
                lambda x, y, e=expression: face_pixel(x, y, e))
        png(os.path.join(*folder, "lancer_parts.png"), 4 * PALETTE_CELL, 4 * PALETTE_CELL, palette_pixel)
    write_text(os.path.join("data", "mesh", "spear.x"), spear_text(), "\r\n")
    png(os.path.join("data", "bmp", "battle", "shadow.png"), 64, 64, shadow_pixel)
    png(os.path.join("data", "bmp", "trail_slash.png"), 32, 32, trail_pixel)
    png(os.path.join("data", "sprite", "walker.png"), CELL_W * len(POSES), CELL_H * 5, sprite_pixel(walker_shape))
    write_text(os.path.join("data", "sprite", "walker.json"),
               "// The battle sprite \"walker\"; scripts/make_puppet_data.py wrote it.\n" +
               json.dumps(sprite_description("walker.png"), indent=1) + "\n")
    for name, what, shape in CREATURES:
        png(os.path.join("data", "sprite", "unit", name + ".png"), CELL_W * len(POSES), CELL_H * 5, sprite_pixel(shape))
        write_text(os.path.join("data", "sprite", "unit", name + ".json"),
                   "// The battle sprite \"UNIT\\%s\", %s; scripts/make_puppet_data.py wrote it.\n" % (name.upper(), what) +
                   json.dumps(sprite_description(name + ".png"), indent=1) + "\n")
    write_text(os.path.join("data", "mesh", "enemy", "ball_weapon.x"), ball_text(), "\r\n")
    png(os.path.join("data", "sprite", "battle", "item.png"), GEM_CELL * GEM_FRAMES, GEM_CELL, gem_pixel)
    write_text(os.path.join("data", "sprite", "battle", "item.json"),
               "// The battle's thrown item picture \"BATTLE\\ITEM\"; scripts/make_puppet_data.py wrote it.\n" +
               json.dumps(item_description(), indent=1) + "\n")
    write_text(os.path.join("data", "puppet", "btPuppet.json"),
               "// The battle puppets' definitions; scripts/make_puppet_data.py wrote it.\n" +
               json.dumps(definitions(), indent=1) + "\n")


if __name__ == "__main__":
    main()
