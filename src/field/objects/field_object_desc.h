// The descriptor every field object carries: its kind, a name and extra bytes its user keeps,
// and the sizes its drawing, its shadow and GetSize read. Copied whole; 196 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrane::dunsoke {

// Kinds of field object.
inline constexpr std::int32_t FOBJ_KIND_BASE = 0;
inline constexpr std::int32_t FOBJ_KIND_SPRITE = 2;
inline constexpr std::int32_t FOBJ_KIND_MODEL = 3;
inline constexpr std::int32_t FOBJ_KIND_FIELD = 5;
inline constexpr std::int32_t FOBJ_KIND_CAMERA = 6;

struct FieldObjectDesc {
  std::int32_t reserved[2];
  std::int32_t kind;
  char16_t name[64];
  std::uint8_t extra[32];
  std::int32_t directions;  // drawn directions of a sprite object
  float scale;              // extra scale of the drawing and of GetSize
  float width;              // horizontal size; the ground shadow's radius factor
  float shadow_height;      // height of the ground shadow (0.2 is added)
  float y_offset;           // added to the drawn height and to the size's y
  float height;

  // Kind given, everything else zero but the scale (1).
  void Init(std::int32_t new_kind);
};

static_assert(sizeof(FieldObjectDesc) == 196);
static_assert(offsetof(FieldObjectDesc, kind) == 8);
static_assert(offsetof(FieldObjectDesc, name) == 12);
static_assert(offsetof(FieldObjectDesc, extra) == 140);
static_assert(offsetof(FieldObjectDesc, directions) == 172);
static_assert(offsetof(FieldObjectDesc, scale) == 176);
static_assert(offsetof(FieldObjectDesc, height) == 192);

}  // namespace tovrane::dunsoke
