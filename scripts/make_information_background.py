#!/usr/bin/env python3
"""Writes the information page's background picture (data/doc/lang_en-US/back.jpg, 1280 x 720):
a dark blue field fading towards the bottom with a gold rule under the heading's place. The
launcher zooms its page so that this picture fits the web control. Run from the repository root
(needs ImageMagick's convert); the output is kept in the repository."""
import os
import subprocess
import tempfile

from picture_drawing import GOLD, png

WIDTH, HEIGHT = 1280, 720


def pixel(x, y):
    if 118 <= y < 122 and 80 <= x < WIDTH - 80:
        return GOLD
    shade = y / HEIGHT
    return (int(24 + 16 * shade), int(40 + 20 * shade), int(96 - 40 * shade), 255)


def main():
    target = os.path.join("data", "doc", "lang_en-US", "back.jpg")
    with tempfile.TemporaryDirectory() as folder:
        picture = os.path.join(folder, "back.png")
        png(picture, WIDTH, HEIGHT, pixel)
        subprocess.run(["convert", picture, "-quality", "85", target], check=True)


if __name__ == "__main__":
    main()
