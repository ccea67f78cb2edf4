#!/usr/bin/env python3
"""Writes the project's own pictures of the title screen ("bmp\\title\\name", file kind 17) into
data/bmp/title/: the background (back.png, 1280 x 720), the game's name in block letters
(logo.png), the six main buttons in three state columns, normal, hover and pressed (buttons.png,
320 x 64 each), the gallery's heading (gallery_heading.png), its cell sheets of 3 x 2 cells of
256 x 144, pictures seen and locked (gallery_seen.png, gallery_locked.png), the page buttons back
and on over three state rows (page_buttons.png, 64 x 64 each) and the gallery's way back over
three state rows (back_button.png, 160 x 48 each). Run from the repository root; the outputs are
kept in the repository."""
import math

from make_story_pictures import harbour, harbour_night
from picture_drawing import CLEAR, GOLD, OUTLINE, lettering, mix, over, png

FOLDER = "data/bmp/title/"
BUTTONS = ["NEW GAME", "CONTINUE", "GALLERY", "SETTINGS", "QUIT", "TEST FIELD"]
BUTTON_W, BUTTON_H = 320, 64
CELL_W, CELL_H = 256, 144
PAGE_BUTTON = 64
BACK_W, BACK_H = 160, 48

# The plates of the three states: fill, rim and how far the letters sink when pressed.
STATES = [
    {"fill": (18, 28, 56, 208), "rim": GOLD, "sink": 0},
    {"fill": (44, 68, 120, 232), "rim": (255, 228, 150, 255), "sink": 0},
    {"fill": (10, 16, 34, 236), "rim": (150, 124, 64, 255), "sink": 2},
]


