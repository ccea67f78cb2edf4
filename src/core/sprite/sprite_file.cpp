// SpriteData::read_file: the sprite file's header, textures, anchors, parts, part transforms and
// animations. Every count, offset and length is checked against the file before it is used; a
// file that breaks a limit is refused whole (the caller releases what was loaded).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/sprite/sprite_data.h"
#include "core/sprite/sprite_script.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/sound/direct_sound.h"
#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/files/stored_fields.h"

namespace tovrane {
namespace {

// Loads a sprite file into memory whole, picks the layout from its four-character magic and fills
// a SpriteData section by section: textures, anchors, parts, transforms, animations. The textures,
// anchors and parts readers take an offset and hand back where their section ends, which is where
// the next one starts when the file has no offset table. SpriteFile::Span stands between the
// stored offsets and the bytes, so a reader asks it for a range before touching it. Transforms
// need the parts already in place. A refusal at a later section leaves the earlier ones filled in.
constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kOffsetTableBytes = 24;
constexpr std::size_t kTextureBytes = 256;
// The name field stops four bytes short of the record's end; those last four bytes hold the
// texture's mode.
constexpr std::size_t kTextureNameBytes = 252;
constexpr std::size_t kPartBytes = 16;
constexpr std::size_t kTransformBytes = 28;
constexpr std::size_t kAnimationBytes = 36;
constexpr std::size_t kAnimationNameBytes = 32;
// Shared by the command blocks of all the file's animations together: 32768 words.
constexpr std::size_t kCommandBufferWords = 65536 / 2;
// A block stores its own length in bytes in one 16-bit word, so it may hold at most 32767 words
// (65534 bytes).
constexpr std::size_t kBlockWordLimit = 65535 / 2;
constexpr int kSoundKind = 8;

// Which optional sections a generation has and how they are found. Without an offset table the
// sections lie back to back after the header.
struct Layout {
  bool has_anchors = false;
  bool counted_anchors = false;
  bool has_offset_table = false;
};

// Reads four bytes unchecked, so the caller must have made sure of the header's size first. An
// unknown magic leaves both outputs untouched.
bool ReadMagic(const BYTE* file, Layout& layout, std::uint32_t& is_3d) {
  static constexpr struct {
    char magic[5];
    Layout layout;
  } kMagics[] = {
      {"SPA2", {false, false, false}}, {"SPX0", {false, false, false}}, {"SPA3", {true, false, false}},
      {"SPX3", {true, false, false}},  {"SPA4", {true, true, false}},   {"SPX4", {true, true, false}},
      {"SPA5", {true, true, true}},    {"SPX5", {true, true, true}},
  };
  for (const auto& known : kMagics)
    if (std::memcmp(file, known.magic, 4) == 0) {
      layout = known.layout;
      is_3d = file[2] == 'X' ? 1 : 0;
      return true;
    }
  return false;
}

// The file image with bounds-checked views of its sections.
class SpriteFile {
 public:
  // Keeps only a pointer to the image, which must outlive this object and the spans taken from it.
  SpriteFile(const BYTE* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  // The `count` records of `bytes` each at `offset`, or null when they do not lie in the file.
  const BYTE* Span(std::int64_t offset, std::int64_t count, std::size_t bytes) const {
    if (offset < 0 || count < 0) return nullptr;
    // Summed in 64 bits so that a large stored count cannot wrap round to a small end. In a file
    // of 100 bytes, 5 records of 16 at offset 12 end at 92 and are accepted; 6 end at 108 and give
    // null.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(count) * bytes;
    return end <= size_ ? bytes_ + offset : nullptr;
  }
  // Makes no bounds check of its own: call Span for the same four bytes first.
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(stored::GetU32(bytes_ + at)); }
  std::size_t size() const { return size_; }

