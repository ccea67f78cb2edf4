#!/usr/bin/env python3
"""Writes the project's own test field into data/mesh/: a small open ground on which puppets are
looked at. Run from the repository root; the outputs are kept in the repository.

  testfield.x           a textured ground of 120 x 120 at y = 0 in tiles of 10 x 10, two stone pillars (2 x 2, 9 high)
                        at x = -12 and 12, z = 18, and a low brick wall (30 long, 1.5 high) at
                        z = 30; materials "Ground", "Pillar", "Wall"
  testfield.txt         the materials drawn opaque
  testfield_env.txt     an orbit camera over the middle, a directional light from the upper left,
                        ambient light and a linear fog into the sky-blue background
  testfield_*.png       the textures: grass tiles, stone blocks, bricks"""
import os

from make_stage_models import Mesh, ring_quads, square, top_quad, x_file_of_meshes
from picture_drawing import png

FOLDER = os.path.join("data", "mesh")
TEXTURE_SIZE = 64


def ground():
    """A 120 x 120 ground facing up in tiles of 10 x 10, each taking the whole texture (fog and
    light are worked out per vertex, so the ground needs vertices across its extent)."""
    mesh = Mesh()
    for row in range(12):
        for column in range(12):
            x0, z0 = -60.0 + 10.0 * column, -60.0 + 10.0 * row
            corners = [(x0, 0.0, z0), (x0, 0.0, z0 + 10.0), (x0 + 10.0, 0.0, z0 + 10.0), (x0 + 10.0, 0.0, z0)]
            mesh.quad(corners, [(0.0, 1.0), (0.0, 0.0), (1.0, 0.0), (1.0, 1.0)])
    return mesh


def block(mesh, x, z, half_x, half_z, height, texture_scale):
    """A box standing on the ground, centred on (x, z), its sides' texture repeated by scale."""
    def ring(y):
        return [(x + sx * half_x, y, z + sz * half_z) for sx, sz in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    low, high = ring(0.0), ring(height)
    first = len(mesh.positions)
    ring_quads(mesh, low, high, height / texture_scale, 0.0)
    # Stretch each side's u by its length so the texture keeps its proportions.
    for side in range(4):
        length = 2.0 * (half_x if side % 2 == 0 else half_z)
        for i in range(4):
            u, v = mesh.coords[first + 4 * side + i]
            mesh.coords[first + 4 * side + i] = ((u - side) * length / texture_scale, v)
    top_quad(mesh, high, texture_scale)


def pillars():
    mesh = Mesh()
    for x in (-12.0, 12.0):
        block(mesh, x, 18.0, 1.0, 1.0, 9.0, 3.0)
    return mesh


def wall():
    mesh = Mesh()
    block(mesh, 0.0, 30.0, 15.0, 0.5, 1.5, 3.0)
    return mesh


def grass(x, y):
    """Green tiles with a lighter border and a scatter of darker blades."""
    border = x % 64 in (0, 63) or y % 64 in (0, 63)
    blade = (x * 7 + y * 13) % 17 == 0
    if border:
        return (118, 160, 84, 255)
    level = ((x // 8 + y // 8) % 2) * 6
    return (86 + level - (20 if blade else 0), 132 + level - (24 if blade else 0), 64 + level, 255)


def stone(x, y):
    """Grey blocks of 32 x 16 with dark joints."""
    row = y // 16
    shift = 16 * (row % 2)
    if y % 16 in (0, 15) or (x + shift) % 32 in (0, 31):
        return (70, 70, 76, 255)
    tone = ((row * 5 + (x + shift) // 32 * 3) % 4) * 8
    return (150 + tone, 150 + tone, 158 + tone, 255)


def bricks(x, y):
    """Red bricks of 16 x 8 with light mortar."""
    row = y // 8
    shift = 8 * (row % 2)
    if y % 8 == 7 or (x + shift) % 16 == 15:
        return (200, 190, 170, 255)
    tone = ((row * 3 + (x + shift) // 16) % 3) * 10
    return (160 + tone, 70 + tone // 2, 52, 255)


def write(name, text):
    with open(os.path.join(FOLDER, name), "w", newline="\r\n") as out:
        out.write(text)


def main():
    os.makedirs(FOLDER, exist_ok=True)
    png(os.path.join(FOLDER, "testfield_grass.png"), TEXTURE_SIZE, TEXTURE_SIZE, grass)
    png(os.path.join(FOLDER, "testfield_stone.png"), TEXTURE_SIZE, TEXTURE_SIZE, stone)
    png(os.path.join(FOLDER, "testfield_brick.png"), TEXTURE_SIZE, TEXTURE_SIZE, bricks)
    white = (1.0, 1.0, 1.0, 1.0)
    write("testfield.x", x_file_of_meshes(
        ["The test field: a 120 x 120 ground, two stone pillars and a low brick wall behind the middle."],
        [("Ground", ground(), "Ground", white, "testfield_grass.png"),
         ("Pillars", pillars(), "Pillar", white, "testfield_stone.png"),
         ("Wall", wall(), "Wall", white, "testfield_brick.png")]))
    write("testfield.txt", "\n".join([
        "// The test field's materials, all drawn opaque.",
        "@material Ground", "@blend copy", "@material Pillar", "@blend copy", "@material Wall", "@blend copy", ""]))
    write("testfield_env.txt", "\n".join([
        "// The test field's environment: an orbit camera over the middle looking along +z, a white",
        "// directional light from the upper left, grey ambient light and a linear fog far out into",
        "// the sky-blue background.",
        "@camera 0 3 6 0 20 28", "@perspective 40 1 1000", "@light 255 250 240 40 -50",
        "@ambient 96 96 104", "@fog 60 200 150 190 230", "@bg_color 150 190 230", ""]))


if __name__ == "__main__":
    main()
