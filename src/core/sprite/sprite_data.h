// The shared, cached content of one sprite file: its textures and sounds, the parts of every
// cell, the anchor points, and the animations compiled into one command buffer. Loaded once per
// name, counted by every holder and found again through the sprite-data cache.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/types.h"

namespace tovrane {

class D3DTexture;
class DSSound;

inline constexpr int kSpriteMaxTextures = 256;
inline constexpr int kSpriteMaxSounds = 64;

// Control words of a compiled animation block.
inline constexpr std::uint16_t kSpriteEnd = 0xFFFF;
inline constexpr std::uint16_t kSpriteFrameTime = 0xFFFE;
inline constexpr std::uint16_t kSpritePattern = 0xFFFD;
inline constexpr std::uint16_t kSpriteMove = 0xFFFC;
inline constexpr std::uint16_t kSpritePatternEnd = 0xFF01;
inline constexpr std::uint16_t kSpriteEventItem = 0xFF03;
inline constexpr std::uint16_t kSpriteSoundItem = 0xFF04;
// Cell numbers lie below this; the words from here up are control words.
inline constexpr std::uint16_t kSpriteFirstControl = 0xFF00;
// A missing point of a generation-3 anchor table.
inline constexpr std::int32_t kSpriteNoPoint = 0x7FFF7FFF;

// One piece of a cell, cut from a texture.
struct SpritePart {
  std::uint16_t cell = 0;
  std::int32_t texture = 0;
  std::int32_t offset_x = 0;
  std::int32_t offset_y = 0;
  RECT source{};  // left, top, right, bottom in image pixels
  float rotation[3] = {0.0f, 0.0f, 0.0f};
  float scale[3] = {1.0f, 1.0f, 1.0f};
};

// One animation: its name and block inside the command buffer, and its counted length.
struct SpriteAnimation {
  const char* name = nullptr;
  const std::uint16_t* block = nullptr;
  std::uint32_t total_ms = 0;
  std::uint32_t frame_count = 0;
};

// The anchor points of one cell: packed points, x in the low and y in the high 16 bits.
struct SpriteAnchorList {
  std::int32_t count = 0;
  const std::int32_t* points = nullptr;
};

struct SpriteData {
  SpriteData();
  ~SpriteData();
  SpriteData(const SpriteData&) = delete;
  SpriteData& operator=(const SpriteData&) = delete;

  // Reads the sprite file at `path` into `data` (fresh, one reference, already in the cache under
  // the empty name), registering it under `name`. False on any failure; the caller then releases
  // the data, which frees what was loaded.
  static bool read_file(const WCHAR* path, SpriteData* data, UINT mip_levels, const WCHAR* name);
  // Drops one reference; at zero frees everything and leaves the cache.
  void release();

  std::int32_t ref_count = 1;
  std::u16string name;
  std::int32_t texture_count = 0;
  std::int32_t part_count = 0;
  std::int32_t anchor_count = 0;
  std::int32_t animation_count = 0;
  std::int32_t sound_count = 0;
  std::uint32_t is_3d = 0;
  std::unique_ptr<SpriteAnchorList[]> anchors;  // null without an anchor table
  D3DTexture* textures[kSpriteMaxTextures] = {};
  std::int32_t texture_modes[kSpriteMaxTextures] = {};
  DSSound* sounds[kSpriteMaxSounds] = {};
  std::unique_ptr<SpritePart[]> parts;
  std::unique_ptr<std::uint16_t[]> commands;
  std::vector<SpriteAnimation> animations;
  std::unordered_map<std::string, std::int32_t> animation_index;
  // The storage of every anchor list's points.
  std::unique_ptr<std::int32_t[]> anchor_points;
};

// The sprite-data cache: upper-cased wide names to loaded data, several per name.
SpriteData* FindCachedSpriteData(const std::u16string& upper_name);
void CacheSpriteData(const std::u16string& upper_name, SpriteData* data);
// Takes the data out of the cache: under its own name when entered there, else by a scan.
void UncacheSpriteData(SpriteData* data);

namespace core::test {
// Entries of the sprite-data cache (the empty name included).
std::size_t SpriteDataCacheSize();
}  // namespace core::test

}  // namespace tovrane