 private:
  const BYTE* bytes_;
  std::size_t size_;
};

// Lets the unique_ptr in read_file release the loaded image with LocalFree instead of delete, on
// each return path.
struct LocalBlock {
  void operator()(BYTE* block) const { LocalFree(block); }
};

// The image's path: the sprite file's path with its file name replaced.
std::u16string ImagePath(const WCHAR* sprite_path, const BYTE* record) {
  // One byte longer than the field and zeroed, so a name that fills all 252 bytes still ends in a
  // NUL.
  char name[kTextureNameBytes + 1] = {};
  std::memcpy(name, record, kTextureNameBytes);
  const std::u16string folder(sprite_path, static_cast<std::size_t>(PathFindFileNameW(sprite_path) - sprite_path));
  return folder + MultiByteToWideAlloc(20127, name);
}

bool ReadTextures(const WCHAR* path, const SpriteFile& file, std::int64_t offset, SpriteData* data, UINT mip_levels,
                  std::int64_t& end) {
  const BYTE* records = file.Span(offset, data->texture_count, kTextureBytes);
  if (!records) return false;
  end = offset + data->texture_count * static_cast<std::int64_t>(kTextureBytes);
  // The mip level count is a setting outside this reader, so it is saved here and put back after
  // the loop. A failed load ends the loop through `loaded` rather than returning, so that the
  // restore still runs.
  const UINT previous = GetTextureMipLevels();
  SetTextureMipLevels(ShellGlobals().MipMapSetting ? mip_levels : 1);
  bool loaded = true;
  for (int i = 0; i < data->texture_count && loaded; ++i) {
    const BYTE* record = records + i * kTextureBytes;
    data->texture_modes[i] = static_cast<std::int32_t>(stored::GetU32(record + kTextureNameBytes));
    const std::u16string image = ImagePath(path, record);
    loaded = SUCCEEDED(D3D_LoadTexture(image.c_str(), &data->textures[i], 0, 0, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT));
  }
  SetTextureMipLevels(previous);
  return loaded;
}

// Generation 3: two points per cell, the list ending at the first missing point.
bool ReadFixedAnchors(const SpriteFile& file, std::int64_t offset, SpriteData* data, std::int64_t& end) {
  const BYTE* cells = file.Span(offset, data->anchor_count, 8);
  if (!cells) return false;
  end = offset + data->anchor_count * std::int64_t{8};
  data->anchors = std::make_unique<SpriteAnchorList[]>(static_cast<std::size_t>(data->anchor_count));
  data->anchor_points = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(data->anchor_count) * 2);
  for (int i = 0; i < data->anchor_count; ++i) {
    std::int32_t* points = &data->anchor_points[static_cast<std::size_t>(i) * 2];
    points[0] = static_cast<std::int32_t>(stored::GetU32(cells + i * 8));
    points[1] = static_cast<std::int32_t>(stored::GetU32(cells + i * 8 + 4));
    // A missing first point makes the list empty even when the second is present. The pointer is
    // set even for an empty list, so go by the count.
    data->anchors[i] = {points[0] == kSpriteNoPoint ? 0 : points[1] == kSpriteNoPoint ? 1 : 2, points};
  }
  return true;
}

// Generations 4 and 5: a counted list per cell; the counts are summed first, then copied.
bool ReadCountedAnchors(const SpriteFile& file, std::int64_t offset, SpriteData* data, std::int64_t& end) {
  std::int64_t at = offset;
  std::int64_t total = 0;
  // This pass checks the lists and finds the total to allocate. Counts of 2, 0 and 1 take 12, 4
  // and 8 bytes, 24 in all, and need room for 3 points.
  for (int i = 0; i < data->anchor_count; ++i) {
    if (!file.Span(at, 1, 4)) return false;
    const std::int32_t count = file.I32(static_cast<std::size_t>(at));
    if (count < 0 || !file.Span(at + 4, count, 4)) return false;
    total += count;
    at += 4 + std::int64_t{count} * 4;
  }
  end = at;
  data->anchors = std::make_unique<SpriteAnchorList[]>(static_cast<std::size_t>(data->anchor_count));
  data->anchor_points = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(total));
  std::int32_t* points = data->anchor_points.get();
  at = offset;
  for (int i = 0; i < data->anchor_count; ++i) {
    const std::int32_t count = file.I32(static_cast<std::size_t>(at));
    // Not tested for null, because the first pass already accepted this same range.
    const BYTE* source = file.Span(at + 4, count, 4);
    for (std::int32_t k = 0; k < count; ++k) points[k] = static_cast<std::int32_t>(stored::GetU32(source + k * 4));
    data->anchors[i] = {count, count ? points : nullptr};
    points += count;
    at += 4 + std::int64_t{count} * 4;
  }
  return true;
}

