// The records of the title's item files: a layout record (252 bytes) places a grid of cells that
// become items; an animation record (48 bytes) moves, scales, turns or tints the items with its
// id. Both are read field by field, little-endian; texts stay inside their 32-byte fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrane::frontend {

inline constexpr std::size_t kTitleLayoutRecordSize = 252;
inline constexpr std::size_t kTitleAnimRecordSize = 48;
// A text field of 32 bytes holds at most 31 bytes of text.
inline constexpr std::size_t kTitleLayoutTextLimit = 31;

struct TitlePoint {
  std::int32_t x = 0, y = 0;
};

struct TitleItemLayout {
  std::int32_t id = 0;
  std::array<std::string, 3> images;  // normal, hover, pressed
  std::int32_t layer = 0;
  std::int32_t flags = 0;
  std::int32_t columns = 0, rows = 0, max_cells = 0;
  std::int32_t arrangement = 0;  // 1 row by row, 2 column by column, 3 diagonal, else at the origin
  std::int32_t cell_width = 0, cell_height = 0;
  TitlePoint step;
  TitlePoint origin;
  std::array<TitlePoint, 3> source;  // texture pixels, per state
  std::string script;                // UTF-8; "*..." the script "title"
  std::string label;                 // "*..." none
  std::int32_t first_left = -1;      // also the first name index
  std::int32_t first_right = -1;
  std::int32_t seen_condition = -1;  // -1 none, 1 names not yet seen, 2 names seen
  std::int32_t page_condition = 0;   // 0 every page, n only page n, -n every page but n
};

struct TitleItemAnim {
  std::int32_t id = 0;
  std::int32_t state_mask = 0;  // bit 0: states 0 and 1; bit 1: state 2
  float delay = 0.0f;
  float duration = 0.0f;  // 0: finished
  float time = 0.0f;
  std::int32_t type = 0;  // 1 move, 2 scale, 3 rotate, 4 colour, 5 none
  std::int32_t curve = 0;
  std::int32_t reverse = 0;
  std::array<float, 4> params{};
};

// Reads one record from its first byte (the caller has checked that the whole record is there).
TitleItemLayout read_title_layout(const std::uint8_t* record);
TitleItemAnim read_title_anim(const std::uint8_t* record);

}  // namespace tovrane::frontend
