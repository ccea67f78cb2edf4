#!/usr/bin/env python3
"""Writes the project's own dungeon stage "grotto" into data/mesh/map/grotto/: text .x models with
their material texts and textures, and the stage's environment settings. Run from the repository
root; the outputs are kept in the repository.

  grotto_05a, grotto_05b      floor slabs of 5 x 5 (one cell), top at y = 0.05, material "Floor"
                              over two flagstone textures
  grotto_14a, grotto_14b      rock blocks about 4.6 x 4.6 wide and 5 to 6 high, material "Rock"
  grotto_water01a             a 30 x 30 water plane at y = -0.3, material "Water": alpha blended,
                              scrolling, animated over grotto_water00.png .. grotto_water03.png
  grotto_env.txt              camera, perspective, light, ambient, fog and background colour

Faces are wound clockwise seen from outside (the front side); every face has its own vertices,
so each carries its flat normal and its own texture coordinates."""
import math
import os

from picture_drawing import png

FOLDER = os.path.join("data", "mesh", "map", "grotto")
TEXTURE_SIZE = 64


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


class Mesh:
    """Faces of four corners, each with its own vertices and texture coordinates."""

    def __init__(self):
        self.positions, self.coords, self.faces, self.normals = [], [], [], []

    def quad(self, corners, coords):
        """Corners clockwise seen from the front."""
        first = len(self.positions)
        self.positions.extend(corners)
        self.coords.extend(coords)
        self.faces.append([first + i for i in range(4)])
        self.normals.append(unit(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]))))


def number(value):
    text = "%.4f" % value
    return "0.0000" if text == "-0.0000" else text


def x_file(comment, mesh, material_name, colour, texture):
    """A .x text of one frame holding the mesh with one named material."""
    return x_file_of_meshes(comment, [("Stage", mesh, material_name, colour, texture)])


def x_file_of_meshes(comment, meshes):
    """A .x text of one frame holding meshes, each (name, mesh, material name, colour, texture)
    with its one material."""
    lines = ["xof 0303txt 0032"]
    lines += ["// " + line for line in comment]
    lines += ["", "Frame Root {", "  FrameTransformMatrix {",
              "    1.0, 0.0, 0.0, 0.0,", "    0.0, 1.0, 0.0, 0.0,",
              "    0.0, 0.0, 1.0, 0.0,", "    0.0, 0.0, 0.0, 1.0;;", "  }"]
    for name, mesh, material_name, colour, texture in meshes:
        lines += [""] + mesh_lines(name, mesh, material_name, colour, texture)
    lines += ["}", ""]
    return "\n".join(lines)


def mesh_lines(name, mesh, material_name, colour, texture):
    lines = ["  Mesh %s {" % name]
    count = len(mesh.positions)
    lines.append("    %d;" % count)
    for i, p in enumerate(mesh.positions):
        lines.append("    %s; %s; %s;%s" % (number(p[0]), number(p[1]), number(p[2]), ";" if i == count - 1 else ","))
    lines.append("    %d;" % len(mesh.faces))
    for i, face in enumerate(mesh.faces):
        lines.append("    4; %s;%s" % (", ".join(str(v) for v in face), ";" if i == len(mesh.faces) - 1 else ","))
    lines += ["", "    MeshMaterialList {", "      1;", "      %d;" % len(mesh.faces),
              "      " + ", ".join("0" for _ in mesh.faces) + ";;",
              "      Material %s {" % material_name,
              "        %s; %s; %s; %s;;" % tuple(number(c) for c in colour),
              "        0.0;", "        0.0; 0.0; 0.0;;", "        0.0; 0.0; 0.0;;",
              "        TextureFilename { \"%s\"; }" % texture, "      }", "    }", "",
              "    MeshNormals {", "      %d;" % len(mesh.faces)]
    for i, n in enumerate(mesh.normals):
        lines.append("      %s; %s; %s;%s" % (number(n[0]), number(n[1]), number(n[2]),
                                             ";" if i == len(mesh.normals) - 1 else ","))
    lines.append("      %d;" % len(mesh.faces))
    for i, face in enumerate(mesh.faces):
        lines.append("      4; %s;%s" % (", ".join(str(i) for _ in face), ";" if i == len(mesh.faces) - 1 else ","))
    lines += ["    }", "", "    MeshTextureCoords {", "      %d;" % count]
    for i, c in enumerate(mesh.coords):
        lines.append("      %s; %s;%s" % (number(c[0]), number(c[1]), ";" if i == count - 1 else ","))
    lines += ["    }", "  }"]
    return lines


def ring_quads(mesh, low, high, v_low, v_high):
    """The side faces between two rings of four corners (counter-clockwise seen from above)."""
    for side in range(4):
        a, b = side, (side + 1) % 4
        corners = [low[a], high[a], high[b], low[b]]
        mesh.quad(corners, [(side, v_low), (side, v_high), (side + 1, v_high), (side + 1, v_low)])


def square(half, y, wobble=(0, 0, 0, 0)):
    """Four corners at height y, counter-clockwise seen from above: (-,-), (+,-), (+,+), (-,+)."""
    signs = [(-1, -1), (1, -1), (1, 1), (-1, 1)]
    return [(sx * (half + wobble[i]), y, sz * (half + wobble[i])) for i, (sx, sz) in enumerate(signs)]


