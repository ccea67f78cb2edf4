"""What the picture-writing scripts beside this file share: the PNG writer (8-bit RGBA, each pixel
asked of a function) and the colours of the game's frames and panels."""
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
