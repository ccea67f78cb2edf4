#!/usr/bin/env python3
"""Writes the project's own message window sprite: its picture (data/sprite/message.png: the frame
panel and the eight buttons, each with its name, in four states) and its description (data/sprite/message.json), which
tools/sprite_pack packs at build time. Run from the repository root; the outputs are kept in the
repository, so this only needs running again when the picture or the layout changes."""
import json

from picture_drawing import CLEAR, GOLD, OUTLINE, png, text_cells

# The panel: 1200 x 210 in 1280 x 720 units, its top-left 40 in from the scene's left and 220 up
# from the bottom, where the window's frame sprite stands.
PANEL_W, PANEL_H = 1200, 210
PANEL_X, PANEL_Y = 40, -220
BUTTON_W, BUTTON_H = 68, 24
BUTTONS = ["SKIP", "AUTO", "LOG", "MENU", "SAVE", "QSAVE", "LOAD", "QLOAD"]
STATES = ["ENABLE", "OVER", "DOWN", "DISABLE"]
STATE_FILL = [(40, 64, 128, 230), (72, 104, 176, 240), (208, 176, 96, 255), (72, 72, 80, 200)]
# The name's colour in each state: light on the blue faces, dark on the pressed gold, dim when disabled.
STATE_INK = [(240, 232, 208, 255), (255, 255, 255, 255), (24, 24, 40, 255), (136, 136, 144, 230)]
NAME_CELL = 2  # a block letter's cell in pixels: letters 10 x 14
FILL = (24, 40, 96, 192)
WIDTH, HEIGHT = PANEL_W, PANEL_H + BUTTON_H * len(STATES)


def panel(x, y):
    edge = min(x, y, PANEL_W - 1 - x, PANEL_H - 1 - y)
    if edge < 2:
        return OUTLINE
    if edge < 4:
        return GOLD
    return FILL


NAMES = [text_cells(name) for name in BUTTONS]


def button(index, state, x, y):
    """A button with its name in block letters, centred, in the state's colours."""
    edge = min(x, y, BUTTON_W - 1 - x, BUTTON_H - 1 - y)
    if edge < 0:
        return CLEAR
    if edge == 0:
        return OUTLINE
    cells, columns = NAMES[index]
    left = (BUTTON_W - columns * NAME_CELL) // 2
    top = (BUTTON_H - 7 * NAME_CELL) // 2
    if x >= left and y >= top and ((x - left) // NAME_CELL, (y - top) // NAME_CELL) in cells:
        return STATE_INK[state]
    return STATE_FILL[state]


def pixel(x, y):
    if y < PANEL_H:
        return panel(x, y)
    state = (y - PANEL_H) // BUTTON_H
    index = x // BUTTON_W
    if index >= len(BUTTONS):
        return CLEAR
    return button(index, state, x % BUTTON_W, (y - PANEL_H) % BUTTON_H)


def description():
    parts = [{"texture": 0, "cell": 1, "source": [0, 0, PANEL_W, PANEL_H], "offset": [PANEL_X, PANEL_Y]}]
    animations = [{"name": "FRAME", "script": "p1"}]
    for i, name in enumerate(BUTTONS):
        for s, state in enumerate(STATES):
            cell = 2 + 4 * i + s
            parts.append({"texture": 0, "cell": cell,
                          "source": [BUTTON_W * i, PANEL_H + BUTTON_H * s, BUTTON_W, BUTTON_H],
                          "offset": [PANEL_X + 620 + 70 * i, -34]})
            animations.append({"name": f"{name}_{state}", "script": f"p{cell}"})
    # The frame cell's anchors: the page cursor, the name, the first text line, the panel's corner.
    anchors = [[], [[1180, -40], [140, -196], [140, -160], [PANEL_X, PANEL_Y]]]
    return {"magic": "SPA4", "textures": [{"image": "message.png", "mode": 0}], "anchors": anchors,
            "parts": parts, "animations": animations}


png("data/sprite/message.png", WIDTH, HEIGHT, pixel)
with open("data/sprite/message.json", "w") as out:
    out.write("// The message window's frame and its eight buttons; scripts/make_message_sprite.py wrote it.\n")
    json.dump(description(), out, indent=1)
    out.write("\n")