def top_quad(mesh, ring, scale):
    """The cap over a ring, facing up, its texture laid over x and z."""
    corners = [ring[0], ring[3], ring[2], ring[1]]
    mesh.quad(corners, [(c[0] / scale + 0.5, c[2] / scale + 0.5) for c in corners])


def floor_slab():
    mesh = Mesh()
    top, bottom = square(2.5, 0.05), square(2.5, -0.45)
    ring_quads(mesh, bottom, top, 1.0, 0.9)
    top_quad(mesh, top, 5.0)
    return mesh


def rock_block(height, wobble):
    mesh = Mesh()
    base = square(2.3, -0.05)
    middle = square(2.2, height * 0.55, wobble)
    crown = square(1.8, height, tuple(-w for w in wobble))
    ring_quads(mesh, base, middle, 2.0, 1.0)
    ring_quads(mesh, middle, crown, 1.0, 0.0)
    top_quad(mesh, crown, 4.6)
    return mesh


def water_plane():
    mesh = Mesh()
    plane = square(15.0, -0.3)
    corners = [plane[0], plane[3], plane[2], plane[1]]
    mesh.quad(corners, [(c[0] / 5.0, c[2] / 5.0) for c in corners])
    return mesh


def flagstones(seed):
    """Grey-brown flags in offset rows with dark joints, shaded a little per stone."""
    def pixel(x, y):
        row = y // 16
        shift = 16 * ((row + seed) % 2)
        column = ((x + shift) % 64) // 32
        joint = y % 16 in (0, 15) or (x + shift) % 32 in (0, 31)
        if joint:
            return (46, 40, 36, 255)
        tone = ((row * 7 + column * 13 + seed * 5) % 5) * 6
        grain = ((x * 3 + y * 5 + seed) % 7) - 3
        return (112 + tone + grain, 100 + tone + grain, 86 + tone + grain, 255)
    return pixel


def rock(x, y):
    """Dark stone with diagonal strata."""
    band = ((x + 2 * y) // 9) % 4
    speck = ((x * 7 + y * 11) % 13) == 0
    level = 70 + band * 8 + (18 if speck else 0)
    return (level, level - 6, level - 14, 255)


def water(phase):
    """Blue-green water with bright ripple lines, moved on by a quarter period per frame."""
    def pixel(x, y):
        wave = math.sin((x + y * 0.5) * 2 * math.pi / 32 + phase * math.pi / 2)
        crest = wave > 0.85
        return (40 + (60 if crest else 0), 96 + (60 if crest else int(wave * 10)), 128 + (50 if crest else 0), 255)
    return pixel


def write(name, text):
    with open(os.path.join(FOLDER, name), "w", newline="\r\n") as out:
        out.write(text)


def main():
    os.makedirs(FOLDER, exist_ok=True)
    stone = (1.0, 1.0, 1.0, 1.0)
    for letter, seed in (("a", 0), ("b", 1)):
        texture = "grotto_floor%s.png" % letter
        png(os.path.join(FOLDER, texture), TEXTURE_SIZE, TEXTURE_SIZE, flagstones(seed))
        write("grotto_05%s.x" % letter, x_file(["Grotto floor slab %s: one 5 x 5 cell, top at y = 0.05." % letter],
                                              floor_slab(), "Floor", stone, texture))
        write("grotto_05%s.txt" % letter, "// Grotto floor slab: flagstones drawn opaque.\n@material Floor\n@blend copy\n")
    png(os.path.join(FOLDER, "grotto_rock.png"), TEXTURE_SIZE, TEXTURE_SIZE, rock)
    for letter, height, wobble in (("a", 5.2, (0.1, -0.15, 0.05, 0.2)), ("b", 5.8, (-0.2, 0.1, 0.15, -0.05))):
        write("grotto_14%s.x" % letter, x_file(["Grotto rock block %s: about 4.6 x 4.6 wide, %.1f high." % (letter, height)],
                                              rock_block(height, wobble), "Rock", stone, "grotto_rock.png"))
        write("grotto_14%s.txt" % letter, "// Grotto rock: opaque stone.\n@material Rock\n@blend copy\n")
    for frame in range(4):
        png(os.path.join(FOLDER, "grotto_water%02d.png" % frame), TEXTURE_SIZE, TEXTURE_SIZE, water(frame))
    write("grotto_water01a.x", x_file(["Grotto water: a 30 x 30 plane at y = -0.3 under the floor."],
                                      water_plane(), "Water", (1.0, 1.0, 1.0, 0.7), "grotto_water00.png"))
    write("grotto_water01a.txt", "\n".join([
        "// Grotto water: alpha blended, waves, the texture scrolling and cycling through four frames.",
        "@material Water", "@blend alpha", "@water", "@scroll 1 0.02 0.01", "@anime 4 2.0", ""]))
    write("grotto_env.txt", "\n".join([
        "// The grotto's environment: an orbit camera over the floor, a warm light from above,",
        "// dim blue ambient light and a blue-black fog into the background colour.",
        "@camera 0 0 0 45 40 120", "@perspective 30 1 2000", "@light 255 240 216 60 -55",
        "@ambient 72 80 96", "@fog 150 600 16 20 32", "@bg_color 16 20 32", ""]))


if __name__ == "__main__":
    main()
