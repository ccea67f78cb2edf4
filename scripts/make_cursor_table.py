#!/usr/bin/env python3
"""Writes the cursor table ("data\\mainCursor.dat", file kind 4, loaded whole): records of 360 bytes,
each a display name (64 bytes of UTF-16), a picture name (32 bytes of UTF-16; "*" the system's own
arrow), the frame size and, for the sixteen shapes, their hot spots and animations. The game's one
cursor is the system's arrow, which it shows under the name "Arrow".
Run from the repository root; the output is kept in the repository."""
import struct


def utf16_field(text, size):
    data = text.encode("utf-16-le")
    return data + b"\0" * (size - len(data))


def cursor_record(name, picture, width=0, height=0, hot_spots=None, animations=None):
    hot_spots = hot_spots or [(0, 0)] * 16
    animations = animations or [(1, 0)] * 16
    record = utf16_field(name, 64) + utf16_field(picture, 32) + struct.pack("<ii", width, height)
    record += b"".join(struct.pack("<ii", x, y) for x, y in hot_spots)
    record += b"".join(struct.pack("<iI", frames, ms) for frames, ms in animations)
    assert len(record) == 360
    return record


with open("data/mainCursor.dat", "wb") as out:
    out.write(cursor_record("Arrow", "*"))
