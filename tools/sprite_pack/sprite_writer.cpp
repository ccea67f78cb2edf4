// The sprite file layout, written field by field little-endian: the header, the section offset
// table of generation 5, textures, anchors, parts, part transforms, animation records, and then
// the script texts (which must lie within the first 64 KB, their offsets being 16-bit).
#include "sprite_pack/sprite_writer.h"

#include <cstring>

namespace sprite_pack {
namespace {

// Builds the sprite file in one growing byte buffer, front to back, after the description has
// passed the checks for its generation. Generation comes from the magic and decides which sections
// exist and how anchors are stored. Values known only later, the section table and each script's
// position, are first written as zeros and patched once the bytes they point to are placed. A
// breach of a limit throws, so no partial buffer is returned.
class Bytes {
 public:
  void U16(std::uint32_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void F32(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  // Pads with zeros to exactly width bytes, but the resize would also cut a longer text silently,
  // so callers check the length first.
  void Text(const std::string& text, std::size_t width) {
    const std::size_t start = out.size();
    out.insert(out.end(), text.begin(), text.end());
    out.resize(start + width, 0);
  }
  // Overwrites bytes already in the buffer and never grows it, so the space must have been
  // reserved before.
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void PatchU16(std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  std::size_t size() const { return out.size(); }
  std::vector<std::uint8_t> out;

 private:
  void Put(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
};

// The generation is the magic's last digit: "SPX4" gives 4, and "SPX0" gives 0, which rules out
// anchors and transforms.
int Generation(const std::string& magic) {
  static const char* const kMagics[] = {"SPA2", "SPA3", "SPA4", "SPA5", "SPX0", "SPX3", "SPX4", "SPX5"};
  for (const char* known : kMagics)
    if (magic == known) return known[3] - '0';
  throw std::invalid_argument("unknown magic \"" + magic + "\"");
}

void Check(bool holds, const std::string& what) {
  if (!holds) throw std::invalid_argument(what);
}

void WriteAnchors(Bytes& b, const SpriteFile& s, int generation) {
  for (const auto& cell : s.anchors) {
    // Generation 3 has no count per cell: each takes 8 bytes, with unused slots filled by
    // 0x7FFF7FFF. Later generations write a count first.
    if (generation == 3) {
      Check(cell.size() <= 2, "a generation-3 cell holds at most two anchor points");
      for (std::size_t i = 0; i < 2; ++i) b.U32(static_cast<std::uint32_t>(i < cell.size() ? cell[i] : 0x7FFF7FFF));
    } else {
      b.U32(static_cast<std::uint32_t>(cell.size()));
      for (const std::int32_t point : cell) b.U32(static_cast<std::uint32_t>(point));
    }
  }
}

}  // namespace

// Masking keeps a negative x from spilling its sign bits into y: (-1, 2) packs to 0x0002FFFF.
std::int32_t PackPoint(int x, int y) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                   static_cast<std::uint32_t>(x & 0xFFFF));
}

std::vector<std::uint8_t> WriteSpriteFile(const SpriteFile& s) {
  const int generation = Generation(s.magic);
  Check(generation >= 3 || s.anchors.empty(), s.magic + " has no anchor table");
  Check(generation == 5 || s.transforms.empty(), s.magic + " has no part transforms");
  Check(s.textures.size() <= 256, "more than 256 textures");
  for (const std::size_t count : {s.parts.size(), s.anchors.size(), s.animations.size()})
    Check(count <= 0x7FFF, "a count past 32767");
  Bytes b;
  b.Text(s.magic, 4);
  for (const std::size_t count : {s.textures.size(), s.parts.size(), s.anchors.size(), s.animations.size()})
    b.U16(static_cast<std::uint32_t>(count));
  const std::size_t table = b.size();
  // The table starts at byte 12, after the magic and four 16-bit counts, and its 24 bytes put the
  // textures at 36.
  if (generation == 5) b.out.resize(table + 24, 0);
  std::uint32_t sections[5] = {};
  sections[0] = static_cast<std::uint32_t>(b.size());
  for (const Texture& texture : s.textures) {
    // Staying below 252 leaves at least one zero after the name.
    Check(texture.image.size() < 252, "texture name too long: " + texture.image);
    b.Text(texture.image, 252);
    b.U32(static_cast<std::uint32_t>(texture.mode));
  }
  sections[1] = static_cast<std::uint32_t>(b.size());
  WriteAnchors(b, s, generation);
  sections[2] = static_cast<std::uint32_t>(b.size());
  for (const Part& p : s.parts) {
    for (const int v : {int{p.texture}, int{p.cell}, int{p.src_x}, int{p.src_y}, int{p.width}, int{p.height},
                        int{p.offset_x}, int{p.offset_y}})
      b.U16(static_cast<std::uint32_t>(v));
  }
  // Without transforms, sections[3] stays 0 and not even a count is written.
  if (!s.transforms.empty()) {
    sections[3] = static_cast<std::uint32_t>(b.size());
    b.U32(static_cast<std::uint32_t>(s.transforms.size()));
    for (const Transform& t : s.transforms) {
      b.U16(t.cell);
      b.U16(t.index);
      for (const float v : t.rotation) b.F32(v);
      for (const float v : t.scale) b.F32(v);
    }
  }
  sections[4] = static_cast<std::uint32_t>(b.size());
  const std::size_t records = b.size();
  for (const Animation& a : s.animations) {
    Check(a.name.size() <= 32, "animation name too long: " + a.name);
    b.Text(a.name, 32);
    b.U32(0);  // script offset and length, patched below
  }
  for (std::size_t i = 0; i < s.animations.size(); ++i) {
    const std::string& script = s.animations[i].script;
    // The first test also refuses an empty script at 0x10000, whose offset would not fit 16 bits.
    Check(b.size() <= 0xFFFF && b.size() + script.size() <= 0x10000, "scripts past the first 64 KB");
    // A record is 36 bytes, a 32-byte name, then offset and length, so the second record's offset
    // lies 68 bytes past records.
    b.PatchU16(records + i * 36 + 32, static_cast<std::uint32_t>(b.size()));
    b.PatchU16(records + i * 36 + 34, static_cast<std::uint32_t>(script.size()));
    b.out.insert(b.out.end(), script.begin(), script.end());
  }
  if (generation == 5) {
    // The first entry is relative to the table, 36 - 12 = 24; the five after it count from the
    // file's start.
    b.PatchU32(table, sections[0] - static_cast<std::uint32_t>(table));
    for (int i = 0; i < 5; ++i) b.PatchU32(table + 4 + 4 * static_cast<std::size_t>(i), sections[i]);
  }
  return b.out;
}

}  // namespace sprite_pack
