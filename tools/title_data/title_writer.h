// The title screen's data files as bytes: name lists and balloon texts (64-byte records), page
// counts, item layouts (252-byte records), item animations (48-byte records), the scramble code
// and the flag file's frame. Shared by the tests and the build's title data tool.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace title_writer {

inline constexpr std::size_t kNameRecordSize = 64;
inline constexpr std::size_t kLayoutRecordSize = 252;
inline constexpr std::size_t kAnimationRecordSize = 48;
inline constexpr std::size_t kLayoutTextSize = 32;

// One layout record: a grid of cells that become title items.
struct LayoutRecord {
  std::int32_t id = 0;
  std::array<std::string, 3> images;  // normal, hover, pressed; "" or "*..." for none
  std::int32_t layer = 0;
  std::int32_t flags = 0;
  std::int32_t columns = 1, rows = 1, max_cells = 1;
  std::int32_t arrangement = 1;  // 1 row by row, 2 column by column, 3 diagonal
  std::int32_t cell_width = 0, cell_height = 0;
  std::int32_t step_x = 0, step_y = 0;
  std::int32_t origin_x = 0, origin_y = 0;
  std::array<std::array<std::int32_t, 2>, 3> source{};  // x, y per state
  std::string script = "*";
  std::string label = "*";
  std::int32_t first_left = -1, first_right = -1;
  std::int32_t seen_condition = -1;  // -1 none, 1 not yet seen, 2 seen
  std::int32_t page_condition = 0;   // 0 every page, n only page n, -n every page but n
};

// One animation record of the items with its id.
struct AnimationRecord {
  std::int32_t id = 0;
  std::int32_t state_mask = 1;
  float delay = 0.0f, duration = 0.0f, time = 0.0f;
  std::int32_t type = 1;
  std::int32_t curve = 1;
  std::int32_t reverse = 0;
  std::array<float, 4> params{};
};

// Texts fill their field; one as long as the field has no terminator. Longer texts throw
// std::invalid_argument.
std::vector<std::uint8_t> WriteNameData(const std::vector<std::string>& names);
std::vector<std::uint8_t> WriteBalloonData(const std::vector<std::u16string>& balloons);
std::vector<std::uint8_t> WritePageData(const std::vector<std::int32_t>& page_counts);
std::vector<std::uint8_t> WriteLayout(const std::vector<LayoutRecord>& records);
std::vector<std::uint8_t> WriteAnimations(const std::vector<AnimationRecord>& records);
// The scramble code file: the code's four bytes.
std::vector<std::uint8_t> WriteScrambleCode(std::uint32_t code);
// A flag file: mode and seed, then the body as given (the caller scrambles it).
std::vector<std::uint8_t> WriteFlagFile(std::uint32_t mode, std::uint32_t seed, const std::string& body);

}  // namespace title_writer
