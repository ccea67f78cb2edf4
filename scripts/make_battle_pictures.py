#!/usr/bin/env python3
"""Writes the project's own pictures of the battle floor: the frame the pointer lays around a
cell (data/bmp/battle/waku02b.png, file kind 17 "battle\\waku02b"), a 64 x 64 white square outline
with rounded corners whose alpha falls off softly on both sides of the stroke, transparent inside
and outside. The floor draws it twice: the texels above alpha 96 with depth, the softer ones
without. Run from the repository root; the output is kept in the repository."""
import math

from picture_drawing import png

SIZE = 64
INSET = 8.0    # from the picture's edge to the middle of the stroke
RADIUS = 10.0  # of the stroke's corners
CORE = 2.0     # half the fully opaque part of the stroke
SOFT = 3.0     # width of the fall-off on each side


def distance_to_stroke(x, y):
    """Distance from the pixel's centre to the middle line of the rounded square."""
    half = SIZE / 2.0 - INSET - RADIUS
    px = abs(x + 0.5 - SIZE / 2.0) - half
    py = abs(y + 0.5 - SIZE / 2.0) - half
    outside = math.hypot(max(px, 0.0), max(py, 0.0))
    inside = min(max(px, py), 0.0)
    return abs(outside + inside - RADIUS)


def frame(x, y):
    d = distance_to_stroke(x, y)
    if d <= CORE:
        alpha = 255
    elif d >= CORE + SOFT:
        alpha = 0
    else:
        t = 1.0 - (d - CORE) / SOFT
        alpha = int(round(255 * t * t))
    return (255, 255, 255, alpha)


png("data/bmp/battle/waku02b.png", SIZE, SIZE, frame)
