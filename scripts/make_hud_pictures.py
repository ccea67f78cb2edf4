#!/usr/bin/env python3
"""Writes the project's own pictures of the battle HUD into data/bmp/battle/ ("battle\\<name>",
file kind 17) and their table rows: the frames of the party member's panel (1100), the MP row
(1101), the TP and floor counters (1103, 1105, anchored at their right-hand edge), the DP gauge
(1107) and an ally's panel (1109); the level label (1000); the empty and full MP pips (1003,
1004, centred); the DP bar's back (1202) and its
nine fills (1203-1211: three shades for each of the three bars); a menu's close button
(0x3fd-0x3ff: normal, under the pointer, pressed) and its page buttons (back 1050-1052, on
1053-1055, in the same states); the icon sheet of the texts' icon mark-up
("battle\\bt_icons16", 20-pixel cells, also the panels' icon sheet 1013 and the resistance row's
0x2400002e) and the radar's marker sheet ("battle\\radar", four
32-pixel quarters); four faces ("battle\\ch001" to "ch004", 32 x 24, their top left at the
panel's corner; the fourth is Mirelle's, the lancer's); and the image fonts 2-7 and 11, one
sheet each with the digits 0-9 and glyph 10 (a slash; a percent sign in font 2, which the DP
number ends with), every glyph standing on its baseline.
The image rows (ids 1000-1211, 0x3fd-0x3ff, 1050-1055, 0x2400002e and 2000 + 20 x font + glyph) replace those ids in
data/battle/btImage.json, whose other rows are kept; data/battle/btChCode.json is written whole,
with the image fonts' glyphs and the icon codes of the texts' icon mark-up.
Run from the repository root; the outputs are kept in the repository."""
import json
import math

from picture_drawing import CLEAR, LETTERS, OUTLINE, mix, over, png, replace_image_rows, text_cells

FOLDER = "data/bmp/battle/"
IMAGE_TABLE = "data/battle/btImage.json"
CODE_TABLE = "data/battle/btChCode.json"
NAN = "nan"
PAGE_LEFT = 1050   # a menu's page buttons, three states each
PAGE_RIGHT = 1053

LETTERS = dict(LETTERS)
LETTERS["/"] = ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."]
LETTERS["%"] = ["##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"]

PANEL_TOP = (34, 44, 78, 215)
PANEL_BOTTOM = (14, 18, 36, 215)
PANEL_EDGE = (132, 150, 196, 255)
SLOT = (6, 8, 16, 230)


