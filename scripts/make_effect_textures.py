#!/usr/bin/env python3
"""Writes the project's own effect textures into data/bmp/effect/ ("bmp\\effect\\<name>.png",
file kind 19): the soft white dot "ball_02" of glows, snow and thunder-ball sparks, the firefly
"firefly" (a small bright dot in a warm halo), and the lightning strips "thunder_00" (white),
"thunder_04" (blue-white) and "thunder_10" (violet), the soft grey puff "smoke_00", the
pop-up digit sheet "bt_number" (320 x 192: ten 32-pixel cells across; four rows 40 pixels high
and a fifth 32 high, in white, green, blue, yellow and orange, outlined in dark), and the
outlined block-letter labels "bt_miss" (MISS) and "B_lvup" (LEVEL UP), both twice as wide as
high, and the stat-up columns' tube "effect09" (soft upright streaks, repeating seamlessly across
u, a little brighter toward the ground). A lightning texture holds four bolt strips
side by side across u, each a quarter of the width (a bolt spans u 0 to 0.25 by default): a
bright core that wanders a little along v, fading to clear towards both u edges of its quarter.
Along v every strip repeats seamlessly, since a bolt's v runs far past 1 and jumps at random.
Run from the repository root; the outputs are kept in the repository."""
import math

from picture_drawing import CLEAR, OUTLINE, png, text_cells

DOT_SIZE = 64
STRIP_WIDTH, STRIP_HEIGHT = 64, 128
STRIPS = 4


def clamp_byte(value):
    return max(0, min(255, int(round(value))))


def ball(x, y):
    """White, with an alpha that falls smoothly from the centre to nothing at the rim."""
    r = math.hypot(x + 0.5 - DOT_SIZE / 2, y + 0.5 - DOT_SIZE / 2) / (DOT_SIZE / 2)
    alpha = max(0.0, 1.0 - r) ** 2
    return (255, 255, 255, clamp_byte(255 * alpha))


def firefly(x, y):
    """A small white-yellow core inside a wide orange halo."""
    r = math.hypot(x + 0.5 - DOT_SIZE / 2, y + 0.5 - DOT_SIZE / 2) / (DOT_SIZE / 2)
    core = math.exp(-(r / 0.16) ** 2)
    halo = max(0.0, 1.0 - r) ** 1.5 * 0.55
    alpha = min(1.0, core + halo)
    if alpha <= 0.0:
        return (0, 0, 0, 0)
    warm = (255, 176, 72)
    hot = (255, 252, 220)
    mix = core / alpha
    colour = tuple(clamp_byte(warm[i] + (hot[i] - warm[i]) * mix) for i in range(3))
    return colour + (clamp_byte(255 * alpha),)


def zigzag(t):
    """A triangle wave of period 1 between -1 and 1."""
    f = t - math.floor(t)
    return 4 * f - 1 if f < 0.5 else 3 - 4 * f


def strip(core_colour, edge_colour):
    """A lightning texture's pixel function: STRIPS strips across u, each with its own wander."""
    quarter = STRIP_WIDTH / STRIPS

    def pixel(x, y):
        index = int(x // quarter)
        v = (y + 0.5) / STRIP_HEIGHT
        # The core's offset from the middle of its quarter: zigzags of whole periods along v, so
        # the strip is jagged like a bolt and meets itself at v = 0 and 1.
        phase = index * 0.27
        wander = 0.14 * zigzag(v * 3 + phase) + 0.07 * zigzag(v * 7 + 2 * phase)
        centre = (index + 0.5 + wander) * quarter
        d = abs(x + 0.5 - centre) / (quarter / 2)
        # A bright thin core and a softer glow, both gone at the quarter's edges.
        flicker = 0.85 + 0.15 * math.sin(2 * math.pi * (v * 3 + phase))
        core = math.exp(-(d / 0.18) ** 2)
        glow = max(0.0, 1.0 - d) ** 2 * 0.6 * flicker
        alpha = min(1.0, core + glow)
        edge_fade = max(0.0, min(1.0, (quarter / 2 - abs(x + 0.5 - (index + 0.5) * quarter)) / 1.5))
        alpha *= edge_fade
        if alpha <= 0.0:
            return (0, 0, 0, 0)
        mix = core / max(core + glow, 1e-6)
        colour = tuple(clamp_byte(edge_colour[i] + (core_colour[i] - edge_colour[i]) * mix) for i in range(3))
        return colour + (clamp_byte(255 * alpha),)

    return pixel


def text_picture(lines, width, height, scale, colour):
    """Lines of block letters centred in a width x height picture, each glyph cell `scale` pixels
    square, in `colour` with a dark outline `scale` // 2 + 1 pixels wide."""
    ink = set()
    line_height = 8 * scale
    top = (height - line_height * len(lines) + scale) // 2
    for row, line in enumerate(lines):
        cells, columns = text_cells(line)
        left = (width - columns * scale) // 2
        for cx, cy in cells:
            for dy in range(scale):
                for dx in range(scale):
                    ink.add((left + cx * scale + dx, top + row * line_height + cy * scale + dy))
    reach = scale // 2 + 1
    outline = {(x + dx, y + dy) for x, y in ink for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)}

    def pixel(x, y):
        if (x, y) in ink:
            return colour + (255,)
        if (x, y) in outline:
            return OUTLINE
        return CLEAR

    return pixel


