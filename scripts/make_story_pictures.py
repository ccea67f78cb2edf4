#!/usr/bin/env python3
"""Writes the project's own pictures of the story scenes: three 1280 x 720 backgrounds of drawn
shapes, the harbour in the evening and at night (data/bmp/visual/harbour.png, harbour_night.png)
and the quay at night with two empty lantern posts (data/bmp/visual/quay.png) with the lamp heads
on its posts at four strengths, patches of the quay's strip around them (quay_lamp0.png ..
quay_lamp3.png, drawn onto the quay at LAMP_STRIP's corner),
the message window's backdrop "MsgBack.png" (data/sprite/MsgBack.png), a translucent band with
a tab for the speaker's name, and Mirelle's standing picture and face (data/bmp/stand/s_mirelle.png,
data/bmp/face/mirelle.png), flat shapes on transparency. Run from the repository root; the outputs are kept in the repository.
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


STONE = (70, 66, 72)
STONE_DARK = (44, 42, 50)
POST = (30, 28, 34)
# The lantern posts: each pole, the x its arm reaches (where the quay scene hangs a lantern) and the
# arm's height.
POSTS = [(330, 400), (950, 880)]
ARM_Y = 282


def quay(x, y):
    """The quay at night seen from the water's edge: a starry sky with a low moon, dark water with
    the moon's streak, the stone quay in courses of blocks, and two posts with bare hooks."""
    horizon = 330
    edge = 470
    for pole, reach in POSTS:
        if abs(x - pole) <= 5 and ARM_Y - 10 <= y < 600:
            return POST + (255,)
        if min(pole, reach) <= x <= max(pole, reach) and ARM_Y - 3 <= y <= ARM_Y + 3:
            return POST + (255,)
        if abs(x - reach) <= 1 and ARM_Y <= y <= ARM_Y + 10:
            return POST + (255,)
        if abs(x - pole) <= 12 and 590 <= y < 606:
            return POST + (255,)
    if y < horizon:
        if (x - 1040) ** 2 + (y - 120) ** 2 < 38 ** 2:
            return MOON + (255,)
        if ((x * 73856093) ^ (y * 19349663)) % 1009 == 0:
            return (220, 224, 240, 255)
        return mix(NIGHT_TOP, NIGHT_LOW, (y // 20) * 20 / horizon) + (255,)
    if y < edge:
        if abs(x - 1040) < 10 + (y - horizon) * 0.25 and (y - horizon) % 12 < 4:
            return mix(NIGHT_SEA, MOON, 0.45 * (1.0 - (y - horizon) / (edge - horizon))) + (255,)
        band = (y - horizon) // 16
        return mix(NIGHT_SEA, NIGHT_LOW, 0.3 if band % 3 == 0 else 0.0) + (255,)
    if y < edge + 8:
        return mix(STONE, (0, 0, 0), 0.2) + (255,)
    course = (y - edge - 8) // 40
    offset = 60 if course % 2 else 0
    joint = (x + offset) % 120 < 3 or (y - edge - 8) % 40 < 3
    shade = 0.25 + 0.45 * (y - edge) / (720 - edge)
    return mix(STONE_DARK if joint else STONE, (0, 0, 0), shade) + (255,)


# The lamp heads on the posts' tops: a strip of the quay holding both, its corner on the quay, and
# the head's housing (half width, top, bottom).
LAMP_STRIP = (290, 220, 700, 82)
HEAD_HALF, HEAD_TOP, HEAD_BOTTOM = 8, 250, 272
GLASS = (120, 96, 64)


def quay_lamp(strength):
    """The quay's strip around both post tops with a lamp head on each; `strength` 0 to 3 lights
    the glass and widens the glow around it."""
    left, top = LAMP_STRIP[0], LAMP_STRIP[1]
    glow = 10 + 9 * strength
    light = mix(GLASS, LAMP, strength / 3.0)

    def pixel(x, y):
        qx, qy = x + left, y + top
        base = quay(qx, qy)
        for pole, _ in POSTS:
            dx, dy = qx - pole, qy - (HEAD_TOP + HEAD_BOTTOM) // 2
            if abs(dx) <= HEAD_HALF and HEAD_TOP <= qy <= HEAD_BOTTOM:
                edge = abs(dx) == HEAD_HALF or qy in (HEAD_TOP, HEAD_BOTTOM)
                return (POST if edge else light) + (255,)
            if abs(dx) <= HEAD_HALF - 3 and HEAD_TOP - 5 <= qy < HEAD_TOP:
                return POST + (255,)
            distance = math.hypot(dx, dy)
            if strength > 0 and distance < glow:
                return mix(base[:3], LAMP, 0.55 * (1.0 - distance / glow) * strength / 3.0) + (255,)
        return base

    return pixel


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


HAIR = (92, 52, 40)
SKIN = (240, 204, 176)
COAT = (48, 92, 128)
COAT_EDGE = (28, 56, 84)
SCARF = (196, 72, 64)
EYE = (40, 32, 40)
MOUTH = (168, 72, 72)


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def figure(x, y, cx, head_y, head_r):
    """A girl in a long coat and a red scarf: the head of radius `head_r` centred at (cx, head_y),
    the rest scaled from it. None where the picture is transparent."""
    u = head_r / 60.0
    if in_ellipse(x, y, cx - 21 * u, head_y - 4 * u, 7 * u, 9 * u) or in_ellipse(x, y, cx + 21 * u, head_y - 4 * u, 7 * u, 9 * u):
        return EYE
    if abs(x - cx) <= 12 * u and abs(y - (head_y + 30 * u)) <= 3 * u:
        return MOUTH
    if in_ellipse(x, y, cx, head_y, head_r * 0.86, head_r) and y > head_y - head_r * 0.35:
        return SKIN
    if in_ellipse(x, y, cx, head_y - 8 * u, head_r * 1.08, head_r * 1.05):
        return HAIR
    if head_y - 10 * u <= y <= head_y + 150 * u and abs(x - cx) <= head_r * 1.02 and x - cx < -head_r * 0.7:
        return HAIR
    if head_y - 10 * u <= y <= head_y + 150 * u and abs(x - cx) <= head_r * 1.02 and x - cx > head_r * 0.7:
        return HAIR
    neck = head_y + head_r * 0.95
    if neck <= y <= neck + 26 * u and abs(x - cx) <= 64 * u:
        return SCARF
    if y > neck + 26 * u:
        spread = 70 * u + (y - neck) * 0.18
        if abs(x - cx) <= spread:
            return COAT_EDGE if abs(x - cx) > spread - 5 * u or abs(x - cx) < 2 * u else COAT
    return None


STAND_SIZE = (400, 720)
FACE_SIZE = (200, 220)


def stand_mirelle(x, y):
    colour = figure(x, y, STAND_SIZE[0] // 2, 130, 70)
    return (0, 0, 0, 0) if colour is None else colour + (255,)


def face_mirelle(x, y):
    """Her portrait for the message window: the head and shoulders on a soft frame."""
    colour = figure(x, y, FACE_SIZE[0] // 2, 100, 66)
    if colour is not None:
        return colour + (255,)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    png("data/bmp/visual/harbour.png", 1280, 720, harbour)
    png("data/bmp/visual/harbour_night.png", 1280, 720, harbour_night)
    png("data/bmp/visual/quay.png", 1280, 720, quay)
    for strength in range(4):
        png("data/bmp/visual/quay_lamp%d.png" % strength, LAMP_STRIP[2], LAMP_STRIP[3], quay_lamp(strength))
    png("data/sprite/MsgBack.png", 1280, BACK_HEIGHT, backdrop)
    png("data/bmp/stand/s_mirelle.png", STAND_SIZE[0], STAND_SIZE[1], stand_mirelle)
    png("data/bmp/face/mirelle.png", FACE_SIZE[0], FACE_SIZE[1], face_mirelle)
