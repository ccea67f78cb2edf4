// The sprite file writer shared by the sprite packer and the tests' sprite builder: a described
// sprite (magic, textures, anchors, parts, part transforms, animation scripts) as the bytes of a
// ".spr" file of any of the eight magics.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sprite_pack {

struct Texture {
  std::string image;  // file name beside the sprite file, ASCII, at most 251 characters
  std::int32_t mode = 0;
};

struct Part {
  std::uint16_t texture = 0;
  std::uint16_t cell = 0;
  std::int16_t src_x = 0, src_y = 0, width = 0, height = 0;
  std::int16_t offset_x = 0, offset_y = 0;
};

struct Transform {
  std::uint16_t cell = 0;
  std::uint16_t index = 0;
  std::array<float, 3> rotation{0.0f, 0.0f, 0.0f};
  std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
};

struct Animation {
  std::string name;    // at most 32 bytes
  std::string script;  // the script text as written
};

struct SpriteFile {
  std::string magic = "SPA2";  // "SPA2" to "SPA5", "SPX0", "SPX3" to "SPX5"
  std::vector<Texture> textures;
  // Per cell from cell 0, packed points (PackPoint); generation 3 holds at most two per cell.
  std::vector<std::vector<std::int32_t>> anchors;
  std::vector<Part> parts;
  std::vector<Transform> transforms;  // generation 5 only; none writes no section
  std::vector<Animation> animations;
};

// x in the low, y in the high 16 bits.
std::int32_t PackPoint(int x, int y);

// The file's bytes. Throws std::invalid_argument for what the format cannot hold (an unknown
// magic, a name too long, anchors or transforms the generation lacks, scripts past 64 KB).
std::vector<std::uint8_t> WriteSpriteFile(const SpriteFile& sprite);

}  // namespace sprite_pack
