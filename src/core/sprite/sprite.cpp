// ISprite's life: construction on the global list, loading through the sprite-data cache,
// copies, animation look-ups and starts, and what owners read of the shown cell.
#include "core/sprite/sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/sprite/sprite_list.h"
#include "device/d3d/texture.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

// Manages what a sprite owns and how it is identified: its place on the global list, its id and
// its counted reference to shared sprite data. Loading takes that reference from the cache or from
// a file, copying adds one, and the destructor gives it back. Animation look-ups go through the
// data's name index and yield "not found" while no data is loaded.
constexpr int kSpriteKind = 5;
constexpr std::size_t kLongestAnimationName = 255;

std::int32_t& LastId() {
  static std::int32_t last = 0;
  return last;
}

}  // namespace

SpriteFields::SpriteFields() : pivot_y(std::bit_cast<float>(std::uint32_t{0x7FC00000})) {}

ISprite::ISprite() {
  // Incremented before use, so the first sprite gets id 1.
  id = ++LastId();
  ListSprite(this);
}

ISprite::~ISprite() {
  if (data) data->release();
  UnlistSprite(this);
}

ISprite* ISprite::create(const WCHAR* name, const UINT mip_levels) {
  auto* sprite = new ISprite();
  if (sprite->load(name, mip_levels)) return sprite;
  delete sprite;
  return nullptr;
}

int ISprite::load(const WCHAR* name, const UINT mip_levels) {
  const std::u16string upper = to_upper_wstring(name ? name : u"");
  SpriteData* loaded = FindCachedSpriteData(upper);
  if (loaded) {
    ++loaded->ref_count;
  } else {
    loaded = new SpriteData();
    CacheSpriteData(u"", loaded);
    // Copied: the reader builds further names (the sounds') while it works.
    const WCHAR* const built = CreateFileName(ResourceFileNames, kSpriteKind, name ? name : u"");
    const std::u16string path = built ? built : u"";
    if (path.empty() || !SpriteData::read_file(path.c_str(), loaded, mip_levels, name)) {
      // The member `data` is still unset here, so the destructor will not release this reference a
      // second time.
      loaded->release();
      return 0;
    }
  }
  scale = {1.0f, 1.0f};
  camera_offset = 1.0f;
  data = loaded;
  sound_count = loaded->sound_count;
  colour = 0xFFFFFFFF;
  filter = 1;
  manual = 0;
  return 1;
}

void ISprite::copy_to(ISprite* target) const {
  // Copies the whole field block, callbacks and their contexts included. The target's old data
  // pointer is overwritten without a release, which is why it must have none. The copied id is
  // then replaced by a new one, and the shared data gains a reference for the second holder.
  static_cast<SpriteFields&>(*target) = *this;
  target->id = ++LastId();
  if (data) ++data->ref_count;
}

int ISprite::find_animation(const char* name, const int length) const {
  if (!name || !data) return -1;
  const std::size_t size = length < 0 ? std::strlen(name) : static_cast<std::size_t>(length);
  if (size > kLongestAnimationName) return -1;
  std::string upper(name, size);
  // Only ASCII letters are raised ('a' 97 becomes 'A' 65), matching the upper-case keys looked up
  // below; other bytes pass unchanged.
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  const auto found = data->animation_index.find(upper);
  return found == data->animation_index.end() ? -1 : found->second;
}

const SpriteAnimation* ISprite::find_animation_record(const char* name, const int length) const {
  const int index = find_animation(name, length);
  return index < 0 ? nullptr : &data->animations[static_cast<std::size_t>(index)];
}

const SpriteAnimation* ISprite::find_animation_record(const std::string& name) const {
  // The cap keeps the size from turning negative in the cast, since a negative length means "read
  // up to the NUL".
  return find_animation_record(name.c_str(), static_cast<int>(std::min<std::size_t>(name.size(), 0x7FFFFFFF)));
}

int ISprite::play(const char* name, const std::uint32_t flags, const double start_time) {
  return set_animation(find_animation_record(name, -1), flags, start_time);
}

void ISprite::get_bounds(RECT* out) const { *out = data ? bounds : RECT{0, 0, -1, -1}; }

bool ISprite::is_transformed() const {
  // A fractional position counts as a transform too: x = 10.5 differs from its truncated 10.0.
  return rotation != 0.0f || scale.x != 1.0f || scale.y != 1.0f || position.x != std::trunc(position.x) ||
         position.y != std::trunc(position.y);
}

const SpriteAnchorList* ISprite::shown_anchors() const {
  // A fresh sprite has cell -1, so the range check also covers one that has not shown a cell yet.
  if (!data || !data->anchors || cell < 0 || cell >= data->anchor_count) return nullptr;
  return &data->anchors[static_cast<std::size_t>(cell)];
}

namespace core::test {
void ResetSpriteIds() { LastId() = 0; }
std::vector<ISprite*> ListedSprites() { return SpriteList(); }
std::size_t ListedSpriteCount() { return SpriteList().size(); }
}  // namespace core::test

}  // namespace tovrane
