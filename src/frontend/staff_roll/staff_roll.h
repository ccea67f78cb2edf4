// One staff roll: the lines of text in five sizes and the pictures of a data file ("data\%s.dat",
// 265-byte records), timed against the music that plays. Lines and scrolling pictures rise from
// the bottom of the content area to one screen height above it at one speed; fixed pictures fade
// in and out at the top. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "tlib/releaser.h"

namespace tovrane::frontend {

inline constexpr std::size_t kStaffRecordSize = 265;
inline constexpr std::size_t kStaffTextSize = 256;
// Files of more records are refused: no roll needs them, and each line costs a measured item.
inline constexpr std::size_t kStaffRecordLimit = 65536;
inline constexpr int kStaffFontCount = 5;

// One record of the data file, read field by field.
struct StaffRecord {
  std::int32_t type = 0;
  std::int32_t value = 0;
  char align = 0;
  std::string text;  // up to its NUL within the 256-byte field
};
StaffRecord read_staff_record(const std::uint8_t* bytes);

struct StaffText {
  double start_time = 0.0;
  double end_time = 0.0;
  std::int32_t font = 0;
  std::int32_t x = 0;
  std::u16string text;
};

using TextureHandle = std::unique_ptr<D3DTexture, smart_ptr::releaser_t>;
using FontHandle = std::unique_ptr<D3DFont, smart_ptr::releaser_t>;

struct StaffPicture {
  double start_time = 0.0;
  double end_time = 0.0;
  double fade_in = 0.0;   // milliseconds
  double fade_out = 0.0;  // milliseconds
  std::int32_t type = 0;  // 20 to 25
  std::int32_t x = 0;
  TextureHandle texture;
  std::u16string path;  // the file it was loaded from, which a type-26 record names
};

class CStaffRoll {
 public:
  // Records the music time now and makes the five fonts.
  CStaffRoll();
  CStaffRoll(const CStaffRoll&) = delete;
  CStaffRoll& operator=(const CStaffRoll&) = delete;

  // Reads "data\<name>.dat" into the pending lines and pictures; false (logged) when the file is
  // missing, empty, not whole records or too large.
  bool read_file(const std::u16string& name);
  // Draws the due lines and pictures for the roll time now; true once the roll has finished.
  bool draw(D3DCOLOR text_colour);

  std::deque<StaffText> pending_texts;
  std::deque<StaffText> active_texts;
  std::deque<StaffPicture> pending_pictures;
  std::deque<StaffPicture> active_pictures;
  std::uint32_t music_start = 0;
  double end_time;      // the roll time it has finished at; largest double until the last record
  double offset = 0.0;  // milliseconds added to the music time (fast-forward)
  std::array<FontHandle, kStaffFontCount> fonts;
  std::array<double, kStaffFontCount> line_heights{};

 private:
  void read_records(const std::uint8_t* bytes, std::size_t count);
};

// The music time in milliseconds the rolls run on: the music player's elapsed time while music
// plays; otherwise the last time read carried on by the frame times.
std::uint32_t staff_roll_music_ms();
// Carries the clock on by a frame's time while no music plays.
void advance_staff_roll_clock(double seconds);
// A new staff roll's clock starts again at 0 when no music plays.
void reset_staff_roll_clock();

namespace test {
// Replaces the music time the rolls read; an empty function returns to the player's.
void SetStaffRollMusicClock(std::function<std::uint32_t()> clock);
}  // namespace test

}  // namespace tovrane::frontend