def smoke(x, y):
    """A soft grey puff: a round body with a lumpy rim, densest in the middle."""
    cx, cy = x + 0.5 - DOT_SIZE / 2, y + 0.5 - DOT_SIZE / 2
    angle = math.atan2(cy, cx)
    rim = 1.0 + 0.08 * math.sin(5 * angle) + 0.05 * math.sin(9 * angle + 1.0)
    r = math.hypot(cx, cy) / (DOT_SIZE / 2 * 0.95 * rim)
    alpha = max(0.0, 1.0 - r) ** 1.6
    shade = clamp_byte(200 + 40 * (1.0 - r))
    return (shade, shade, shade, clamp_byte(230 * alpha))


TUBE_SIZE = 64
# The tube's streaks: centre across u, half width, strength.
TUBE_STREAKS = [(0.10, 0.05, 1.0), (0.34, 0.03, 0.7), (0.57, 0.06, 0.9), (0.81, 0.025, 0.6)]


def tube(x, y):
    """White upright streaks over a faint veil; u wraps, so the three repeats around a tube meet."""
    u = (x + 0.5) / TUBE_SIZE
    v = (y + 0.5) / TUBE_SIZE
    alpha = 0.2
    for centre, width, strength in TUBE_STREAKS:
        d = abs(u - centre)
        d = min(d, 1.0 - d)
        alpha += strength * math.exp(-((d / width) ** 2))
    alpha = min(1.0, alpha) * (0.6 + 0.4 * v)
    return (255, 255, 255, clamp_byte(255 * alpha))


NUMBER_ROW_COLOURS = [(255, 255, 255), (90, 235, 90), (110, 160, 255), (255, 230, 70), (255, 150, 40)]


def digit_sheet(x, y):
    """The five rows of digits 0 to 9 in 32-pixel cells; rows 40 pixels high, the fifth 32."""
    row = min(4, y // 40)
    cell_top = 40 * row
    cell_height = 40 if row < 4 else 32
    digit = str(x // 32)
    return DIGIT_CELLS[row][digit](x % 32, y - cell_top) if y - cell_top < cell_height else (0, 0, 0, 0)


DIGIT_CELLS = [
    {d: text_picture([d], 32, 40 if row < 4 else 32, 4 if row < 4 else 3, NUMBER_ROW_COLOURS[row]) for d in "0123456789"}
    for row in range(5)
]

png("data/bmp/effect/ball_02.png", DOT_SIZE, DOT_SIZE, ball)
png("data/bmp/effect/firefly.png", DOT_SIZE, DOT_SIZE, firefly)
png("data/bmp/effect/thunder_00.png", STRIP_WIDTH, STRIP_HEIGHT, strip((255, 255, 255), (220, 220, 235)))
png("data/bmp/effect/thunder_04.png", STRIP_WIDTH, STRIP_HEIGHT, strip((235, 245, 255), (120, 160, 255)))
png("data/bmp/effect/thunder_10.png", STRIP_WIDTH, STRIP_HEIGHT, strip((250, 230, 255), (170, 90, 255)))
png("data/bmp/effect/smoke_00.png", DOT_SIZE, DOT_SIZE, smoke)
png("data/bmp/effect/effect09.png", TUBE_SIZE, TUBE_SIZE, tube)
png("data/bmp/effect/bt_number.png", 320, 192, digit_sheet)
png("data/bmp/effect/bt_miss.png", 128, 64, text_picture(["MISS"], 128, 64, 5, (255, 255, 255)))
png("data/bmp/effect/B_lvup.png", 256, 128, text_picture(["LEVEL", "UP"], 256, 128, 7, (255, 220, 80)))
