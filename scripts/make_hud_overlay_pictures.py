#!/usr/bin/env python3
"""Writes the project's own pictures of the battle HUD's overlays and pop-ups into
data/bmp/battle/ (file kind 17) and their image rows: the scope's hole ("battle\\hole", white
and opaque round a soft clear ellipse, its edge texels opaque), the alert (1300, a red glow at
the screen's edges and "ALERT"), the miasma (1301, a slowly varying violet haze over the whole
screen), the silence (1302, a grey-blue glow and "SILENCE"), the exclamation mark (1011), the
pop-up mark (1014), the numbered marks (1015-1030, "0" to "F" on one sheet, but for the ids other
pictures of the same table hold, which the marks share: 1019 and 1020, the anger marks that
scripts/make_overlay_pictures.py draws, and 1021-1023 (0x3fd-0x3ff), a menu's close button that
scripts/make_hud_pictures.py draws: a kotodama of kind 4 to 8 pops up that picture) and the
picture of item picture code 1 (0x200001, a small flask). The screen pictures are 1280 x 720
and centred; the others centred too.
The rows replace those ids in data/battle/btImage.json, whose other rows are kept.
Run from the repository root; the outputs are kept in the repository."""
import math

from picture_drawing import CLEAR, OUTLINE, mix, png, replace_image_rows, text_cells

FOLDER = "data/bmp/battle/"
IMAGE_TABLE = "data/battle/btImage.json"
NAN = "nan"
SCREEN_W, SCREEN_H = 1280, 720
ITEM_PICTURE_BIT = 0x200000
# Numbered marks 4 and 5 are the actors' anger marks, 6 to 8 a menu's close button (0x3fd-0x3ff).
SHARED_MARKS = (1019, 1020, 1021, 1022, 1023)


def image_row(image_id, picture, source=(0.0, 0.0, NAN, NAN)):
    return {"id": image_id, "offset_x": NAN, "offset_y": NAN, "source_left": source[0],
            "source_top": source[1], "source_right": source[2], "source_bottom": source[3],
            "picture": "battle\\" + picture}


def hole(size=128, edge=10.0):
    """Opaque white with a clear ellipse touching the picture's sides, softened over `edge` pixels."""
    radius = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - radius, y + 0.5 - radius)
        inner = radius - 4.0 - edge
        if d <= inner:
            return CLEAR
        t = min(1.0, (d - inner) / edge)
        return (255, 255, 255, int(round(255 * t * t * (3 - 2 * t))))
    return pixel


