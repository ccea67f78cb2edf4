#!/usr/bin/env python3
"""Writes the project's own voice marker sprite of the backlog: its picture (data/sprite/voice.png:
two 24 x 24 cells of a note, bright and dim) and its description (data/sprite/voice.json) with the
looping "VOICE" animation, which tools/sprite_pack packs at build time. Run from the repository
root; the outputs are kept in the repository."""
import json

from picture_drawing import CLEAR, png

CELL = 24
BRIGHT = (255, 236, 120, 255)
DIM = (200, 170, 60, 255)


def note(x, y):
    """A note head at the bottom left with its stem and flag."""
    head = (x - 8) ** 2 + ((y - 17) * 1.3) ** 2 <= 30
    stem = 12 <= x <= 13 and 3 <= y <= 17
    flag = 14 <= x <= 19 and 3 <= y <= 6 + (x - 14) // 2
    return head or stem or flag


def pixel(x, y):
    colour = BRIGHT if x < CELL else DIM
    return colour if note(x % CELL, y) else CLEAR


def description():
    parts = [{"texture": 0, "cell": c + 1, "source": [c * CELL, 0, CELL, CELL], "offset": [0, 0]} for c in range(2)]
    return {"magic": "SPA4", "textures": [{"image": "voice.png", "mode": 0}], "anchors": [[]], "parts": parts,
            "animations": [{"name": "VOICE", "script": "s400 p1-2"}]}


png("data/sprite/voice.png", CELL * 2, CELL, pixel)
with open("data/sprite/voice.json", "w") as out:
    out.write("// The backlog's voice marker; scripts/make_voice_sprite.py wrote it.\n")
    json.dump(description(), out, indent=1)
    out.write("\n")
