#!/usr/bin/env python3
"""Writes the project's own animated character "lorvane" into data/model/lorvane/: the settings
file, the mesh, its motions and expressions and its texture. Run from the repository root; the
outputs are kept in the repository.

  lorvane.model3.json   groups "Idle" (three motions; entry 0 rests 0.5 s, entry 2 jumps back to
                        0 after 1.5 s) and "Tap"; expressions "smile" (part 0) and "blush"
                        (part 1); "EyeBlink" and "LipSync" id groups; hit areas "Head", "Body"
  lorvane.mesh.json     a 600 x 1000 canvas: back hair, body, neck, face, blush, eyes with their
                        irises and lids, mouth and fringe, moved by the head, body, eye, mouth
                        and breath parameters
  motions/*.anim.json   idle sway, nod and glance; the tap's surprised tilt
  *.expr.json           smile and blush
  texture_00.png        one 256 x 256 sheet of shaded colour cells, one per drawable

Model units are canvas pixels with the origin at the centre and y up."""
import json
import math
import os

from picture_drawing import png

FOLDER = os.path.join("data", "model", "lorvane")
SHEET = 256
CELL = 64  # a 4 x 4 grid of colour cells

# Colour cells of the sheet: (column, row) -> base colour.
CELLS = {
    "skin": ((0, 0), (250, 222, 200)),
    "hair": ((1, 0), (92, 60, 120)),
    "eye": ((2, 0), (252, 252, 255)),
    "iris": ((3, 0), (60, 140, 120)),
    "mouth": ((0, 1), (170, 60, 70)),
    "coat": ((1, 1), (60, 80, 140)),
    "blush": ((2, 1), (240, 130, 140)),
    "lash": ((3, 1), (50, 30, 60)),
}

PARAMETERS = [
    ("ParamAngleX", -30, 30, 0), ("ParamAngleY", -30, 30, 0), ("ParamAngleZ", -30, 30, 0),
    ("ParamBodyAngleX", -10, 10, 0), ("ParamBreath", 0, 1, 0),
    ("ParamEyeLOpen", 0, 1, 1), ("ParamEyeROpen", 0, 1, 1),
    ("ParamEyeBallX", -1, 1, 0), ("ParamEyeBallY", -1, 1, 0),
    ("ParamMouthOpenY", 0, 1, 0), ("ParamMouthForm", -1, 1, 0), ("ParamCheek", 0, 1, 0),
]

HEAD_CENTRE = (0.0, 180.0)
NECK = (0.0, -40.0)


def ellipse(cx, cy, rx, ry, steps=16):
    """A fan: the centre, then the rim counter-clockwise."""
    points = [(cx, cy)]
    for i in range(steps):
        a = 2 * math.pi * i / steps
        points.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    indices = []
    for i in range(steps):
        indices += [0, 1 + i, 1 + (i + 1) % steps]
    return points, indices


def quad(left, bottom, right, top):
    return [(left, bottom), (right, bottom), (right, top), (left, top)], [0, 1, 2, 0, 2, 3]


def uvs_for(cell, points):
    """Texture coordinates inside the drawable's colour cell, spread over the shape's bounds."""
    (column, row), _ = CELLS[cell]
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    width = max(max(xs) - min(xs), 1.0)
    height = max(max(ys) - min(ys), 1.0)
    result = []
    for x, y in points:
        u = (column * CELL + 4 + (x - min(xs)) / width * (CELL - 8)) / SHEET
        v = (row * CELL + 4 + (max(ys) - y) / height * (CELL - 8)) / SHEET
        result += [round(u, 5), round(v, 5)]
    return result


def flat(points):
    return [round(c, 3) for p in points for c in p]


def offsets(points, move):
    """Each point's offset as move(x, y) -> (dx, dy)."""
    return [round(c, 3) for x, y in points for c in move(x, y)]


def rotate_about(centre, degrees):
    a = math.radians(degrees)

    def move(x, y):
        dx, dy = x - centre[0], y - centre[1]
        return (dx * math.cos(a) - dy * math.sin(a) - dx, dx * math.sin(a) + dy * math.cos(a) - dy)
    return move


