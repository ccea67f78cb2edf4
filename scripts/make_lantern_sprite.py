#!/usr/bin/env python3
"""Writes the project's own lantern of the quay scene: its picture (data/sprite/lantern.png: eight
96 x 160 cells of one hanging lantern, from barely lit through a warm glow to a bright flash) and
its description (data/sprite/lantern.json) with the five animations a link plays: NORMAL, HOVER_IN,
HOVER (looped), HOVER_OUT and DECIDE (played once), which tools/sprite_pack packs at build time.
Run from the repository root; the outputs are kept in the repository."""
import json
import math

from picture_drawing import CLEAR, png

WIDTH, HEIGHT = 96, 160
CENTRE_X, GLASS_Y = 48, 92
# The light of each cell: barely lit, three steps up, the glow and its flicker, the flash and its peak.
LEVELS = [0.15, 0.4, 0.65, 0.85, 1.0, 0.9, 1.25, 1.5]
METAL = (44, 40, 48)
METAL_EDGE = (92, 84, 88)
DARK_GLASS = (36, 44, 60)
LIT_GLASS = (255, 206, 120)
FLAME = (255, 244, 200)
HALO = (255, 196, 96)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def over(top, bottom):
    """Straight-alpha `top` over `bottom`."""
    ta, ba = top[3] / 255.0, bottom[3] / 255.0
    alpha = ta + ba * (1.0 - ta)
    if alpha <= 0.0:
        return CLEAR
    colour = tuple(int(round((top[i] * ta + bottom[i] * ba * (1.0 - ta)) / alpha)) for i in range(3))
    return colour + (int(round(alpha * 255)),)


def halo(x, y, level):
    """The glow around the glass: wider and stronger with the light."""
    radius = min(46.0, 32 + 12 * level)
    distance = math.hypot(x - CENTRE_X, (y - GLASS_Y) * 0.9)
    if distance >= radius:
        return CLEAR
    strength = (1.0 - distance / radius) ** 1.5 * min(1.0, 0.8 * level)
    return HALO + (int(255 * strength),)


def lantern(x, y, level):
    """The lantern itself: a ring, a cap, the glass with its bars and flame, and a base."""
    if 4 <= y < 16 and 4 <= math.hypot(x - CENTRE_X, y - 10) < 7:
        return METAL_EDGE + (255,)
    if 16 <= y < 40:
        half = 10 + (y - 16) * 0.75
        if abs(x - CENTRE_X) <= half:
            edge = abs(x - CENTRE_X) > half - 2 or y >= 37
            return (METAL_EDGE if edge else METAL) + (255,)
    if 40 <= y < 132 and 22 <= x < 74:
        if x < 25 or x >= 71 or (46 <= x < 50 and not 80 <= y < 118) or y < 43 or y >= 129:
            return METAL + (255,)
        flame = math.hypot((x - CENTRE_X) / 5.0, (y - 100) / 11.0)
        if level > 0.2 and flame < 1.0:
            return mix(LIT_GLASS, FLAME, min(1.0, level) * (1.0 - flame)) + (255,)
        shade = 1.0 - abs(x - CENTRE_X) / 40.0
        return mix(DARK_GLASS, LIT_GLASS, min(1.0, level) * (0.55 + 0.45 * shade)) + (255,)
    if 132 <= y < 146 and abs(x - CENTRE_X) <= 30 - (y - 132):
        return (METAL_EDGE if y < 134 else METAL) + (255,)
    return None


def pixel(x, y):
    level = LEVELS[x // WIDTH]
    local = x % WIDTH
    body = lantern(local, y, level)
    light = halo(local, y, level)
    if body is None:
        return light
    if level > 1.0 and light[3] > 0:
        # The flash washes over the lantern itself.
        return over((255, 240, 200, int(light[3] * (level - 1.0))), body)
    return body


def description():
    # The lantern hangs from its ring: the position is the middle of the glass.
    parts = [{"texture": 0, "cell": i + 1, "source": [i * WIDTH, 0, WIDTH, HEIGHT],
              "offset": [-CENTRE_X, -GLASS_Y]} for i in range(len(LEVELS))]
    animations = [{"name": "NORMAL", "script": "s200p1"},
                  {"name": "HOVER_IN", "script": "s50p2-4"},
                  {"name": "HOVER", "script": "s160p5,6"},
                  {"name": "HOVER_OUT", "script": "s50p4,3,2,1"},
                  {"name": "DECIDE", "script": "s70p7,8,7,5"}]
    return {"magic": "SPA4", "textures": [{"image": "lantern.png", "mode": 0}], "anchors": [[]], "parts": parts,
            "animations": animations}


png("data/sprite/lantern.png", WIDTH * len(LEVELS), HEIGHT, pixel)
with open("data/sprite/lantern.json", "w") as out:
    out.write("// The quay scene's lantern; scripts/make_lantern_sprite.py wrote it.\n")
    json.dump(description(), out, indent=1)
    out.write("\n")
