"""What the picture-writing scripts beside this file share: the PNG writer (8-bit RGBA, each pixel
asked of a function), the colours of the game's frames and panels, block letters and digits, and
their lettering with outline and shadow, and the rewrite of an image table's rows."""
import json
import math
import os
import struct
import zlib

CLEAR = (0, 0, 0, 0)
OUTLINE = (16, 24, 40, 255)
GOLD = (208, 176, 96, 255)


def png(path, width, height, pixel):
    """Writes a width x height RGBA picture whose pixel (x, y) is pixel(x, y), making its folder."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                  chunk(b"IEND", b""))


# Block letters on a 5 x 7 grid, one string per row, '#' for a filled cell.
LETTERS = {
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".####", "#....", "#....", "#....", "#....", "#....", ".####"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


def text_cells(text):
    """The filled cells of a text in block letters, one cell column of space between letters:
    (set of (column, row), width in cells)."""
    cells = set()
    column = 0
    for letter in text:
        for row, line in enumerate(LETTERS[letter]):
            for x, mark in enumerate(line):
                if mark == "#":
                    cells.add((column + x, row))
        column += 6
    return cells, column - 1


def mix(a, b, t):
    """The RGBA colour t of the way from a to b."""
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def over(top, below):
    """top drawn over below, both straight RGBA."""
    ta, ba = top[3] / 255.0, below[3] / 255.0
    a = ta + ba * (1.0 - ta)
    if a <= 0.0:
        return CLEAR
    rgb = [(top[i] * ta + below[i] * ba * (1.0 - ta)) / a for i in range(3)]
    return (int(round(rgb[0])), int(round(rgb[1])), int(round(rgb[2])), int(round(a * 255)))


def lettering(text, cell, top_colour, bottom_colour, margin=4):
    """A picture function for text in block letters of cell x cell pixel squares with slightly
    rounded cells, a vertical colour gradient, a dark outline and a soft shadow to the lower right;
    and its size."""
    cells, columns = text_cells(text)
    width, height = columns * cell + 2 * margin, 7 * cell + 2 * margin

    def inside(px, py):
        """Coverage of a point by the letters (cells with their corners rounded a little)."""
        cx, cy = int((px - margin) // cell), int((py - margin) // cell)
        if (cx, cy) not in cells:
            return False
        fx, fy = (px - margin) - cx * cell, (py - margin) - cy * cell
        r = cell * 0.3
        for dx, dy, nx, ny in ((-1, -1, r, r), (1, -1, cell - r, r), (-1, 1, r, cell - r), (1, 1, cell - r, cell - r)):
            corner_x = fx < r if dx < 0 else fx > cell - r
            corner_y = fy < r if dy < 0 else fy > cell - r
            if corner_x and corner_y and (cx + dx, cy) not in cells and (cx, cy + dy) not in cells:
                return math.hypot(fx - nx, fy - ny) <= r
        return True

    def sampled(px, py):
        """Coverage of a pixel, 4 x 4 samples."""
        hits = 0
        for i in range(4):
            for j in range(4):
                if inside(px + (i + 0.5) / 4, py + (j + 0.5) / 4):
                    hits += 1
        return hits / 16.0

    def near(px, py, reach):
        best = 0.0
        for dx in (-reach, 0, reach):
            for dy in (-reach, 0, reach):
                best = max(best, sampled(px + dx, py + dy))
        return best

    def pixel(x, y):
        body = sampled(x, y)
        t = (y - margin) / max(1.0, 7 * cell - 1)
        fill = mix(top_colour, bottom_colour, min(max(t, 0.0), 1.0))
        shadow = near(x - 3, y - 3, 1) * 0.45
        outline = near(x, y, 2)
        colour = (0, 0, 16, int(255 * shadow))
        colour = over((16, 24, 48, int(255 * outline)), colour)
        return over((fill[0], fill[1], fill[2], int(255 * body)), colour)

    return pixel, width, height


def replace_image_rows(table_path, rows):
    """Puts `rows` into the readable image table at `table_path` in place of the rows of their ids,
    keeping the others, sorted by id."""
    with open(table_path) as source:
        table = json.load(source)
    mine = {row["id"] for row in rows}
    kept = [row for row in table["rows"] if row["id"] not in mine]
    table["rows"] = sorted(kept + rows, key=lambda row: row["id"])
    with open(table_path, "w") as out:
        json.dump(table, out, indent=1)
        out.write("\n")