def title_back(x, y):
    """A dusk sky over a calm sea with a lighthouse on a headland to the right, its beam reaching
    over the water; the left side stays quiet for the name and the buttons."""
    horizon = 470
    px, py = 1280 - x - 0.5, y + 0.5
    land = 470 - max(0.0, 200 - px) * 0.6 - 30 * math.exp(-((px - 140) / 90.0) ** 2)
    tower = abs(px - 140) <= 14 - (py - 300) * 0.02 and 300 <= py <= land
    lamp = abs(px - 140) <= 16 and 284 <= py < 300
    if lamp:
        return (255, 236, 170, 255)
    if tower:
        return (230, 224, 210, 255) if int((py - 300) // 28) % 2 == 0 else (170, 48, 48, 255)
    if py >= land and px < 420:
        return (22, 26, 34, 255)
    beam = abs((py - 292) - (px - 140) * 0.12) < 6 + (px - 140) * 0.05 and px > 156
    if y < horizon:
        sky = mix((20, 30, 72, 255), (204, 120, 110, 255), (y // 20) * 20 / float(horizon))
        return mix(sky, (255, 236, 180, 255), 0.28) if beam else sky
    depth = (y - horizon) / float(720 - horizon)
    sea = mix((40, 52, 96, 255), (10, 18, 40, 255), depth)
    if (y - horizon) // 14 % 3 == 0:
        sea = mix(sea, (204, 120, 110, 255), 0.15 * (1 - depth))
    return sea


def lettering_table(text, cell, top, bottom, margin=4):
    """The lettering's pixels, worked out once: (rows of RGBA, width, height)."""
    pixel, width, height = lettering(text, cell, top, bottom, margin)
    return [[pixel(x, y) for x in range(width)] for y in range(height)], width, height


def plate(x, y, width, height, fill, rim, radius=10):
    """A rounded plate with a 2-pixel rim; clear outside it."""
    px, py = x + 0.5, y + 0.5
    dx = max(radius - px, 0.0, px - (width - radius))
    dy = max(radius - py, 0.0, py - (height - radius))
    d = math.hypot(dx, dy)
    if d > radius:
        return CLEAR
    edge = min(width - px, px, height - py, py)
    return rim if radius - d < 2.0 or edge < 2.0 else fill


def plate_sheet(path, texts, width, height, cell, horizontal):
    """Captions on plates: one per text, the three states side by side (horizontal) or one above
    the other."""
    def fitting(text):
        """The text's lettering at the cell size, smaller while it does not fit inside the plate's rim."""
        size = cell
        while True:
            table = lettering_table(text, size, (255, 255, 255, 255), (176, 220, 244, 255))
            if table[1] <= width - 24 or size == 1:
                return table
            size -= 1

    letters = [fitting(text) for text in texts]

    def pixel(x, y):
        column, row = x // width, y // height
        index, state = (row, column) if horizontal else (column, row)
        look = STATES[state]
        local_x, local_y = x % width, y % height
        base = plate(local_x, local_y, width, height, look["fill"], look["rim"])
        if base == CLEAR:
            return base
        table, text_w, text_h = letters[index]
        tx = local_x - (width - text_w) // 2
        ty = local_y - (height - text_h) // 2 - look["sink"]
        if 0 <= tx < text_w and 0 <= ty < text_h:
            return over(table[ty][tx], base)
        return base

    count = len(texts)
    png(path, width * (3 if horizontal else count), height * (count if horizontal else 3), pixel)


def logo():
    table, width, height = lettering_table("ZERIN", 16, (255, 244, 200, 255), (216, 150, 64, 255), margin=8)
    png(FOLDER + "logo.png", width, height, lambda x, y: table[y][x])


def heading():
    table, width, height = lettering_table("GALLERY", 9, (255, 244, 200, 255), (216, 150, 64, 255))
    png(FOLDER + "gallery_heading.png", width, height, lambda x, y: table[y][x])


def framed(local_x, local_y, inner):
    """A cell of the gallery: a gold frame with a dark outline around a picture."""
    if local_x < 2 or local_y < 2 or local_x >= CELL_W - 2 or local_y >= CELL_H - 2:
        return OUTLINE
    if local_x < 5 or local_y < 5 or local_x >= CELL_W - 5 or local_y >= CELL_H - 5:
        return GOLD
    return inner(local_x, local_y)


def gallery_seen(x, y):
    """Each cell a view of the harbour, evening and night by turns, from a different spot."""
    index = (y // CELL_H) * 3 + x // CELL_W
    scene = harbour if index % 2 == 0 else harbour_night
    zoom = 5.0 - 1.5 * (index // 2) / 2.0
    shift = (1280 - CELL_W * zoom) * (index % 3) / 2.0

    def inner(lx, ly):
        sx = min(1279, int(shift + lx * zoom))
        sy = min(719, int((720 - CELL_H * zoom) + ly * zoom))
        return scene(sx, sy)

    return framed(x % CELL_W, y % CELL_H, inner)


def gallery_locked(x, y):
    """Each cell dark, with a padlock: a picture not met yet."""

    def inner(lx, ly):
        px, py = lx + 0.5 - CELL_W / 2.0, ly + 0.5 - CELL_H / 2.0
        base = mix((30, 36, 54, 255), (14, 16, 28, 255), ly / float(CELL_H))
        lock = (120, 128, 150, 255)
        if abs(px) <= 22 and -4 <= py <= 30:
            if math.hypot(px, py - 10) < 5 or (abs(px) < 2 and 10 <= py <= 20):
                return base
            return lock
        if -4 > py >= -30 and abs(math.hypot(px, py + 4) - 15) < 3.5:
            return lock
        return base

    return framed(x % CELL_W, y % CELL_H, inner)


def page_buttons(x, y):
    """Two round buttons, back and on, with an arrow; the rows are the three states."""
    look = STATES[y // PAGE_BUTTON]
    forward = x >= PAGE_BUTTON
    px, py = x % PAGE_BUTTON + 0.5 - 32, y % PAGE_BUTTON + 0.5 - 32 - look["sink"]
    d = math.hypot(px, py + look["sink"])
    if d > 30:
        return CLEAR
    if d > 27:
        return look["rim"]
    ax = px if forward else -px
    if -10 <= ax <= 12 and abs(py) <= (12 - ax) * 0.9:
        return (255, 255, 255, 255)
    return look["fill"]


def main():
    png(FOLDER + "back.png", 1280, 720, title_back)
    logo()
    plate_sheet(FOLDER + "buttons.png", BUTTONS, BUTTON_W, BUTTON_H, 5, True)
    heading()
    png(FOLDER + "gallery_seen.png", CELL_W * 3, CELL_H * 2, gallery_seen)
    png(FOLDER + "gallery_locked.png", CELL_W * 3, CELL_H * 2, gallery_locked)
    png(FOLDER + "page_buttons.png", PAGE_BUTTON * 2, PAGE_BUTTON * 3, page_buttons)
    plate_sheet(FOLDER + "back_button.png", ["BACK"], BACK_W, BACK_H, 4, False)


main()
