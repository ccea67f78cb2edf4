#!/usr/bin/env python3
"""Writes the project's own balloon frame picture (data/bmp/balloon.png): a 64 x 64 picture of
16 x 16 tiles. Tiles (0-2, 0-2) are the box cut in nine (corners, edges, the paper in the
middle); column 3, rows 0-1 is the tail pointing down, whose upper tile lies over the box's
bottom edge. Run from the repository root; the output is kept in the repository, so this only
needs running again when the picture changes."""
import math

from picture_drawing import CLEAR, png

PAPER = (244, 238, 220, 240)
RIM = (96, 72, 48, 255)
TILE = 16
RIM_WIDTH = 2.0
RADIUS = 6.0


def box(x, y):
    """The 48 x 48 box with rounded corners: the rim on its outside, the paper within."""
    size = 3 * TILE
    px, py = x + 0.5, y + 0.5
    cx = min(max(px, RADIUS), size - RADIUS)
    cy = min(max(py, RADIUS), size - RADIUS)
    if cx != px and cy != py:  # in a corner: the distance inside its arc
        depth = RADIUS - math.hypot(px - cx, py - cy)
    else:
        depth = min(px, py, size - px, size - py)
    if depth < 0:
        return CLEAR
    return RIM if depth < RIM_WIDTH else PAPER


def tail(x, y):
    """The tail: paper over the box's bottom edge, then a point narrowing to the anchor."""
    top = TILE - RIM_WIDTH  # where the box's bottom rim begins in the edge tile
    if y < top:
        return PAPER
    tip = 2 * TILE - 3
    half = 6.0 * (tip - (y + 0.5)) / (tip - top)
    offset = abs(x + 0.5 - TILE / 2)
    if offset > half + RIM_WIDTH * 0.75 or y + 0.5 > tip + 1.0:
        return CLEAR
    return PAPER if offset < half - 0.25 else RIM


def balloon(x, y):
    if x < 3 * TILE and y < 3 * TILE:
        return box(x, y)
    if x >= 3 * TILE and y < 2 * TILE:
        return tail(x - 3 * TILE, y)
    return CLEAR


png("data/bmp/balloon.png", 4 * TILE, 4 * TILE, balloon)
