#!/usr/bin/env python3
"""Writes the project's own test field into data/mesh/: a small open ground on which puppets are
looked at. Run from the repository root; the outputs are kept in the repository.

  testfield.x           a textured ground of 120 x 120 at y = 0 in tiles of 10 x 10, two stone pillars (2 x 2, 9 high)
                        at x = -12 and 12, z = 18, and a low brick wall (30 long, 1.5 high) at
                        z = 30; materials "Ground", "Pillar", "Wall"
  testfield.txt         the materials drawn opaque
  testfield_env.txt     an orbit camera over the middle, a directional light from the upper left,
                        ambient light and a linear fog into the sky-blue background
  testfield_*.png       the textures: grass tiles, stone blocks, bricks
  testfieldwayB.x       the walkable area: the ground with the pillars and the wall cut out, as
                        rectangles between the lines where the ground's edges and the obstacles lie"""
import os

from make_stage_models import Mesh, number, ring_quads, square, top_quad, x_file_of_meshes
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


# Where the walkable area's cells are cut: the ground's tiles and the edges of the obstacles. The
# wall's hole is half a unit wider than the wall on its long sides.
WAY_XS = [-60, -50, -40, -30, -20, -15, -13, -11, -10, 0, 10, 11, 13, 15, 20, 30, 40, 50, 60]
WAY_ZS = [-60, -50, -40, -30, -20, -10, 0, 10, 17, 19, 20, 29, 31, 40, 50, 60]


def is_obstacle(x0, z0, x1, z1):
    """Whether the cell lies in a pillar or the wall."""
    pillar = z0 >= 17 and z1 <= 19 and ((x0 >= 11 and x1 <= 13) or (x0 >= -13 and x1 <= -11))
    wall = z0 >= 29 and z1 <= 31 and x0 >= -15 and x1 <= 15
    return pillar or wall


def way_file():
    """The walkable area as one mesh of shared vertices, faces clockwise seen from above, one
    material (a collision mesh needs one; nothing draws it)."""
    points, index, faces = [], {}, []

    def point(x, z):
        if (x, z) not in index:
            index[(x, z)] = len(points)
            points.append((x, z))
        return index[(x, z)]

    for i in range(len(WAY_XS) - 1):
        for j in range(len(WAY_ZS) - 1):
            x0, x1, z0, z1 = WAY_XS[i], WAY_XS[i + 1], WAY_ZS[j], WAY_ZS[j + 1]
            if is_obstacle(x0, z0, x1, z1):
                continue
            a, b, c, d = point(x0, z0), point(x0, z1), point(x1, z1), point(x1, z0)
            faces += [(a, b, c), (a, c, d)]
    lines = ["xof 0303txt 0032",
             "// The test field's walkable area: its ground without the two pillars and the wall.",
             "", "Mesh Way {", "  %d;" % len(points)]
    lines += ["  %s; 0.0000; %s;%s" % (number(x), number(z), ";" if n + 1 == len(points) else ",")
              for n, (x, z) in enumerate(points)]
    lines += ["  %d;" % len(faces)]
    lines += ["  3; %d, %d, %d;%s" % (a, b, c, ";" if n + 1 == len(faces) else ",") for n, (a, b, c) in enumerate(faces)]
    lines += ["  MeshMaterialList {", "    1;", "    %d;" % len(faces),
              "    " + ", ".join("0" for _ in faces) + ";;",
              "    Material Way {", "      1.0; 1.0; 1.0; 1.0;;", "      0.0;", "      0.0; 0.0; 0.0;;",
              "      0.0; 0.0; 0.0;;", "    }", "  }", "}", ""]
    return "\n".join(lines)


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
    write("testfieldwayB.x", way_file())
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
