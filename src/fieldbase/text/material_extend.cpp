// The material extension text: sections, their keys and values, the lookup of a section and
// the sibling paths of its map names.
#include "fieldbase/text/material_extend.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "device/d3d/texture.h"
#include "platform/files/paths.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_load.h"

namespace tovrane {
namespace {

// Turns the text's sections into records, finds a record by kind and name, and builds the paths
// that go with a model. load_material_extension runs Load, which cuts the text into tokens and
// calls Parse; Parse opens a record with BeginSection, then ParseSection hands the keys to four
// value readers that write into the last record. A section ends where the next head shows up, and
// that token is pushed back for Parse to read again. A reader that fails has already logged its
// error; its false ends the parse, while the records so far stay. The Key numbers are indexes into
// TextKeywordTable, so both must change together.
constexpr int KeyTexture = 0, KeyMaterial = 1, KeyBlend = 2, KeyLayer = 18, KeyZEnable = 19, KeyZWrite = 23,
              KeyCull = 25, KeyPoket = 30, KeyClip = 31, KeyTrans = 32, KeyWater = 33, KeyReflect = 34,
              KeyReflectCaster = 35, KeyBump = 36, KeyBumpMap = 37, KeyCubeMap = 38, KeyNormalMap = 39,
              KeyMulti = 40, KeyScroll = 41, KeyAnime = 42, KeyCaster = 43, KeyReceiver = 44, KeyZBias = 45,
              KeyTrace = 46, KeyEffectOnly = 47, KeyNormalLight = 48, KeyFogDisable = 49, KeyLightDisable = 50;

// The %s takes the offending token, or "null" when the text ran out. ErrorF converts the pattern
// from UTF-8, so the literal has to be compiled as UTF-8.
constexpr const char* MaterialBadText = "拡張データの記述が間違ってます。%s";
constexpr const char* NoName = "名前の指定がありません。";

// Keys without a message of their own share the general one; for those that take no value, such as
// "@clip", the message is fetched but never shown.
const char* MaterialMessageOf(int keyword) {
  switch (keyword) {
    case KeyBlend: return "ブレンドの指定が間違ってます。%s";
    case KeyLayer: return "レイヤーの指定が間違ってます。%s";
    case KeyZEnable: return "Ｚバッファチェックの指定が間違ってます。%s";
    case KeyZWrite: return "Ｚバッファ書き込みの指定が間違ってます。%s";
    case KeyCull: return "カリングの指定が間違ってます。%s";
    case KeyTrans: return "トランスの指定が間違ってます。%s";
    case KeyWater: return "水面の指定が間違ってます。%s";
    case KeyReflectCaster: return "特殊な映り込み対象物の指定が間違ってます。%s";
    case KeyBump:
    case KeyBumpMap: return "バンプの指定が間違ってます。%s";
    case KeyCubeMap: return "キューブマップの指定が間違ってます。%s";
    case KeyNormalMap: return "法線マップの指定が間違ってます。%s";
    case KeyMulti: return "マルチレイヤ－の指定が間違ってます。%s";
    case KeyScroll: return "スクロールの指定が間違ってます。%s";
    case KeyAnime: return "アニメーションの指定が間違ってます。%s";
    case KeyCaster: return "キャスターの指定が間違ってます。%s";
    case KeyReceiver: return "レシーバーの指定が間違ってます。%s";
    case KeyZBias: return "Ｚバイアスの指定が間違ってます。%s";
    case KeyTrace: return "トレースの指定が間違ってます。%s";
    default: return MaterialBadText;
  }
}

// The words a key accepts: keyword number and the value it stores.
struct Word {
  int keyword;
  std::int32_t value;
};
// For "@blend alpha" FindKeyword gives 5, the index of "alpha" in the table, and the pair {5, 9}
// stores 9. Words missing here are refused even if another key knows them.
constexpr Word BlendWords[] = {{3, 0},  {4, 1},   {5, 9},   {6, 13}, {7, 14}, {8, 7},  {9, 10}, {10, 11},
                               {11, 4}, {12, 3},  {13, 2},  {14, 6}, {15, 5}, {16, 8}, {17, 12}};
constexpr Word ZEnableWords[] = {{20, 1}, {21, 0}, {22, 2}};
// Shares "true" and "false" with "@zenable" but takes "only" (24) where that key takes "usew"
// (22), hence two lists.
constexpr Word ZWriteWords[] = {{20, 1}, {21, 0}, {24, 2}};
// "none" is keyword 3 here as in the blend list, but it stores 1 instead of 0; the same word means
// a different value under each key.
constexpr Word CullWords[] = {{3, 1}, {26, 2}, {27, 3}, {28, 12}, {29, 13}};

void SetFlag(std::uint32_t& flags, std::uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

}  // namespace

// The members start from their defaults, a null cube texture and no frames, so the release steps
// of the assignment find nothing to give back.
SCommonMaterialExtend::SCommonMaterialExtend(const SCommonMaterialExtend& other) { *this = other; }

// Every member is copied by hand, so a new field must be added here too or copies will silently
// keep their old value.
SCommonMaterialExtend& SCommonMaterialExtend::operator=(const SCommonMaterialExtend& other) {
  if (this == &other) return *this;
  // The other side's references are taken before the own ones are released. If both hold the same
  // texture, its count then never drops to zero in between.
  for (D3DTexture* const frame : other.anime_frames) {
    if (frame != nullptr) ++frame->reference_count;
  }
  if (other.cube_texture != nullptr) ++other.cube_texture->reference_count;
  // The own references must be given back before the pointers are overwritten below, or they would
  // leak.
  ReleaseTextureList();
  if (cube_texture != nullptr) cube_texture->Release();
  depth_test = other.depth_test;
  depth_write = other.depth_write;
  cull = other.cull;
  depth_bias = other.depth_bias;
  bump_map_name = other.bump_map_name;
  bump_value = other.bump_value;
  normal_map_name = other.normal_map_name;
  parallax_scale = other.parallax_scale;
  layer2_name = other.layer2_name;
  layer2_factors = other.layer2_factors;
  scroll_mode = other.scroll_mode;
  scroll_values = other.scroll_values;
  trans_mode = other.trans_mode;
  subset_min = other.subset_min;
  subset_max = other.subset_max;
  run_time_words = other.run_time_words;
  trans_value = other.trans_value;
  material_alpha = other.material_alpha;
  min_opacity = other.min_opacity;
  opacity = other.opacity;
  anime_frames = other.anime_frames;
  anime_frame_time = other.anime_frame_time;
  water_wave = other.water_wave;
  underwater_wave = other.underwater_wave;
  cube_map_name = other.cube_map_name;
  cube_texture = other.cube_texture;
  return *this;
}

SCommonMaterialExtend::~SCommonMaterialExtend() {
  if (cube_texture != nullptr) cube_texture->Release();
  cube_texture = nullptr;
  ReleaseTextureList();
}

// Frames may be null, because "@anime" fills the list with null entries first. Emptying the list
// afterwards makes a second call harmless, so the destructor can follow an earlier release.
void SCommonMaterialExtend::ReleaseTextureList() {
  for (D3DTexture* const frame : anime_frames) {
    if (frame != nullptr) frame->Release();
  }
  anime_frames.clear();
  anime_frames.shrink_to_fit();
}

CXFileExtend::CXFileExtend() : CTextLoader("CXFileExtend") {}

CXFileExtend::~CXFileExtend() = default;

// The first token arrives already read; later heads come from NextToken, which returns the one
// ParseSection pushed back. A text with nothing but comments has a null first token and succeeds
// with no records. Records are appended to what the list already holds.
bool CXFileExtend::Parse(char* first) {
  for (const char* token = first; token != nullptr; token = NextToken()) {
    const int keyword = FindKeyword(token);
    // Catches keys or words that stand before the first section head, since there is no record yet
    // to put their values in.
    if (keyword != KeyTexture && keyword != KeyMaterial) {
      ErrorF(MaterialBadText, token);
      return false;
    }
    if (!BeginSection(keyword == KeyTexture ? 1 : 2) || !ParseSection()) return false;
  }
  return true;
}

// Appends the record before reading the name, because ParseSection finds its target through
// records.back().
bool CXFileExtend::BeginSection(std::int32_t kind) {
  SMaterialExtendRecord& record = records.emplace_back();
  record.kind = kind;
  const char* const section_name = NextToken();
  if (section_name == nullptr) {
    ErrorF(NoName, nullptr);
    return false;
  }
  // The token points into the working buffer, which lives only as long as ParseBuffer runs, so the
  // name is copied into the record's own string.
  record.name = section_name;
  return true;
}

// Reaching the end of the text closes the section normally; so does a new head. A section without
// keys is valid and keeps the defaults.
bool CXFileExtend::ParseSection() {
  for (const char* token = NextToken(); token != nullptr; token = NextToken()) {
    const int keyword = FindKeyword(token);
    if (keyword == KeyTexture || keyword == KeyMaterial) {
      // Without this the loop in Parse would read the section's name as a head and refuse it.
      PushBack();
      return true;
    }
    // Values always go into the last record; a reader may grow nothing but its own fields.
    SMaterialExtendRecord& record = records.back();
    bool ok = false;
    switch (keyword) {
      case KeyBlend:
      case KeyZEnable:
      case KeyZWrite:
      case KeyCull: ok = ParseWord(keyword, record); break;
      case KeyBump:
      case KeyBumpMap:
      case KeyCubeMap:
      case KeyNormalMap:
      case KeyMulti: ok = ParseMap(keyword, record); break;
      case KeyLayer:
      case KeyTrans:
      case KeyWater:
      case KeyScroll:
      case KeyAnime:
      case KeyZBias: ok = ParseNumbers(keyword, record); break;
      case KeyPoket:
      case KeyClip:
      case KeyReflect:
      case KeyReflectCaster:
      case KeyCaster:
      case KeyReceiver:
      case KeyTrace:
      case KeyEffectOnly:
      case KeyNormalLight:
      case KeyFogDisable:
      case KeyLightDisable: ok = ParseSwitch(keyword, record); break;
      // Surplus values end up here as well: in "@layer 3 4" the reader takes 3, and the 4 comes
      // back as a token that is no key.
      default: ErrorF(MaterialBadText, token); return false;
    }
    if (!ok) return false;
  }
  return true;
}

// Reads one word and stores its number from the key's list. At the end of the text the token is
// null, FindKeyword gives -1, no pair matches, and the error shows "null". The record's field is
// unchanged on failure.
bool CXFileExtend::ParseWord(int keyword, SMaterialExtendRecord& record) {
  const char* const token = NextToken();
  const int word = FindKeyword(token);
  // Generic over the list because the arrays differ in length and so in type.
  const auto pick = [&](const auto& words, std::int32_t& out) {
    for (const Word& w : words) {
      if (w.keyword == word) {
        out = w.value;
        return true;
      }
    }
    return false;
  };
  bool ok = false;
  switch (keyword) {
    case KeyBlend: ok = pick(BlendWords, record.blend); break;
    case KeyZEnable: ok = pick(ZEnableWords, record.depth_test); break;
    case KeyZWrite: ok = pick(ZWriteWords, record.depth_write); break;
    default: ok = pick(CullWords, record.cull); break;
  }
  if (!ok) ErrorF(MaterialMessageOf(keyword), token);
  return ok;
}

// Reads a required map name and then optional numbers. A number that is absent leaves the field's
// default, for example 255 for the bump value, and still counts as success; one that is malformed
// fails.
bool CXFileExtend::ParseMap(int keyword, SMaterialExtendRecord& record) {
  const char* const message = MaterialMessageOf(keyword);
  const char* map_name = nullptr;
  if (!RequireName(message, map_name)) return false;
  const std::u16string wide = TextNameToWide(map_name);
  switch (keyword) {
    case KeyCubeMap:
      record.flags |= MATEXT_CUBEMAP;
      record.cube_map_name = wide;
      return true;
    case KeyNormalMap:
      record.flags |= MATEXT_NORMALMAP;
      record.normal_map_name = wide;
      return OptionalReal(message, record.parallax_scale) != Optional::Failed;
    case KeyMulti: {
      record.flags |= MATEXT_MULTI;
      record.layer2_name = wide;
      Optional read = OptionalReal(message, record.layer2_factors[0]);
      // The second factor is read only after a first one, so a failure is not overwritten by a
      // later result. "@multi a.bmp 0.5" gives the factors 0.5 and 1.0.
      if (read == Optional::Read) read = OptionalReal(message, record.layer2_factors[1]);
      return read != Optional::Failed;
    }
    // "@bump" and "@bumpmap" both come here and are treated alike.
    default:
      record.flags |= MATEXT_BUMP;
      record.bump_map_name = wide;
      return OptionalInt(message, record.bump_value) != Optional::Failed;
  }
}

// Required numbers are read into locals and checked before the record changes; optional ones go
// straight into their fields, which keep their value when the number is absent.
bool CXFileExtend::ParseNumbers(int keyword, SMaterialExtendRecord& record) {
  const char* const message = MaterialMessageOf(keyword);
  switch (keyword) {
    case KeyLayer: {
      std::int32_t layer = 0;
      if (!RequireInt(message, layer)) return false;
      // Valid layers are 0 to 15; others are refused rather than clamped.
      if (layer < 0 || layer > 15) {
        ErrorF(message, CurrentToken());
        return false;
      }
      record.layer = layer;
      return true;
    }
    case KeyTrans: {
      // Transparency replaces the plain flag that a new record starts with. "@poket" and "@clip"
      // do the same, but none of the three clears the flags of the others.
      record.flags = (record.flags & ~MATEXT_PLAIN) | MATEXT_TRANS;
      Optional read = OptionalReal(message, record.trans_value);
      std::int32_t value = 0;
      // Each value is tried only if the one before it was read. "@trans 2 128 1" stores 2.0, then
      // 128 / 255, about 0.502, as the minimum opacity, then mode 1; "@trans 2" leaves the other
      // two alone.
      if (read == Optional::Read && (read = OptionalInt(message, value)) == Optional::Read) {
        record.min_opacity = static_cast<float>(value) / 255.0f;
        read = OptionalInt(message, record.trans_mode);
      }
      return read != Optional::Failed;
    }
    case KeyWater: {
      record.flags |= MATEXT_WATER | MATEXT_WATER_WAVE;
      // The waves are set again so that a repeated "@water" in one section does not keep numbers
      // from the earlier one.
      record.water_wave = 0.06f;
      record.underwater_wave = 0.02f;
      Optional read = OptionalReal(message, record.water_wave);
      // Only an explicit second number of zero removes the wave flag: "@water 0.1 0" clears it,
      // while "@water 0.1" keeps it with 0.02.
      if (read == Optional::Read && (read = OptionalReal(message, record.underwater_wave)) == Optional::Read &&
          record.underwater_wave == 0.0f) {
        record.flags &= ~MATEXT_WATER_WAVE;
      }
      return read != Optional::Failed;
    }
    case KeyScroll: {
      std::int32_t mode = 0;
      if (!RequireInt(message, mode)) return false;
      if (mode < 0 || mode > 2) {
        ErrorF(message, CurrentToken());
        return false;
      }
      record.scroll_mode = mode;
      Optional read = Optional::Read;
      // Stops at the first missing value, so "@scroll 1 0.5" sets the first entry and leaves the
      // other two as they were.
      for (std::size_t i = 0; i < record.scroll_values.size() && read == Optional::Read; ++i) {
        read = OptionalReal(message, record.scroll_values[i]);
      }
      return read != Optional::Failed;
    }
    case KeyAnime: {
      std::int32_t count = 0;
      float frame_time = 0.0f;
      if (!RequireInt(message, count)) return false;
      // A count the text chooses cannot size an allocation beyond reason.
      if (count < 0 || count > MaxAnimeFrames) {
        ErrorF(message, CurrentToken());
        return false;
      }
      if (!RequireReal(message, frame_time)) return false;
      // Comes after both numbers were read, so a faulty key leaves the earlier list whole. The
      // release is needed because assign would drop the old pointers without giving back their
      // references.
      record.ReleaseTextureList();
      // Makes room with null entries: "@anime 8 0.1" gives eight empty slots. No texture is loaded
      // here, so users of the list must expect null. A count of 0 gives an empty list.
      record.anime_frames.assign(static_cast<std::size_t>(count), nullptr);
      record.anime_frame_time = frame_time;
      return true;
    }
    default: {
      float bias = 0.0f;
      if (!RequireReal(message, bias)) return false;
      // Limits the bias to 0 through 16: -1 becomes 0 and 20 becomes 16. The negated comparison
      // also sends a NaN, which "+nan" can produce, to 0.
      record.depth_bias = !(bias > 0.0f) ? 0.0f : std::min(bias, 16.0f);
      return true;
    }
  }
}

// The keys up to "@light_disable" take no value, their presence sets the flag; the rest need
// integers, where anything but zero means on.
bool CXFileExtend::ParseSwitch(int keyword, SMaterialExtendRecord& record) {
  const char* const message = MaterialMessageOf(keyword);
  std::int32_t value = 0;
  switch (keyword) {
    case KeyPoket: record.flags = (record.flags & ~MATEXT_PLAIN) | MATEXT_POKET; return true;
    case KeyClip: record.flags = (record.flags & ~MATEXT_PLAIN) | MATEXT_CLIP; return true;
    case KeyReflect: record.flags |= MATEXT_REFLECT; return true;
    case KeyEffectOnly: record.flags |= MATEXT_EFFECT_ONLY; return true;
    case KeyNormalLight: record.flags |= MATEXT_NORMAL_LIGHT; return true;
    case KeyFogDisable: record.flags |= MATEXT_FOG_DISABLE; return true;
    case KeyLightDisable: record.flags |= MATEXT_LIGHT_DISABLE; return true;
    case KeyReflectCaster:
      if (!RequireInt(message, value)) return false;
      // Both values set a flag: nonzero the reflection-only one, zero the no-reflection one.
      // Leaving the key out is a third state with neither.
      record.flags |= value != 0 ? MATEXT_REFLECTION_ONLY : MATEXT_NO_REFLECTION;
      return true;
    case KeyCaster:
    case KeyReceiver:
      if (!RequireInt(message, value)) return false;
      // Both flags are on in MATEXT_DEFAULT, so these keys mainly serve to turn them off: "@caster
      // 0" takes 0x3001 to 0x2001.
      SetFlag(record.flags, keyword == KeyCaster ? MATEXT_CASTER : MATEXT_RECEIVER, value != 0);
      return true;
    default:
      // Needs exactly three integers, one per flag in this order. "@trace 1 0 1" sets 0x20000 and
      // 0x80000 and clears 0x40000.
      for (const std::uint32_t flag : {MATEXT_TRACE_1, MATEXT_TRACE_2, MATEXT_TRACE_3}) {
        if (!RequireInt(message, value)) return false;
        SetFlag(record.flags, flag, value != 0);
      }
      return true;
  }
}

// The kind is compared too, so a texture and a material may share a name. The result points into
// records and is invalid once that vector grows or is destroyed.
const SMaterialExtendRecord* CXFileExtend::Find(std::int32_t kind, const char* section_name) const {
  if (section_name == nullptr) return nullptr;
  for (const SMaterialExtendRecord& record : records) {
    if (record.kind == kind && lstrcmpiA(record.name.c_str(), section_name) == 0) return &record;
  }
  return nullptr;
}

namespace {

// Drive, folder, file name and extension of a path, each refused when longer than the
// buffers the path split uses.
struct PathParts {
  // These are views into the path given to SplitPath, so that string must outlive them.
  std::u16string_view drive, folder, file, extension;
};

// Splits "C:\maps\town.x" into "C:", "\maps\", "town" and ".x". The folder keeps its last slash
// and the extension its dot, so the parts can be joined again without separators.
bool SplitPath(std::u16string_view path, PathParts& parts) {
  std::size_t at = 0;
  if (path.size() >= 2 && path[1] == u':') at = 2;
  parts.drive = path.substr(0, at);
  const std::size_t slash = path.find_last_of(u"\\/");
  // Without a slash after the drive, as in "C:town.x", the file name starts right behind the drive
  // and the folder is empty.
  const std::size_t file_start = (slash == std::u16string_view::npos || slash < at) ? at : slash + 1;
  parts.folder = path.substr(at, file_start - at);
  std::u16string_view rest = path.substr(file_start);
  // Searched only behind the last slash, so a dot in a folder name does not start an extension.
  const std::size_t dot = rest.find_last_of(u'.');
  parts.file = rest.substr(0, dot);
  parts.extension = dot == std::u16string_view::npos ? std::u16string_view{} : rest.substr(dot);
  return parts.drive.size() < 256 && parts.folder.size() < 32768 && parts.file.size() < 4096 &&
         parts.extension.size() < 256;
}

}  // namespace

// The name's own drive and folder are dropped: base "C:\maps\town.x" and name "tex\wall.bmp" give
// "C:\maps\wall.bmp". The output must not overlap the inputs, because it is cleared before they
// are read.
void MakeSiblingPath(char16_t* out, std::size_t capacity, const char16_t* base, const char16_t* name) {
  if (out == nullptr || capacity == 0) return;
  // Makes each early return below leave an empty path.
  out[0] = u'\0';
  PathParts base_parts, name_parts;
  if (base == nullptr || name == nullptr || !SplitPath(base, base_parts) || !SplitPath(name, name_parts)) return;
  std::u16string joined;
  joined.append(base_parts.drive).append(base_parts.folder).append(name_parts.file).append(name_parts.extension);
  // Equal length is refused too, since the closing NUL needs a unit: the 16 characters of
  // "C:\maps\wall.bmp" need a capacity of 17.
  if (joined.size() >= capacity) return;
  std::copy(joined.begin(), joined.end(), out);
  out[joined.size()] = u'\0';
}

// Null means no path or no such file. A loader that is returned may still hold few or no records,
// because the result of Load is not passed on.
std::unique_ptr<CXFileExtend> load_material_extension(const char16_t* model_path) {
  if (model_path == nullptr) return nullptr;
  std::u16string text_path = model_path;
  const char16_t* const extension = PathFindExtensionW(text_path.c_str());
  // PathFindExtensionW points at the terminating NUL when there is no extension, so the path then
  // stays whole and ".txt" is simply appended.
  text_path.resize(static_cast<std::size_t>(extension - text_path.c_str()));
  text_path += u".txt";
  FileInfo info{};
  DWORD in_archive = 0;
  if (!FindFileInfo(text_path.c_str(), &info, &in_archive)) return nullptr;
  auto loader = std::make_unique<CXFileExtend>();
  loader->Load(text_path.c_str());  // the sections read before an error still apply
  return loader;
}

}  // namespace tovrane
