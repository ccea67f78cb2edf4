#!/usr/bin/env python3
"""Writes the project's own frame pictures (data/bmp/frame0.png to frame5.png) and the standard
metrics record (data/mainFrame.dat). Run from the repository root; the outputs are kept in the
repository, so this only needs running again when the pictures change."""
import math
import struct

from picture_drawing import CLEAR, GOLD, OUTLINE, png

FILL = (24, 40, 96, 208)


def layer(depth):
    """The border's colour at a depth in pixels from the frame's outside; inside the border the
    fill (which reaches under the border's inner half) shows."""
    if depth < 0 or depth >= 4:
        return CLEAR
    if depth < 2:
        return OUTLINE
    return GOLD


def fill(x, y):
    return (40, 60, 120, 208) if (x + y) % 16 == 0 else FILL


def vertical_edges(x, y):
    return layer(x if x < 8 else 15 - x)


def horizontal_edges(x, y):
    return layer(y if y < 8 else 15 - y)


def corners(x, y):
    dx = (8 - (x + 0.5)) if x < 8 else (x + 0.5 - 8)
    dy = (8 - (y + 0.5)) if y < 8 else (y + 0.5 - 8)
    return layer(8 - math.hypot(dx, dy))


def bar_part(x, y):
    """The upper half of a 24 x 24 scroll bar picture: the thumb's caps on the left (its rounded
    top end in rows 0-5, its bottom end in rows 6-11), the thumb's body on the right."""
    if x < 12:
        return GOLD if math.hypot(x + 0.5 - 6, y + 0.5 - 6) <= 5.5 else CLEAR
    return (232, 208, 128, 255) if x in (17, 18) else GOLD


def arrow(x, y, width, height, direction):
    """A filled triangle pointing in a direction inside a width x height box."""
    u, v = (x + 0.5) / width, (y + 0.5) / height
    if direction == "up":
        inside = abs(u - 0.5) <= (v - 0.15) * 0.6 and v <= 0.85
    elif direction == "down":
        inside = abs(u - 0.5) <= (0.85 - v) * 0.6 and v >= 0.15
    elif direction == "left":
        inside = abs(v - 0.5) <= (u - 0.15) * 0.6 and u <= 0.85
    else:
        inside = abs(v - 0.5) <= (0.85 - u) * 0.6 and u >= 0.15
    return GOLD if inside else CLEAR


def vertical_bar(x, y):
    """Bar parts above; below, the down button (left half) and the up button (right half)."""
    if y < 12:
        return bar_part(x, y)
    return arrow(x % 12, y - 12, 12, 12, "up" if x >= 12 else "down")


def horizontal_bar(x, y):
    """Bar parts above; the left and right buttons take a half each over the whole height, their
    arrows in the lower half."""
    if y < 12:
        return bar_part(x, y)
    return arrow(x % 12, y - 12, 12, 12, "right" if x >= 12 else "left")


png("data/bmp/frame0.png", 32, 32, fill)
png("data/bmp/frame1.png", 16, 16, vertical_edges)
png("data/bmp/frame2.png", 16, 16, horizontal_edges)
png("data/bmp/frame3.png", 16, 16, corners)
png("data/bmp/frame4.png", 24, 24, vertical_bar)
png("data/bmp/frame5.png", 24, 24, horizontal_bar)

# Corner 8 x 8, insets 3 (the fill reaches 4 pixels out on the left and top and 5 on the right and
# bottom, always under the border); the scroll bars over the right and bottom borders, outside the
# items area, starting 3 pixels in; the scroll buttons centred in the border.
metrics = [8, 8, 3, 3, 3, 3, 0, 3, 0, 0, 0, -3, -3, 0, -3, 0]
with open("data/mainFrame.dat", "wb") as out:
    out.write(struct.pack("<16i", *metrics))
