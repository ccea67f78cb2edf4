#!/usr/bin/env python3
"""Writes the project's own pictures of the save and load slot menus (file kind 17, "bmp\\name"):
the captions of the five menu kinds (load.png, save.png, import_src.png, export_src.png,
export_dest.png) in this script's own block letters, the marks of the quick save and the newest
save (quick.png, new.png), the waste bin (bin.png) and the thumbnail of a slot without one
(thumbnail_empty.png). Run from the repository root; the outputs are kept in the repository."""
import math

from picture_drawing import CLEAR, GOLD, OUTLINE, lettering, mix, over, png, text_cells


def caption(name, text):
    """Cells of 6 pixels, smaller for a text that would not fit the 230 pixels left of the slots."""
    _, columns = text_cells(text)
    cell = min(6, (230 - 8) // columns)
    pixel, width, height = lettering(text, cell, (232, 255, 255, 255), (96, 212, 236, 255))
    png("data/bmp/%s.png" % name, width, height, pixel)


def badge(name, text, colour):
    """A small rounded badge in `colour` with white letters: the quick and new marks."""
    pixel_text, text_w, text_h = lettering(text, 2, (255, 255, 255, 255), (255, 255, 255, 255), margin=0)
    pad_x, pad_y = 7, 5
    width, height = text_w + 2 * pad_x, text_h + 2 * pad_y
    radius = height / 2.0 - 1

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        dx = max(radius + 1 - px, 0.0, px - (width - radius - 1))
        dy = abs(py - height / 2.0)
        d = math.hypot(dx, dy) if dx > 0 else dy
        edge = min(max(radius + 0.5 - d, 0.0), 1.0)
        if edge <= 0:
            return CLEAR
        shade = mix(colour, (0, 0, 0, 255), 0.35 * (py / height))
        rim = d > radius - 1.5
        base = OUTLINE if rim else shade
        base = (base[0], base[1], base[2], int(255 * edge))
        tx, ty = x - pad_x, y - pad_y
        if 0 <= tx < text_w and 0 <= ty < text_h:
            return over(pixel_text(tx, ty), base)
        return base

    png("data/bmp/%s.png" % name, width, height, pixel)


def waste_bin(x, y):
    """A 48 x 56 waste bin: lid with handle, a tapered body with ribs, in the frame's gold."""
    px, py = x + 0.5, y + 0.5
    dark = (120, 96, 48, 255)
    # Handle.
    if 15 <= px <= 33 and 3 <= py <= 9:
        if py <= 5 or px <= 17 or px >= 31:
            return OUTLINE if (py < 4 or px < 16 or px > 32) else GOLD
    # Lid.
    if 4 <= px <= 44 and 9 <= py <= 15:
        return OUTLINE if (py < 10 or py > 14 or px < 5 or px > 43) else GOLD
    # Body: narrower at the bottom.
    if 16 <= py <= 53:
        t = (py - 16) / 37.0
        left, right = 8 + 4 * t, 40 - 4 * t
        if left <= px <= right:
            if py > 52 or px < left + 1.2 or px > right - 1.2:
                return OUTLINE
            centre = (left + right) / 2.0
            for rib in (-8, 0, 8):
                if abs(px - (centre + rib * (1 - 0.12 * t))) < 1.4 and 20 <= py <= 49:
                    return dark
            return GOLD
    return CLEAR


def thumbnail_empty(x, y):
    """A 256 x 144 dark picture with a thin frame and a faint crossed-out camera: no thumbnail."""
    w, h = 256, 144
    if x < 2 or y < 2 or x >= w - 2 or y >= h - 2:
        return (70, 86, 120, 255)
    t = y / float(h)
    base = mix((34, 44, 70, 255), (16, 20, 36, 255), t)
    px, py = x + 0.5, y + 0.5
    cx, cy = w / 2.0, h / 2.0 + 4
    faint = (86, 104, 140, 255)
    body = abs(px - cx) <= 34 and abs(py - cy) <= 22
    body_edge = body and (abs(px - cx) > 31 or abs(py - cy) > 19)
    lens = abs(math.hypot(px - cx, py - cy) - 13) < 2.0
    top = abs(px - (cx - 12)) <= 9 and cy - 29 <= py <= cy - 22
    slash = abs((px - cx) - (py - cy) * 1.3) < 2.0 and abs(px - cx) < 44
    if body_edge or lens or top or slash:
        return faint
    return base


def main():
    caption("load", "LOAD")
    caption("save", "SAVE")
    caption("import_src", "IMPORT")
    caption("export_src", "EXPORT")
    caption("export_dest", "EXPORT TO")
    badge("quick", "QUICK", (40, 120, 220, 255))
    badge("new", "NEW", (224, 72, 56, 255))
    png("data/bmp/bin.png", 48, 56, waste_bin)
    png("data/bmp/thumbnail_empty.png", 256, 144, thumbnail_empty)


main()
