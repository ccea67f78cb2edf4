#!/usr/bin/env python3
"""Writes the project's own pictures of the first story scene: two 1280 x 720 backgrounds of drawn
shapes, the harbour in the evening and at night (data/bmp/visual/harbour.png, harbour_night.png),
and the message window's backdrop "MsgBack.png" (data/sprite/MsgBack.png), a translucent band with
a tab for the speaker's name. Run from the repository root; the outputs are kept in the repository.
The title's pictures borrow the two backgrounds."""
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


NIGHT_TOP = (6, 10, 28)
NIGHT_LOW = (28, 40, 84)
NIGHT_SEA = (10, 20, 44)
MOON = (236, 236, 216)
LAMP = (255, 204, 112)


def harbour_night(x, y):
    """The same harbour at night: a dark sky with stars and a moon in place of the sun, the hills
    and quay nearly black, lamps along the quay and their streaks on the water."""
    horizon = 430
    if (x - 300) ** 2 + (y - 150) ** 2 < 46 ** 2:
        return MOON + (255,)
    far = 360 + int(40 * math.sin(x / 140.0))
    near = 400 + int(25 * math.sin(x / 90.0 + 1.0))
    lamps = range(60, 520, 92)
    if y < horizon:
        if y >= near:
            return mix(HILL, (0, 0, 0), 0.8) + (255,)
        if y >= far:
            return mix(HILL, (0, 0, 0), 0.65) + (255,)
        if (x * 7919 + y * 104729) % 1499 == 0:
            return (220, 224, 240, 255)
        return mix(NIGHT_TOP, NIGHT_LOW, (y // 24) * 24 / horizon) + (255,)
    if y >= 600 and x < 520 + (y - 600):
        for lamp in lamps:
            if abs(x - lamp) <= 4 and 604 <= y <= 616:
                return LAMP + (255,)
        return mix(QUAY, (0, 0, 0), 0.6) + (255,)
    for lamp in lamps:
        if abs(x - lamp) <= 3 and (y - horizon) % 14 < 6 and y < 600:
            return mix(NIGHT_SEA, LAMP, 0.5 * (y - horizon) / 170.0) + (255,)
    band = (y - horizon) // 18
    return mix(NIGHT_SEA, NIGHT_LOW, 0.35 if band % 3 == 0 else 0.0) + (255,)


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


if __name__ == "__main__":
    png("data/bmp/visual/harbour.png", 1280, 720, harbour)
    png("data/bmp/visual/harbour_night.png", 1280, 720, harbour_night)
    png("data/sprite/MsgBack.png", 1280, BACK_HEIGHT, backdrop)