bool ReadParts(const SpriteFile& file, std::int64_t offset, SpriteData* data, std::int64_t& end) {
  const BYTE* records = file.Span(offset, data->part_count, kPartBytes);
  if (!records) return false;
  end = offset + data->part_count * static_cast<std::int64_t>(kPartBytes);
  data->parts = std::make_unique<SpritePart[]>(static_cast<std::size_t>(data->part_count));
  for (int i = 0; i < data->part_count; ++i) {
    const BYTE* r = records + i * kPartBytes;
    auto i16 = [r](int at) { return static_cast<std::int16_t>(stored::GetU16(r + at)); };
    SpritePart& part = data->parts[i];
    part.texture = stored::GetU16(r);
    // Drawing indexes the texture arrays with this number unchecked, so a bad one has to be
    // refused here.
    if (part.texture >= data->texture_count) return false;
    part.cell = stored::GetU16(r + 2);
    // The record stores width and height, the rectangle right and bottom: left 10 with width 32
    // gives right 42. The sums are made as int, so they do not wrap at 16 bits.
    part.source = {i16(4), i16(6), i16(4) + i16(8), i16(6) + i16(10)};
    part.offset_x = i16(12);
    part.offset_y = i16(14);
  }
  return true;
}

// Copies the bits instead of casting the pointer, which keeps clear of alignment and aliasing
// trouble.
float F32(const BYTE* p) {
  const std::uint32_t bits = stored::GetU32(p);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A transform applies to the part `index` records after its cell's first part, when that part
// still belongs to the cell.
bool ReadTransforms(const SpriteFile& file, std::int64_t offset, SpriteData* data) {
  if (!file.Span(offset, 1, 4)) return false;
  const std::int32_t count = file.I32(static_cast<std::size_t>(offset));
  const BYTE* records = file.Span(offset + 4, count, kTransformBytes);
  if (!records) return false;
  // One entry for each value a 16-bit cell number can take, so lookups need no range check; -1
  // marks a cell without parts.
  std::vector<std::int32_t> first(65536, -1);
  // Walks backwards so that the lowest index is written last and stays.
  for (int i = data->part_count - 1; i >= 0; --i) first[data->parts[i].cell] = i;
  for (std::int32_t t = 0; t < count; ++t) {
    const BYTE* r = records + static_cast<std::size_t>(t) * kTransformBytes;
    const std::uint16_t cell = stored::GetU16(r);
    if (first[cell] < 0) continue;
    const std::int64_t target = std::int64_t{first[cell]} + stored::GetU16(r + 2);
    // A transform without a target is passed over and does not refuse the file. If a cell owns
    // parts 3 to 5, index 2 reaches part 5, while index 3 reaches part 6 of another cell and is
    // skipped.
    if (target >= data->part_count || data->parts[target].cell != cell) continue;
    SpritePart& part = data->parts[target];
    for (int k = 0; k < 3; ++k) {
      part.rotation[k] = F32(r + 4 + 4 * k);
      part.scale[k] = F32(r + 16 + 4 * k);
    }
  }
  return true;
}

// A pattern's sound: loaded with volume control while there is a sound device and a free slot.
int LoadSpriteSound(SpriteData* data, const std::string& name) {
  // A sound that cannot be had yields -1 rather than an error, so the sprite still loads on a
  // machine without sound.
  if (!DirectSound::Get() || data->sound_count >= kSpriteMaxSounds) return -1;
  WCHAR wide[514];
  const WCHAR* const path =
      CreateFileName(ResourceFileNames, kSoundKind, MultiByteToWideFixed(CP_THREAD_ACP, wide, name.c_str()));
  DSSound* sound = nullptr;
  if (!path || !*path || FAILED(DirectSound::Get()->CreateWaveBuffer(path, &sound, DSBCAPS_CTRLVOLUME, 0, 1.0f)) ||
      !sound)
    return -1;
  data->sounds[data->sound_count] = sound;
  return data->sound_count++;
}

// Packs the animations into one word array. Each block is its byte length, the NUL-ended name
// padded to a whole word, the compiled commands and an end word.
bool ReadAnimations(const SpriteFile& file, std::int64_t offset, SpriteData* data) {
  const BYTE* records = file.Span(offset, data->animation_count, kAnimationBytes);
  if (!records) return false;
  data->animations.assign(static_cast<std::size_t>(data->animation_count), SpriteAnimation{});
  std::vector<std::uint16_t> words;
  words.reserve(kCommandBufferWords);
  // Block starts are kept as indices, because the final array that the animations point into is
  // allocated only after the last script is compiled.
  std::vector<std::size_t> starts;
  const SpriteSoundLoader load_sound = [data](const std::string& name) { return LoadSpriteSound(data, name); };
  for (int i = 0; i < data->animation_count; ++i) {
    const BYTE* r = records + i * kAnimationBytes;
    const std::size_t name_length = strnlen(reinterpret_cast<const char*>(r), kAnimationNameBytes);
    const std::string name(reinterpret_cast<const char*>(r), name_length);
    const BYTE* script = file.Span(stored::GetU16(r + 32), stored::GetU16(r + 34), 1);
    const std::size_t start = words.size();
    // Names of 4 and of 5 characters both take 3 words: 4 + NUL + pad, or 5 + NUL.
    const std::size_t name_words = (name_length + 1 + 1) / 2;  // the NUL, then the pad to even
    // Holds back one word so that the end word pushed after compiling still fits. For the first
    // block this gives 32766.
    const std::size_t limit = std::min(kCommandBufferWords, start + kBlockWordLimit) - 1;  // the end word
    if (!script || start + 1 + name_words > limit) return false;
    words.resize(start + 1 + name_words, 0);
    std::memcpy(&words[start + 1], name.data(), name_length);
    std::string upper = name;
    // Changes ASCII letters only, so the index keys do not depend on the locale.
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    data->animation_index.emplace(upper, i);  // the first of two colliding names stays
    const std::string_view text(reinterpret_cast<const char*>(script), stored::GetU16(r + 34));
    if (!CompileSpriteScript(text, data->is_3d != 0, words, limit, data->animations[i], load_sound)) return false;
    words.push_back(kSpriteEnd);
    // Filled in last, since the length is known only now; it counts itself and the end word, so 9
    // words give 18.
    words[start] = static_cast<std::uint16_t>((words.size() - start) * 2);
    starts.push_back(start);
  }
  data->commands = std::make_unique<std::uint16_t[]>(std::max<std::size_t>(words.size(), 1));
  std::copy(words.begin(), words.end(), data->commands.get());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    data->animations[i].block = data->commands.get() + starts[i];
    data->animations[i].name = reinterpret_cast<const char*>(data->commands.get() + starts[i] + 1);
  }
  return true;
}

}  // namespace

