// The sprite-data cache and the release of loaded sprite data.
#include "core/sprite/sprite_data.h"

#include <map>

#include "device/d3d/texture.h"
#include "device/sound/direct_sound.h"

namespace tovrane {
namespace {

// Keeps loaded sprite data findable by name and frees it when its last reference is dropped. The
// cache holds bare pointers and counts no reference of its own: FindCachedSpriteData returns data
// without raising ref_count, and release takes the data out before deleting it, so no entry
// outlives its data.
std::multimap<std::u16string, SpriteData*>& Cache() {
  static std::multimap<std::u16string, SpriteData*> cache;
  return cache;
}

// Several entries may share a key, so the pointer decides which one goes.
bool EraseUnder(const std::u16string& key, const SpriteData* data) {
  auto& cache = Cache();
  const auto [first, last] = cache.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (it->second == data) {
      cache.erase(it);
      return true;
    }
  return false;
}

}  // namespace

SpriteData::SpriteData() = default;

SpriteData::~SpriteData() {
  for (D3DTexture*& texture : textures)
    if (texture) texture->Release(), texture = nullptr;
  for (DSSound*& sound : sounds)
    if (sound) sound->Release(), sound = nullptr;
}

void SpriteData::release() {
  if (--ref_count > 0) return;
  // Must precede the delete, since uncaching reads data->name.
  UncacheSpriteData(this);
  delete this;
}

SpriteData* FindCachedSpriteData(const std::u16string& upper_name) {
  const auto found = Cache().find(upper_name);
  return found == Cache().end() ? nullptr : found->second;
}

void CacheSpriteData(const std::u16string& upper_name, SpriteData* data) {
  // Dropping the old entry first lets data move to a new key without being listed twice.
  UncacheSpriteData(data);
  Cache().emplace(upper_name, data);
}

void UncacheSpriteData(SpriteData* data) {
  if (EraseUnder(to_upper_wstring(data->name.c_str()), data)) return;
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();) it = it->second == data ? cache.erase(it) : std::next(it);
}

namespace core::test {
std::size_t SpriteDataCacheSize() { return Cache().size(); }
}  // namespace core::test

}  // namespace tovrane
