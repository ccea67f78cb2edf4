#!/usr/bin/env python3
"""Writes the project's own pictures of the camp's facilities into data/bmp/camp/ ("camp\\<name>",
file kind 17): the quay's barn ("camp\\barn", the background the barn's camp shows over the whole
screen, 640 x 360): a plank wall and its posts, a beam across the top, straw on the floor, a
lantern's warm light on the left and the night through an open hatch on the right.
Run from the repository root; the outputs are kept in the repository."""
import math

from picture_drawing import png

FOLDER = "data/bmp/camp/"
WIDTH, HEIGHT = 640, 360
FLOOR_TOP = 268
BEAM = (40, 64)
POSTS = (96, 320, 544)
HATCH = (430, 92, 520, 196)  # left, top, right, bottom
LANTERN = (150, 150)


def mix(a, b, t):
    """The RGB colour t of the way from a to b."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def plank(x, y):
    """The wall: vertical planks of 32 pixels with dark seams and a faint grain."""
    seam = x % 32 in (0, 31)
    shade = 0.82 + 0.08 * math.sin(x * 0.37 + (x // 32) * 1.7) + 0.04 * math.sin(y * 0.11 + x * 0.05)
    base = (112, 78, 50)
    colour = tuple(int(c * shade) for c in base)
    return mix(colour, (48, 32, 22), 0.7) if seam else colour


def barn_pixel(x, y):
    if HATCH[0] <= x < HATCH[2] and HATCH[1] <= y < HATCH[3]:
        # The night through the hatch: a deep blue with a few stars.
        t = (y - HATCH[1]) / (HATCH[3] - HATCH[1])
        sky = mix((14, 22, 52), (34, 46, 84), t)
        star = (x * 7 + y * 13) % 263 == 0
        return (230, 230, 210, 255) if star else sky + (255,)
    if y >= FLOOR_TOP:
        # Straw over the boards.
        t = (y - FLOOR_TOP) / (HEIGHT - FLOOR_TOP)
        straw = 0.5 + 0.5 * math.sin(x * 0.9 + y * 2.3) * math.sin(x * 0.21 - y * 0.7)
        colour = mix((150, 118, 60), (196, 162, 88), straw * (1.0 - 0.5 * t))
    elif BEAM[0] <= y < BEAM[1]:
        colour = (78, 52, 32) if (y - BEAM[0]) % 24 else (52, 34, 22)
    elif any(abs(x - post) < 14 for post in POSTS):
        edge = min(abs(x - post) for post in POSTS)
        colour = (70, 46, 28) if edge < 12 else (36, 24, 16)
    else:
        colour = plank(x, y)
    # The lantern's glow warms what is near it.
    d = math.hypot(x - LANTERN[0], (y - LANTERN[1]) * 1.2)
    glow = max(0.0, 1.0 - d / 260.0) ** 2
    colour = mix(colour, (255, 196, 120), 0.45 * glow)
    if d < 9:
        colour = (255, 236, 180)
    # A little darker towards the corners.
    vignette = 1.0 - 0.35 * (((x - WIDTH / 2) / (WIDTH / 2)) ** 2 + ((y - HEIGHT / 2) / (HEIGHT / 2)) ** 2) / 2
    return tuple(max(0, min(255, int(c * vignette))) for c in colour[:3]) + (255,)


if __name__ == "__main__":
    png(FOLDER + "barn.png", WIDTH, HEIGHT, barn_pixel)