def head_keys(points, depth=1.0):
    """Turning, nodding and tilting the head; features nearer the viewer (depth) move more."""
    return [
        {"Parameter": "ParamAngleX", "Values": [-30, 0, 30],
         "Offsets": [offsets(points, lambda x, y: (-30 * depth, 0)), offsets(points, lambda x, y: (0, 0)),
                     offsets(points, lambda x, y: (30 * depth, 0))]},
        {"Parameter": "ParamAngleY", "Values": [-30, 0, 30],
         "Offsets": [offsets(points, lambda x, y: (0, -20 * depth)), offsets(points, lambda x, y: (0, 0)),
                     offsets(points, lambda x, y: (0, 20 * depth))]},
        {"Parameter": "ParamAngleZ", "Values": [-30, 0, 30],
         "Offsets": [offsets(points, rotate_about(NECK, -12)), offsets(points, lambda x, y: (0, 0)),
                     offsets(points, rotate_about(NECK, 12))]},
        {"Parameter": "ParamBodyAngleX", "Values": [-10, 0, 10],
         "Offsets": [offsets(points, lambda x, y: (-20, 0)), offsets(points, lambda x, y: (0, 0)),
                     offsets(points, lambda x, y: (20, 0))]},
    ]


def drawable(name, cell, order, shape, keys, part=None):
    points, indices = shape
    entry = {"Id": name, "Texture": 0, "Order": order, "Positions": flat(points), "Uvs": uvs_for(cell, points),
             "Indices": indices, "Keys": keys}
    if part:
        entry["Part"] = part
    return entry


def squash_to(points, centre_y, keep):
    """Offsets that pull every point toward the line y = centre_y, keeping `keep` of its height."""
    return offsets(points, lambda x, y: (0, (centre_y - y) * (1 - keep)))


def eye(side):
    cx = 60.0 * side
    cy = 200.0
    name = "L" if side < 0 else "R"
    param = "ParamEyeLOpen" if side < 0 else "ParamEyeROpen"
    white = ellipse(cx, cy, 34, 24)
    iris = ellipse(cx, cy, 15, 18, 12)
    lid = quad(cx - 40, cy + 26, cx + 40, cy + 70)
    lash = quad(cx - 38, cy + 22, cx + 38, cy + 30)

    def open_key(points, closed):
        return {"Parameter": param, "Values": [0, 1], "Offsets": [closed, offsets(points, lambda x, y: (0, 0))]}
    iris_keys = [open_key(iris[0], squash_to(iris[0], cy, 0.05)),
                 {"Parameter": "ParamEyeBallX", "Values": [-1, 1],
                  "Offsets": [offsets(iris[0], lambda x, y: (-12, 0)), offsets(iris[0], lambda x, y: (12, 0))]},
                 {"Parameter": "ParamEyeBallY", "Values": [-1, 1],
                  "Offsets": [offsets(iris[0], lambda x, y: (0, -7)), offsets(iris[0], lambda x, y: (0, 7))]}]
    # Closing lowers the lid over the eye and the lash line with it.
    lid_down = offsets(lid[0], lambda x, y: (0, -50))
    lash_down = offsets(lash[0], lambda x, y: (0, -46))
    return [
        drawable("Eye" + name, "eye", 4, white, head_keys(white[0], 1.1) + [open_key(white[0], squash_to(white[0], cy, 0.05))]),
        drawable("Iris" + name, "iris", 5, iris, head_keys(iris[0], 1.15) + iris_keys),
        drawable("Lid" + name, "skin", 6, lid, head_keys(lid[0], 1.1) + [open_key(lid[0], lid_down)]),
        drawable("Lash" + name, "lash", 7, lash, head_keys(lash[0], 1.1) + [open_key(lash[0], lash_down)]),
    ]


