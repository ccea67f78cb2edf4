// The cursor table of "mainCursor.dat": one 360-byte little-endian record per cursor image set
// (display name, picture name, frame size, and per shape a hot spot and an animation). The
// picture is a grid: column = shape, row = animation frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::shell {

inline constexpr std::size_t kCursorRecordSize = 360;
inline constexpr int kCursorShapes = 16;

struct CursorHotSpot {
  std::int32_t x, y;
};

struct CursorAnimation {
  std::int32_t frames;
  std::uint32_t milliseconds_per_frame;
};

struct CursorRecord {
  std::u16string display_name;  // 32 UTF-16 units at 0
  std::u16string picture;       // 16 units at 64; "*" is the system arrow
  std::int32_t frame_width = 0;   // at 96
  std::int32_t frame_height = 0;  // at 100
  std::array<CursorHotSpot, kCursorShapes> hot_spots{};     // at 104
  std::array<CursorAnimation, kCursorShapes> animations{};  // at 232

  bool SystemCursor() const { return picture == u"*"; }
};

// The whole records of the bytes (a trailing partial record is ignored).
std::vector<CursorRecord> ParseCursorTable(const std::uint8_t* bytes, std::size_t size);

// The table in use; empty until loaded.
std::vector<CursorRecord>& CursorTable();
// What the player may choose from: the table, or the system arrow alone when none ships (the
// cursor the program then shows).
std::vector<CursorRecord> CursorChoices();
// The entry of CursorChoices in use: "CursorImage", or the system arrow when no table ships.
std::int32_t CursorChoiceInUse();
// Loads "mainCursor.dat" of the data folder; when present its records replace the table and
// "CursorImage" is lowered to the last record when not below the count. A missing file leaves
// the table as it is. Either way "CursorImage" then is the start-up index.
void LoadCursorTable();
// The "CursorImage" in force once start-up loaded the table (its default before that): what
// the options page stores against and resets to.
std::int32_t& StartUpCursorImage();

}  // namespace tovrane::shell
