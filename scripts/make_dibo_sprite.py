#!/usr/bin/env python3
"""Writes the project's own page-wait marker "dibo" of the story scene: its picture
(data/sprite/dibo.png: seven 16 x 16 cells, a white downward triangle, three green play arrows and
three orange double arrows) and its description (data/sprite/dibo.json) with the seven mode
animations the enter cursor plays, which tools/sprite_pack packs at build time. Run from the
repository root; the outputs are kept in the repository."""
import json

from picture_drawing import CLEAR, png

CELL = 16
COLOURS = [(255, 255, 255, 255),                                          # the waiting triangle
           (60, 120, 70, 255), (110, 210, 120, 255), (170, 240, 170, 255),  # auto: dim, bright, light
           (140, 90, 40, 255), (240, 160, 60, 255), (250, 210, 140, 255)]   # skip: dim, bright, light


def down(x, y):
    """A triangle pointing down: 12 wide at the top, its tip 10 rows below."""
    return 3 <= y <= 12 and abs(x - 7.5) <= (12 - y) * 0.6


def right(x, y, left):
    """A triangle pointing right, 8 wide, starting at `left`."""
    return left <= x <= left + 7 and abs(y - 7.5) <= (left + 7 - x) * 0.75


def shape(cell, x, y):
    if cell == 0:
        return down(x, y)
    if cell <= 3:
        return right(x, y, 4)
    return right(x, y, 1) or right(x, y, 8)


def pixel(x, y):
    cell = x // CELL
    return COLOURS[cell] if shape(cell, x % CELL, y) else CLEAR


def description():
    # Cells 1 to 4 bob the triangle by 0, 1, 2 and 1 pixels; cells 5 to 10 are the arrows.
    parts = [{"texture": 0, "cell": c + 1, "source": [0, 0, CELL, CELL], "offset": [0, dy - 4]}
             for c, dy in enumerate([0, 1, 2, 1])]
    parts += [{"texture": 0, "cell": 5 + i, "source": [(1 + i) * CELL, 0, CELL, CELL], "offset": [0, -4]}
              for i in range(6)]
    animations = [{"name": "STANDARD", "script": "s150p1-4"},
                  {"name": "AUTO_BEGIN", "script": "s60p5,6"},
                  {"name": "AUTO", "script": "s250p6,7"},
                  {"name": "AUTO_END", "script": "s60p6,5,1"},
                  {"name": "SKIP_BEGIN", "script": "s60p8,9"},
                  {"name": "SKIP", "script": "s120p9,10"},
                  {"name": "SKIP_END", "script": "s60p9,8,1"}]
    return {"magic": "SPA4", "textures": [{"image": "dibo.png", "mode": 0}], "anchors": [[]], "parts": parts,
            "animations": animations}


png("data/sprite/dibo.png", CELL * len(COLOURS), CELL, pixel)
with open("data/sprite/dibo.json", "w") as out:
    out.write("// The story scene's page-wait marker; scripts/make_dibo_sprite.py wrote it.\n")
    json.dump(description(), out, indent=1)
    out.write("\n")