def rounded_panel(width, height, radius=5, top=PANEL_TOP, bottom=PANEL_BOTTOM, edge=PANEL_EDGE):
    """A panel with rounded corners, a vertical gradient and a one-pixel light edge."""
    def pixel(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
        if d > radius:
            return CLEAR
        fill = mix(top, bottom, y / max(1, height - 1))
        if d > radius - 1.2:
            return edge
        return fill
    return pixel


def letters_at(text, left, top, cell, colour):
    """A picture function drawing `text` in block letters of `cell` pixels with a dark outline,
    or None outside them."""
    cells, columns = text_cells(text)

    def filled(px, py):
        cx, cy = math.floor((px - left) / cell), math.floor((py - top) / cell)
        return (cx, cy) in cells

    def pixel(x, y):
        if filled(x + 0.5, y + 0.5):
            return colour
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if filled(x + 0.5 + dx, y + 0.5 + dy):
                    return OUTLINE
        return None
    return pixel


def layered(*layers):
    """The first layer's pixel that is not None, over the last layer."""
    def pixel(x, y):
        for layer in layers[:-1]:
            value = layer(x, y)
            if value is not None:
                return value
        return layers[-1](x, y)
    return pixel


def box(left, top, right, bottom, colour):
    return lambda x, y: colour if left <= x < right and top <= y < bottom else None


# ---- Frames ----------------------------------------------------------------------------------

def pc_frame():
    # "HP" as tall as the HP digits (font 3) beside it.
    return layered(box(1, 1, 33, 25, SLOT), letters_at("HP", 104, 8, 2, (170, 230, 150, 255)),
                   rounded_panel(264, 34))


def vl_frame():
    return layered(box(1, 1, 33, 25, SLOT), rounded_panel(160, 26, radius=4))


def mp_frame():
    return layered(letters_at("MP", 10, 9, 2, (140, 200, 255, 255)), rounded_panel(224, 32))


def counter_frame(label, cell, after=None):
    parts = [letters_at(label, 12, 10, cell, (255, 214, 120, 255))]
    if after:
        parts.append(letters_at(after, 118, 12, 2, (210, 225, 255, 255)))
    return layered(*parts, rounded_panel(150, 34))


def dp_frame():
    # 8 pixels taller than the gauge's bars need, above them (the table row's offset), so that the
    # percentage standing over the bars stays inside the panel.
    return layered(letters_at("DP", 6, 14, 2, (230, 150, 255, 255)), box(64, 23, 186, 33, SLOT),
                   rounded_panel(200, 36, radius=4))


def level_label():
    # "LV" as tall as the level's digits (font 2) beside it.
    return layered(letters_at("LV", 1, 1, 1.5, (255, 220, 120, 255)), lambda x, y: CLEAR)


# ---- Pips, bars, icons ------------------------------------------------------------------------

def pip(full):
    def pixel(x, y):
        d = math.hypot(x + 0.5 - 5, y + 0.5 - 5)
        if d > 4.8:
            return CLEAR
        if d > 3.6:
            return OUTLINE
        if not full:
            return (40, 52, 80, 255)
        shine = 1.0 - min(1.0, math.hypot(x + 0.5 - 4, y + 0.5 - 4) / 4.0)
        return mix((40, 120, 255, 255), (220, 240, 255, 255), shine)
    return pixel


def bar_back(x, y):
    if x in (0, 119) or y in (0, 7):
        return OUTLINE
    return (24, 20, 40, 230)


def bar_fill(colour):
    def pixel(x, y):
        if x in (0, 119) or y in (0, 7):
            return CLEAR
        light = 1.2 if y < 4 else 0.85
        return tuple(min(255, int(c * light)) for c in colour) + (255,)
    return pixel


BAR_SHADES = [(50, 110, 235), (70, 160, 250), (130, 210, 255),
              (130, 70, 215), (170, 100, 240), (205, 145, 255),
              (215, 50, 100), (240, 85, 135), (255, 140, 175)]


def markup_icons(x, y):
    """The icon sheet of the texts' icon mark-up ("battle\\bt_icons16", also the panels' icon
    sheet, image 1013): 20-pixel cells, eight to a row, numbered row by row. Icon 0 is empty: "{00}"
    stands for no icon, an indent that lines rows up. The rest of the first row holds a square, a
    diamond, a star point, a cross, an arrow, a drop and a heart; the second row a disc and the
    same shapes filled; the third row the three sources' marks (icons 0x10 to 0x12: a flame, a
    wave and a whirl) that stand for their names; icon 0x20 (the fifth row's first cell) is the
    dot that marks a setting in force."""
    cell, fx, fy = (x // 20) % 8, x % 20 + 0.5 - 10, y % 20 + 0.5 - 10
    d = math.hypot(fx, fy)
    if x < 20 and y < 20:
        return CLEAR
    if 40 <= y < 60:
        return source_mark(cell, fx, fy)
    if y >= 60:
        return (120, 255, 140, 255) if y >= 80 and cell == 0 and d < 3.5 else CLEAR
    solid = y >= 20
    shapes = [d < 8 and (solid or d > 5), max(abs(fx), abs(fy)) < 7 and (solid or max(abs(fx), abs(fy)) > 4),
              abs(fx) + abs(fy) < 9 and (solid or abs(fx) + abs(fy) > 5),
              d < 9 and math.cos(5 * math.atan2(fy, fx)) > 0.2 + d / 12,
              min(abs(fx), abs(fy)) < 2 and max(abs(fx), abs(fy)) < 8,
              (abs(fy) < 2 and -8 < fx < 3) or (fx >= 3 and abs(fy) < 8 - fx and fx < 8),
              math.hypot(fx, fy - 2) < 5.5 or (fy < 2 and abs(fx) < (fy + 8) * 0.55 and fy > -8),
              math.hypot(fx + 3.5, fy + 2) < 4 or math.hypot(fx - 3.5, fy + 2) < 4 or
              (fy >= -1 and abs(fx) < 8 - (fy + 1) * 1.05)]
    return (255, 236, 160, 255) if shapes[cell] else CLEAR


def source_mark(cell, fx, fy):
    """The marks of the three sources, in their colours: a flame (a drop turned up, with a
    lighter heart), a wave (two crests) and a whirl (a spiral arm)."""
    d = math.hypot(fx, fy)
    if cell == 0:
        outer = math.hypot(fx, fy - 3) < 5.5 or (fy < 3 and abs(fx) < (fy + 9) * 0.5 and fy > -9)
        inner = math.hypot(fx, fy - 4) < 2.8
        return (255, 230, 120, 255) if inner else (240, 110, 40, 255) if outer else CLEAR
    if cell == 1:
        for base in (-3.0, 4.0):
            crest = base + 2.5 * math.sin((fx + 8) * math.pi / 5.5)
            if abs(fx) < 9 and abs(fy - crest) < 1.6:
                return (90, 170, 255, 255)
        return CLEAR
    if cell == 2:
        if d < 1.5 or d > 9:
            return (150, 230, 170, 255) if d < 1.5 else CLEAR
        turn = (math.atan2(fy, fx) + math.pi) / (2 * math.pi)
        arm = (d / 9.0 - turn) % (1 / 2.0) * 2.0
        return (150, 230, 170, 255) if arm < 0.32 else CLEAR
    return CLEAR


def radar_sheet(x, y):
    """The radar's 2 x 2 sheet of 32-pixel quarters, white for the markers' colours to tint: the
    ripple ring (top left), a round marker (top right), a square (bottom left) and an upward
    triangle (bottom right)."""
    quarter = (x // 32) + 2 * (y // 32)
    fx, fy = x % 32 + 0.5 - 16, y % 32 + 0.5 - 16
    d = math.hypot(fx, fy)
    if quarter == 0:
        ring = max(0.0, 1.0 - abs(d - 13.0) / 2.5)
        return (255, 255, 255, int(round(255 * ring)))
    if quarter == 1:
        edge = min(1.0, max(0.0, 14.5 - d))
        return (255, 255, 255, int(round(255 * edge)))
    if quarter == 2:
        return (255, 255, 255, 255) if max(abs(fx), abs(fy)) < 12 else CLEAR
    return (255, 255, 255, 255) if -12 < fy < 12 and abs(fx) < (fy + 12) * 0.55 else CLEAR


def plate_button(state, mark):
    """A menu's button of 20 x 20 pixels: a round plate in the state's shade (normal, under the
    pointer, pressed) with a light mark where mark(fx, fy) holds, fx and fy from the centre."""
    plate = [(60, 70, 110, 235), (90, 110, 170, 245), (40, 45, 80, 255)][state]

    def pixel(x, y):
        fx, fy = x + 0.5 - 10, y + 0.5 - 10
        d = math.hypot(fx, fy)
        if d > 9.5:
            return CLEAR
        if d > 8.3:
            return OUTLINE
        if mark(fx, fy):
            return (240, 240, 250, 255)
        return plate
    return pixel


def close_button(state):
    """The close button of a menu: an X on the plate."""
    return plate_button(state, lambda fx, fy: abs(abs(fx) - abs(fy)) < 1.4 and max(abs(fx), abs(fy)) < 5.2)


def page_button(state, step):
    """A menu's page button: an arrow on the plate pointing back for step -1, on for +1."""
    def arrow(fx, fy):
        ax = fx * step  # the tip lies towards +ax
        return -3.5 <= ax <= 4.5 and abs(fy) <= (4.5 - ax) * 0.75
    return plate_button(state, arrow)


# ---- Faces ------------------------------------------------------------------------------------

def face(background, hair, skin=(240, 200, 170)):
    def pixel(x, y):
        if x in (0, 31) or y in (0, 23):
            return CLEAR
        px, py = x + 0.5, y + 0.5
        head = math.hypot((px - 16) / 7.5, (py - 13) / 8.5)
        body = py > 20 and abs(px - 16) < 9
        if head < 1.0:
            if py < 9.5 or (py < 13 and abs(px - 16) > 5.5):
                return hair + (255,)
            if abs(py - 13.5) < 1 and abs(abs(px - 16) - 3) < 1:
                return (30, 30, 50, 255)
            return skin + (255,)
        if head < 1.15:
            return OUTLINE
        if body:
            return hair + (255,)
        t = y / 23.0
        return tuple(int(c * (1.1 - 0.4 * t)) for c in background) + (255,)
    return pixel


# ---- Image fonts ------------------------------------------------------------------------------

# Font id: inner glyph width and height in pixels, fill colours top and bottom, glyph 10.
FONTS = {
    2: (7, 10, (255, 236, 150), (230, 170, 60), "%"),
    3: (10, 14, (235, 255, 225), (150, 230, 130), "/"),
    4: (7, 10, (235, 240, 250), (170, 185, 210), "/"),
    5: (11, 15, (255, 235, 200), (255, 160, 60), "/"),
    6: (11, 15, (235, 245, 255), (150, 190, 255), "/"),
    7: (6, 8, (225, 230, 240), (160, 170, 195), "/"),
    11: (8, 11, (225, 240, 255), (110, 180, 255), "/"),
}


def glyph_sheet(width, height, top, bottom, tenth):
    """Eleven glyphs side by side, each width + 2 by height + 2 with a one-pixel outline."""
    cell_w, cell_h = width + 2, height + 2
    texts = [str(d) for d in range(10)] + [tenth]

    def coverage(index, px, py):
        pattern = LETTERS[texts[index]]
        gx, gy = int((px - 1) / width * 5), int((py - 1) / height * 7)
        return 0 <= gx < 5 and 0 <= gy < 7 and pattern[gy][gx] == "#"

    def sampled(index, x, y):
        hits = sum(coverage(index, x + (i + 0.5) / 3, y + (j + 0.5) / 3) for i in range(3) for j in range(3))
        return hits / 9.0

    def pixel(x, y):
        index, lx = x // cell_w, x % cell_w
        body = sampled(index, lx, y)
        edge = max(sampled(index, lx + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        fill = mix(top + (255,), bottom + (255,), y / max(1, cell_h - 1))
        under = (OUTLINE[0], OUTLINE[1], OUTLINE[2], int(255 * edge))
        return over((fill[0], fill[1], fill[2], int(255 * body)), under)

    return pixel, cell_w * len(texts), cell_h


def glyph_image_id(font, code):
    return 2000 + 20 * font + code


# ---- Tables -----------------------------------------------------------------------------------

def image_row(image_id, picture, offset_x=0.0, offset_y=0.0, source=(0.0, 0.0, NAN, NAN)):
    return {"id": image_id, "offset_x": offset_x, "offset_y": offset_y, "source_left": source[0],
            "source_top": source[1], "source_right": source[2], "source_bottom": source[3],
            "picture": "battle\\" + picture}


def write_pictures():
    rows = []

    def picture(name, width, height, pixel, *ids, **placement):
        png(FOLDER + name + ".png", width, height, pixel)
        for image_id in ids:
            rows.append(image_row(image_id, name, **placement))

    picture("hud_level", 20, 13, level_label(), 1000, offset_x=-21.0, offset_y=-13.0)
    picture("hud_pip_empty", 10, 10, pip(False), 1003, offset_x=NAN, offset_y=NAN)
    picture("hud_pip_full", 10, 10, pip(True), 1004, offset_x=NAN, offset_y=NAN)
    picture("hud_pc_frame", 264, 34, pc_frame(), 1100)
    picture("hud_mp_frame", 224, 32, mp_frame(), 1101)
    picture("hud_tp_frame", 150, 34, counter_frame("TP", 2), 1103, offset_x=-150.0)
    picture("hud_floor_frame", 150, 34, counter_frame("FLOOR", 2, "F"), 1105, offset_x=-150.0)
    picture("hud_dp_frame", 200, 36, dp_frame(), 1107, offset_y=-8.0)
    picture("hud_vl_frame", 160, 26, vl_frame(), 1109)
    picture("hud_dp_bar", 120, 8, bar_back, 1202)
    for state in range(3):
        picture("hud_close_%d" % state, 20, 20, close_button(state), 0x3fd + state, offset_x=-10.0, offset_y=-10.0)
        picture("hud_page_left_%d" % state, 20, 20, page_button(state, -1), PAGE_LEFT + state,
                offset_x=-10.0, offset_y=-10.0)
        picture("hud_page_right_%d" % state, 20, 20, page_button(state, 1), PAGE_RIGHT + state,
                offset_x=-10.0, offset_y=-10.0)
    png(FOLDER + "bt_icons16.png", 160, 100, markup_icons)
    # The panels' icon sheet (the status panel's marks, the captions' and the balloons' icons) and
    # the ally's resistance row's icon sheet are the texts' own, so every "{NN}" is one icon.
    for image_id in (1013, 0x2400002E):
        rows.append(image_row(image_id, "bt_icons16", source=(0.0, 0.0, 20.0, 20.0)))
    png(FOLDER + "radar.png", 64, 64, radar_sheet)
    for k, shade in enumerate(BAR_SHADES):
        picture("hud_dp_fill_%d" % k, 120, 8, bar_fill(shade), 1203 + k)
    for number, (background, hair) in enumerate([((70, 110, 170), (60, 40, 30)), ((150, 80, 90), (230, 200, 90)),
                                                  ((70, 140, 100), (40, 40, 60)), ((60, 84, 150), (150, 70, 40))],
                                                 start=1):
        png(FOLDER + "ch%03d.png" % number, 32, 24, face(background, hair))

    codes = []
    for font, (width, height, top, bottom, tenth) in FONTS.items():
        pixel, sheet_w, sheet_h = glyph_sheet(width, height, top, bottom, tenth)
        name = "hud_font_%d" % font
        png(FOLDER + name + ".png", sheet_w, sheet_h, pixel)
        cell_w = width + 2
        entries = []
        for code in range(11):
            image_id = glyph_image_id(font, code)
            rows.append(image_row(image_id, name, offset_y=float(-sheet_h),
                                  source=(float(code * cell_w), 0.0, float((code + 1) * cell_w), float(sheet_h))))
            entries.append((code, image_id, 0.0, float(width + 1), float(cell_w)))
        for first in range(0, len(entries), 6):
            record = {"font": font}
            chunk = entries[first:first + 6]
            for i, (code, image_id, x_offset, advance, glyph_width) in enumerate(chunk):
                record.update({"code%d" % i: code, "image%d" % i: image_id, "x_offset%d" % i: x_offset,
                               "advance%d" % i: advance, "width%d" % i: glyph_width})
            for i in range(len(chunk), 6):
                record["code%d" % i] = -1  # an empty entry (a kerning pair of codes 0 and 0)
            codes.append(record)
    # The icons of the camp's status panel by icon code (the record's first entry is the icon's
    # cell in its sheet, image 1013): Mirelle's own star (0x21100000 + her id), a weapon slot's
    # diamond (0x21000020 to 0x21000024), a protector slot's square and the third slot's disc.
    for code, icon in [(0x2110000A, 3), (0x21000020, 2), (0x21000021, 2), (0x21000022, 2),
                       (0x21000023, 2), (0x21000024, 2), (0x21000030, 1), (0x21000040, 8)]:
        record = {"font": code, "code0": icon}
        for i in range(1, 6):
            record["code%d" % i] = -1
        codes.append(record)
    return rows, codes


def write_tables(rows, codes):
    replace_image_rows(IMAGE_TABLE, rows)

    fields = {"font": {"offset": 0, "type": "int32"}}
    for i in range(6):
        at = 4 + 20 * i
        fields.update({"code%d" % i: {"offset": at, "type": "int32"},
                       "image%d" % i: {"offset": at + 4, "type": "int32"},
                       "x_offset%d" % i: {"offset": at + 8, "type": "float"},
                       "advance%d" % i: {"offset": at + 12, "type": "float"},
                       "width%d" % i: {"offset": at + 16, "type": "float"}})
    with open(CODE_TABLE, "w") as out:
        json.dump({"record_size": 124, "fields": fields, "rows": codes}, out, indent=1)
        out.write("\n")


write_tables(*write_pictures())
