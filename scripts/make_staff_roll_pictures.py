#!/usr/bin/env python3
"""Writes the project's own picture of the staff roll: the evening harbour of the first story scene
at a quarter of its size, 320 x 180 (data/bmp/staff/harbour_small.png), each pixel the mean of the
4 x 4 block of the full picture it stands for. Run from the repository root; the output is kept in
the repository."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from make_story_pictures import harbour  # noqa: E402
from picture_drawing import png  # noqa: E402

STEP = 4


def harbour_small(x, y):
    total = [0, 0, 0, 0]
    for dy in range(STEP):
        for dx in range(STEP):
            pixel = harbour(x * STEP + dx, y * STEP + dy)
            for i in range(4):
                total[i] += pixel[i]
    return tuple((value + STEP * STEP // 2) // (STEP * STEP) for value in total)


if __name__ == "__main__":
    png("data/bmp/staff/harbour_small.png", 1280 // STEP, 720 // STEP, harbour_small)