def mesh():
    back_hair = ellipse(0, 170, 170, 190, 20)
    body = quad(-190, -500, 190, -60)
    neck = quad(-40, -90, 40, 60)
    face = ellipse(HEAD_CENTRE[0], HEAD_CENTRE[1], 140, 160, 20)
    mouth = ellipse(0, 90, 30, 14, 12)
    fringe_points = [(-150, 250), (150, 250), (150, 340), (0, 350), (-150, 340), (-70, 220), (70, 220)]
    fringe = (fringe_points, [0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 5, 6, 0, 6, 1])
    blush = [ellipse(-80, 130, 26, 12, 10), ellipse(80, 130, 26, 12, 10)]

    body_keys = [
        {"Parameter": "ParamBodyAngleX", "Values": [-10, 0, 10],
         "Offsets": [offsets(body[0], lambda x, y: (-15 if y > -100 else 0, 0)), offsets(body[0], lambda x, y: (0, 0)),
                     offsets(body[0], lambda x, y: (15 if y > -100 else 0, 0))]},
        {"Parameter": "ParamBreath", "Values": [0, 1],
         "Offsets": [offsets(body[0], lambda x, y: (0, 0)), offsets(body[0], lambda x, y: (0, 10 if y > -100 else 0))]},
    ]
    mouth_keys = head_keys(mouth[0], 1.05) + [
        {"Parameter": "ParamMouthOpenY", "Values": [0, 1],
         "Offsets": [squash_to(mouth[0], 90, 0.15), offsets(mouth[0], lambda x, y: (0, 0))]},
        {"Parameter": "ParamMouthForm", "Values": [-1, 0, 1],
         "Offsets": [offsets(mouth[0], lambda x, y: (0, -abs(x) * 0.3)), offsets(mouth[0], lambda x, y: (0, 0)),
                     offsets(mouth[0], lambda x, y: (0, abs(x) * 0.4 - 4))]},
    ]
    drawables = [
        drawable("BackHair", "hair", 0, back_hair, head_keys(back_hair[0], 0.8)),
        drawable("Body", "coat", 1, body, body_keys),
        drawable("Neck", "skin", 1, neck, []),
        drawable("Face", "skin", 2, face, head_keys(face[0])),
    ]
    for i, shape in enumerate(blush):
        entry = drawable("Blush" + "LR"[i], "blush", 3, shape, head_keys(shape[0], 1.05), part="PartBlush")
        entry["Opacity"] = 0.8
        drawables.append(entry)
    drawables += eye(-1) + eye(1)
    drawables.append(drawable("Mouth", "mouth", 8, mouth, mouth_keys))
    drawables.append(drawable("Fringe", "hair", 9, fringe, head_keys(fringe[0], 1.1)))
    # The blush shows with "ParamCheek" through its part's keys on each blush drawable.
    for entry in drawables:
        if entry["Id"].startswith("Blush"):
            count = len(entry["Positions"]) // 2
            entry["Keys"].append({"Parameter": "ParamCheek", "Values": [0, 1], "Offsets": [[0] * (2 * count)] * 2,
                                  "Opacities": [0, 1]})
    return {
        "Canvas": {"Width": 600, "Height": 1000},
        "Parameters": [{"Id": i, "Min": lo, "Max": hi, "Default": d} for i, lo, hi, d in PARAMETERS],
        "Parts": [{"Id": "PartBlush"}],
        "Drawables": drawables,
    }


def motion(duration, curves, fade_in=0.4, fade_out=0.4, events=None):
    result = {"Duration": duration, "Loop": False, "FadeInTime": fade_in, "FadeOutTime": fade_out,
              "Curves": [{"Target": "Parameter", "Id": pid, "Keys": [{"Time": t, "Value": v} for t, v in keys]}
                         for pid, keys in curves]}
    if events:
        result["Events"] = [{"Time": t, "Value": text} for t, text in events]
    return result