def lettered(text, cell, left, top, colour, outline=2):
    """Block letters of `cell` pixels with a dark outline `outline` pixels wide, or None outside them."""
    cells, _ = text_cells(text)

    def inside(x, y):
        return ((x - left) // cell, (y - top) // cell) in cells

    def pixel(x, y):
        if inside(x, y):
            return colour
        for dx in (-outline, 0, outline):
            for dy in (-outline, 0, outline):
                if inside(x + dx, y + dy):
                    return OUTLINE
        return None
    return pixel


def screen_glow(colour, reach, word, word_colour):
    """A glow of `colour` falling off over `reach` pixels from the screen's edges, and `word`
    in block letters at the top middle."""
    cell = 8
    _, columns = text_cells(word)
    letters = lettered(word, cell, (SCREEN_W - columns * cell) // 2, 28, word_colour)

    def pixel(x, y):
        mark = letters(x, y) if y < 100 else None
        if mark is not None:
            return mark
        d = min(x, SCREEN_W - 1 - x, y, SCREEN_H - 1 - y)
        if d >= reach:
            return CLEAR
        t = 1.0 - d / reach
        return colour[:3] + (int(colour[3] * t * t),)
    return pixel


def haze(x, y):
    """A violet haze whose density varies slowly across the screen (steps of 8 in alpha)."""
    wave = (math.sin(x * 0.011 + y * 0.004) + math.sin(y * 0.017 - x * 0.006 + 1.3) +
            math.sin((x + y) * 0.008 + 2.1)) / 3.0
    alpha = int(180 + 60 * wave) // 8 * 8
    return (86, 44, 110, max(0, min(255, alpha)))


def ring_mark(size, ring, fill, glyph, glyph_colour, cell):
    """A filled disc with a ring and one glyph of block letters centred on it."""
    r = size / 2.0
    cells, columns = text_cells(glyph)
    left, top = (size - columns * cell) // 2, (size - 7 * cell) // 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r)
        if d > r - 1:
            return CLEAR
        cx, cy = (x - left) // cell, (y - top) // cell
        if (cx, cy) in cells:
            return glyph_colour
        if d > r - 6:
            return ring
        return fill
    return pixel


def exclamation(width=160, height=320):
    """A yellow exclamation mark with a dark outline: a tapering bar and a round dot."""
    def inside(px, py, grow):
        cx = width / 2.0
        if 10 - grow <= py <= 220 + grow:
            half = 34 - (py - 10) / 210.0 * 16 + grow
            return abs(px - cx) <= half
        return math.hypot(px - cx, py - 268) <= 30 + grow

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        if inside(px, py, 0):
            return mix((255, 236, 96, 255), (240, 150, 30, 255), y / height)
        if inside(px, py, 8):
            return OUTLINE
        return CLEAR
    return pixel


def flask(size=64):
    """A round-bellied flask of red liquid with a cork."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        belly = math.hypot(px - 32, py - 40)
        if belly <= 20:
            if belly > 17:
                return OUTLINE
            if py > 34:
                return mix((230, 60, 70, 255), (150, 20, 40, 255), (py - 34) / 24)
            return (210, 230, 250, 120)
        if 10 <= py <= 24 and abs(px - 32) <= 7:
            return OUTLINE if abs(px - 32) > 5 else (210, 230, 250, 140)
        if 4 <= py < 10 and abs(px - 32) <= 6:
            return (150, 100, 60, 255)
        return CLEAR
    return pixel


def write_pictures():
    rows = []

    def picture(name, width, height, pixel, *ids):
        png(FOLDER + name + ".png", width, height, pixel)
        for image_id in ids:
            rows.append(image_row(image_id, name))

    png(FOLDER + "hole.png", 128, 128, hole())
    picture("hud_alert", SCREEN_W, SCREEN_H, screen_glow((230, 30, 30, 200), 150, "ALERT", (255, 90, 80, 255)), 1300)
    picture("hud_miasma", SCREEN_W, SCREEN_H, haze, 1301)
    picture("hud_anacoustic", SCREEN_W, SCREEN_H,
            screen_glow((90, 110, 150, 190), 130, "SILENCE", (190, 210, 240, 255)), 1302)
    picture("hud_exclamation", 160, 320, exclamation(), 1011)
    picture("hud_popup_mark", 64, 64, ring_mark(64, (250, 220, 120, 255), (40, 60, 110, 230), "P",
                                                (255, 255, 255, 255), 5), 1014)

    marks = "0123456789ABCDEF"

    def numbered(x, y):
        if 1015 + x // 64 + 4 * (y // 64) in SHARED_MARKS:
            return CLEAR
        return ring_mark(64, (120, 210, 250, 255), (30, 50, 90, 230), marks[x // 64 + 4 * (y // 64)],
                         (255, 255, 255, 255), 5)(x % 64, y % 64)
    png(FOLDER + "hud_popup_numbers.png", 256, 256, numbered)
    for n in range(16):
        if 1015 + n in SHARED_MARKS:
            continue
        left, top = 64.0 * (n % 4), 64.0 * (n // 4)
        rows.append(image_row(1015 + n, "hud_popup_numbers", (left, top, left + 64.0, top + 64.0)))
    picture("hud_item_1", 64, 64, flask(), ITEM_PICTURE_BIT | 1)
    return rows


replace_image_rows(IMAGE_TABLE, write_pictures())
