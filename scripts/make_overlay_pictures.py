#!/usr/bin/env python3
"""Writes the project's own pictures of the overlays that follow a battle figure (file kind 17,
"battle\\<name>"): two condition icons (a green leaf disc and a blue drop disc, 128 x 128, drawn
at about a fifth of that), the two frames of the cartoon anger mark (96 x 96) and the footer's
gauge parts (64 x 8): the dark back and the gauge of each family (8: green, 9-11: teal, 12: red,
13: gold, others: grey) with the second set's backs and orange gauges. Run from the repository
root; the output is kept in the repository, and data/battle/btImage.json names the pictures."""
import math

from picture_drawing import CLEAR, png

FOLDER = "data/bmp/battle/"


def disc(colour, size=128):
    r = size / 2.0

    def pixel(x, y):
        d = math.hypot(x + 0.5 - r, y + 0.5 - r)
        if d >= r:
            return CLEAR
        if d > r - size / 12.0:
            return (255, 255, 255, 255)
        if d > r - size / 12.0 - 2:
            return (16, 24, 40, 255)
        shade = 1.0 - 0.35 * (d / r)
        return tuple(int(c * shade) for c in colour) + (255,)

    return pixel


def anger(turn, size=96):
    """Four curved strokes in a cross, the mark's red veins; the second frame turned a little."""
    r = size / 2.0

    def pixel(x, y):
        dx, dy = x + 0.5 - r, y + 0.5 - r
        angle = math.atan2(dy, dx) + turn
        d = math.hypot(dx, dy)
        if d > r - 2 or d < r * 0.22:
            return CLEAR
        # Each quarter holds one bent stroke, thicker toward the middle.
        phase = (angle % (math.pi / 2)) - math.pi / 4
        bend = 0.25 * math.sin(d / r * math.pi)
        width = 0.22 * (1.0 - d / r) + 0.06
        if abs(phase - bend) < width:
            return (16, 24, 40, 255) if abs(phase - bend) > width - 0.05 else (220, 40, 40, 255)
        return CLEAR

    return pixel


def bar(fill, edge=(0, 0, 0, 255), width=64, height=8):
    def pixel(x, y):
        if x == 0 or y == 0 or x == width - 1 or y == height - 1:
            return edge
        light = 1.15 if y < height / 2 else 0.85
        return tuple(min(255, int(c * light)) for c in fill[:3]) + (fill[3],)

    return pixel


png(FOLDER + "condition_3.png", 128, 128, disc((60, 190, 80)))
png(FOLDER + "condition_5.png", 128, 128, disc((60, 110, 230)))
png(FOLDER + "anger_a.png", 96, 96, anger(0.0))
png(FOLDER + "anger_b.png", 96, 96, anger(0.3))
png(FOLDER + "footer_back.png", 64, 8, bar((40, 40, 48, 230)))
png(FOLDER + "footer_back_alt.png", 64, 8, bar((64, 32, 16, 230)))
GAUGES = {"8": (70, 210, 100, 255), "9": (60, 190, 190, 255), "12": (220, 60, 60, 255),
          "13": (230, 190, 60, 255), "other": (170, 170, 170, 255)}
for name, colour in GAUGES.items():
    png(FOLDER + "footer_gauge_" + name + ".png", 64, 8, bar(colour))
png(FOLDER + "footer_gauge_alt.png", 64, 8, bar((255, 149, 43, 255)))