MOTIONS = {
    "idle_sway": motion(1.5, [("ParamAngleX", [(0, 0), (0.75, 8), (1.5, 0)]),
                              ("ParamBodyAngleX", [(0, 0), (0.75, 3), (1.5, 0)])]),
    "idle_nod": motion(1.5, [("ParamAngleY", [(0, 0), (0.5, -10), (1.0, 4), (1.5, 0)])]),
    "idle_glance": motion(1.5, [("ParamEyeBallX", [(0, 0), (0.4, 0.8), (1.1, 0.8), (1.5, 0)]),
                                ("ParamAngleZ", [(0, 0), (0.75, -6), (1.5, 0)])]),
    "tap_surprise": motion(1.2, [("ParamAngleZ", [(0, 0), (0.3, 14), (0.9, 14), (1.2, 0)]),
                                 ("ParamMouthOpenY", [(0, 0), (0.2, 0.9), (0.8, 0.9), (1.2, 0)]),
                                 ("ParamEyeLOpen", [(0, 1), (0.2, 1), (1.2, 1)]),
                                 ("ParamEyeROpen", [(0, 1), (0.2, 1), (1.2, 1)])],
                           fade_in=0.2, fade_out=0.3, events=[(0.2, "surprised")]),
}

SETTINGS = {
    "Version": 3,
    "FileReferences": {
        "Moc": "lorvane.mesh.json",
        "Textures": ["texture_00.png"],
        "Expressions": [{"Name": "smile", "File": "smile.expr.json"},
                        {"Name": "blush", "File": "blush.expr.json", "PartsNo": 1}],
        "Motions": {
            "Idle": [{"File": "motions/idle_sway.anim.json", "EndDelay": 0.5, "Memo": "standing at rest"},
                     {"File": "motions/idle_nod.anim.json"},
                     {"File": "motions/idle_glance.anim.json", "JumpIndex": 0, "EndDelay": 1.5}],
            "Tap": [{"File": "motions/tap_surprise.anim.json", "FadeInTime": 0.2, "Memo": "surprised by a touch",
                     "LipId": ["ParamMouthOpenY"]}],
        },
    },
    "Groups": [{"Target": "Parameter", "Name": "EyeBlink", "Ids": ["ParamEyeLOpen", "ParamEyeROpen"]},
               {"Target": "Parameter", "Name": "LipSync", "Ids": ["ParamMouthOpenY"]}],
    "HitAreas": [{"Id": "Face", "Name": "Head"}, {"Id": "Body", "Name": "Body"}],
}

EXPRESSIONS = {
    "smile": {"FadeInTime": 0.3, "FadeOutTime": 0.3,
              "Parameters": [{"Id": "ParamMouthForm", "Value": 1, "Blend": "Overwrite"},
                             {"Id": "ParamEyeLOpen", "Value": 0.85, "Blend": "Multiply"},
                             {"Id": "ParamEyeROpen", "Value": 0.85, "Blend": "Multiply"}]},
    "blush": {"FadeInTime": 0.5, "FadeOutTime": 0.5,
              "Parameters": [{"Id": "ParamCheek", "Value": 1, "Blend": "Overwrite"}]},
}


def sheet_pixel(x, y):
    """Each cell a colour lit from the top left, with a clear margin between cells."""
    column, row = x // CELL, y // CELL
    for (cell_column, cell_row), colour in CELLS.values():
        if (cell_column, cell_row) == (column, row):
            u, v = (x % CELL) / CELL, (y % CELL) / CELL
            light = 1.08 - 0.16 * (u + v) / 2
            return tuple(min(255, int(c * light)) for c in colour) + (255,)
    return (0, 0, 0, 0)


def write_json(name, document):
    path = os.path.join(FOLDER, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        json.dump(document, out, indent=1, ensure_ascii=False)
        out.write("\n")


def main():
    write_json("lorvane.model3.json", SETTINGS)
    write_json("lorvane.mesh.json", mesh())
    for name, document in MOTIONS.items():
        write_json(os.path.join("motions", name + ".anim.json"), document)
    for name, document in EXPRESSIONS.items():
        write_json(name + ".expr.json", document)
    png(os.path.join(FOLDER, "texture_00.png"), SHEET, SHEET, sheet_pixel)


if __name__ == "__main__":
    main()
