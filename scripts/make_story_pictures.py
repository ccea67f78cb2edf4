#!/usr/bin/env python3
"""Writes the project's own pictures of the first story scene: a 1280 x 720 background of drawn
shapes (data/bmp/visual/harbour.png) and the message window's backdrop "MsgBack.png"
(data/sprite/MsgBack.png), a translucent band with a tab for the speaker's name. Run from the
repository root; the outputs are kept in the repository."""
import math

from picture_drawing import png


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


SKY_TOP = (40, 72, 140)
SKY_LOW = (236, 176, 120)
SEA = (32, 64, 104)
HILL = (48, 84, 64)
SUN = (252, 232, 176)
QUAY = (96, 80, 72)


def harbour(x, y):
    """Evening sky, a sun, two hill lines, the sea and a quay in steps of flat colour."""
    horizon = 430
    if (x - 900) ** 2 + (y - 360) ** 2 < 70 ** 2 and y < horizon:
        return SUN + (255,)
    far = 360 + int(40 * math.sin(x / 140.0))
    near = 400 + int(25 * math.sin(x / 90.0 + 1.0))
    if y < horizon:
        if y >= near:
            return mix(HILL, (0, 0, 0), 0.3) + (255,)
        if y >= far:
            return HILL + (255,)
        return mix(SKY_TOP, SKY_LOW, (y // 24) * 24 / horizon) + (255,)
    if y >= 600 and x < 520 + (y - 600):
        return QUAY + (255,)
    band = (y - horizon) // 18
    return mix(SEA, SKY_LOW, 0.18 if band % 3 == 0 else 0.0) + (255,)


BAND = (16, 24, 48)
TAB_LEFT, TAB_RIGHT, TAB_HEIGHT = 40, 240, 44
BACK_HEIGHT = 220


def backdrop(x, y):
    """A band over the bottom of the screen that fades in over its first rows, with a tab at the
    top left where the speaker's name sits."""
    top = TAB_HEIGHT - 4
    in_tab = TAB_LEFT <= x < TAB_RIGHT and y < TAB_HEIGHT
    if in_tab:
        edge = min(x - TAB_LEFT, TAB_RIGHT - 1 - x, y)
        alpha = 224 if edge >= 2 else 255
        colour = (200, 176, 112) if edge < 2 else mix(BAND, (64, 56, 40), 0.5)
        return colour + (alpha,)
    if y < top:
        return (0, 0, 0, 0)
    rise = min(1.0, (y - top) / 24.0)
    return BAND + (int(232 * rise),)


png("data/bmp/visual/harbour.png", 1280, 720, harbour)
png("data/sprite/MsgBack.png", 1280, BACK_HEIGHT, backdrop)