bool SpriteData::read_file(const WCHAR* path, SpriteData* data, const UINT mip_levels, const WCHAR* name) {
  DWORD size = 0;
  const std::unique_ptr<BYTE, LocalBlock> image(LoadDataFile(path, &size, 0));
  if (!image || size < kHeaderBytes) return false;
  const SpriteFile file(image.get(), size);
  Layout layout;
  if (!ReadMagic(image.get(), layout, data->is_3d)) return false;
  // Counts are signed 16-bit values, so a stored 0xFFFF reads as -1 and is refused below.
  auto count = [&image](int at) { return std::int32_t{static_cast<std::int16_t>(stored::GetU16(image.get() + at))}; };
  data->texture_count = count(4);
  data->part_count = count(6);
  data->anchor_count = count(8);
  data->animation_count = count(10);
  data->name = name ? name : u"";
  // An unreadable file or unknown magic returns before this call; refusals from here on come after
  // it.
  CacheSpriteData(to_upper_wstring(data->name.c_str()), data);
  // Only the texture count has an upper limit here. The other counts are held down by the file's
  // size when their sections are read.
  if (data->texture_count < 0 || data->texture_count > kSpriteMaxTextures || data->part_count < 0 ||
      data->anchor_count < 0 || data->animation_count < 0)
    return false;

  std::int64_t sections[5] = {};  // textures, anchors, parts, transforms, animations
  if (layout.has_offset_table) {
    if (!file.Span(kHeaderBytes, 1, kOffsetTableBytes)) return false;
    // The table's first four bytes are passed over, so the five offsets are read from bytes 16,
    // 20, 24, 28 and 32.
    for (int i = 0; i < 5; ++i) sections[i] = file.I32(kHeaderBytes + 4 + 4 * i);
  } else {
    sections[0] = kHeaderBytes;
  }
  // Carries the running position for files without a table: with 3 textures it becomes 12 + 3 *
  // 256 = 780, where the anchors start, or the parts if the layout has no anchors.
  std::int64_t end = 0;
  if (!ReadTextures(path, file, sections[0], data, mip_levels, end)) return false;
  if (layout.has_anchors) {
    const std::int64_t at = layout.has_offset_table ? sections[1] : end;
    if (!(layout.counted_anchors ? ReadCountedAnchors(file, at, data, end) : ReadFixedAnchors(file, at, data, end)))
      return false;
  }
  if (!ReadParts(file, layout.has_offset_table ? sections[2] : end, data, end)) return false;
  // An offset of 0 means the file has no transforms. This must follow ReadParts, whose records it
  // changes.
  if (layout.has_offset_table && sections[3] != 0 && !ReadTransforms(file, sections[3], data)) return false;
  return ReadAnimations(file, layout.has_offset_table ? sections[4] : end, data);
}

}  // namespace tovrane
