// The material extension text beside a .x model: what its materials add to the model (blend,
// layer, depth and cull states, transparency, water, maps, layers, scrolling, animation,
// shadows), one record per "@texture" or "@material" section.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fieldbase/text/text_loader.h"

namespace tovrane {

class D3DTexture;

inline constexpr std::uint32_t MATEXT_PLAIN = 0x1;
inline constexpr std::uint32_t MATEXT_POKET = 0x2;
inline constexpr std::uint32_t MATEXT_CLIP = 0x4;
inline constexpr std::uint32_t MATEXT_TRANS = 0x8;
inline constexpr std::uint32_t MATEXT_WATER = 0x10;
inline constexpr std::uint32_t MATEXT_REFLECT = 0x20;
inline constexpr std::uint32_t MATEXT_MULTI = 0x40;
inline constexpr std::uint32_t MATEXT_BUMP = 0x80;
inline constexpr std::uint32_t MATEXT_NORMALMAP = 0x100;
inline constexpr std::uint32_t MATEXT_REFLECTION_ONLY = 0x200;
inline constexpr std::uint32_t MATEXT_NO_REFLECTION = 0x400;
inline constexpr std::uint32_t MATEXT_CUBEMAP = 0x800;
inline constexpr std::uint32_t MATEXT_CASTER = 0x1000;
inline constexpr std::uint32_t MATEXT_RECEIVER = 0x2000;
inline constexpr std::uint32_t MATEXT_EFFECT_ONLY = 0x4000;
inline constexpr std::uint32_t MATEXT_NORMAL_LIGHT = 0x8000;
inline constexpr std::uint32_t MATEXT_FOG_DISABLE = 0x10000;
inline constexpr std::uint32_t MATEXT_TRACE_1 = 0x20000;
inline constexpr std::uint32_t MATEXT_TRACE_2 = 0x40000;
inline constexpr std::uint32_t MATEXT_TRACE_3 = 0x80000;
inline constexpr std::uint32_t MATEXT_LIGHT_DISABLE = 0x100000;
inline constexpr std::uint32_t MATEXT_WATER_WAVE = 0x4000000;
inline constexpr std::uint32_t MATEXT_DEFAULT = MATEXT_PLAIN | MATEXT_CASTER | MATEXT_RECEIVER;

// More frames than this in "@anime" are refused.
inline constexpr std::int32_t MaxAnimeFrames = 1024;
// A mode the text did not give.
inline constexpr std::int32_t MaterialModeNotGiven = 2147483647;

// The values shared by the parse record and the field map's material. The texture references
// (cube texture, animation frames) hold one reference each; a copy takes its own.
struct SCommonMaterialExtend {
  SCommonMaterialExtend() = default;
  SCommonMaterialExtend(const SCommonMaterialExtend& other);
  SCommonMaterialExtend& operator=(const SCommonMaterialExtend& other);
  ~SCommonMaterialExtend();
  // Releases every animation frame and empties the list.
  void ReleaseTextureList();

  std::int32_t depth_test = MaterialModeNotGiven;
  std::int32_t depth_write = MaterialModeNotGiven;
  std::int32_t cull = MaterialModeNotGiven;
  float depth_bias = 0.0f;
  std::u16string bump_map_name;
  std::int32_t bump_value = 255;
  std::u16string normal_map_name;
  float parallax_scale = 0.0f;
  std::u16string layer2_name;
  std::array<float, 2> layer2_factors{1.0f, 1.0f};
  std::int32_t scroll_mode = 0;
  std::array<float, 3> scroll_values{};
  std::int32_t trans_mode = 0;
  std::array<float, 3> subset_min{};
  std::array<float, 3> subset_max{};
  std::array<std::int32_t, 2> run_time_words{};
  float trans_value = 4.0f;
  float material_alpha = 1.0f;
  float min_opacity = 0.4f;
  float opacity = 1.0f;
  std::vector<D3DTexture*> anime_frames;
  float anime_frame_time = 0.0f;
  float water_wave = 0.06f;
  float underwater_wave = 0.02f;
  std::u16string cube_map_name;
  D3DTexture* cube_texture = nullptr;
};

// The base the field map's material derives from, so that it is deleted through it.
struct _SMaterialExtend {
  virtual ~_SMaterialExtend() = default;
};

// One section of the text.
struct SMaterialExtendRecord : SCommonMaterialExtend {
  std::int32_t kind = 0;  // 1 "@texture", 2 "@material"
  std::string name;
  std::int32_t blend = 1;
  std::int32_t layer = 0;
  std::uint32_t flags = MATEXT_DEFAULT;
};

class CXFileExtend : public CTextLoader {
 public:
  CXFileExtend();
  CXFileExtend(const CXFileExtend& other) = default;
  ~CXFileExtend() override;

  bool Parse(char* first) override;
  // The first record of the kind whose name equals the given one without case, or null.
  const SMaterialExtendRecord* Find(std::int32_t kind, const char* section_name) const;

  std::vector<SMaterialExtendRecord> records;

 private:
  bool BeginSection(std::int32_t kind);
  bool ParseSection();
  bool ParseWord(int keyword, SMaterialExtendRecord& record);
  bool ParseMap(int keyword, SMaterialExtendRecord& record);
  bool ParseNumbers(int keyword, SMaterialExtendRecord& record);
  bool ParseSwitch(int keyword, SMaterialExtendRecord& record);
};

// The base path's drive and folder with the name's file name and extension; an empty path when
// a part does not fit its buffer or the result does not fit capacity.
void MakeSiblingPath(char16_t* out, std::size_t capacity, const char16_t* base, const char16_t* name);

// The model's extension text (the model path with the extension "txt"), loaded when it exists.
std::unique_ptr<CXFileExtend> load_material_extension(const char16_t* model_path);

}  // namespace tovrane
