// The floor markers of the battle's backup and the battle's camera and perspective records
// (shared with the 3D field scene through shared pointers).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/graphic/camera.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::battle {

// A marker of the floor. Type 2 keeps two 16-bit values `x` and `z` in place of `rank`.
struct floor_marker_t {
  std::int32_t type = 0;
  std::int32_t ver = 0;
  std::int32_t rank = 0;
  std::u8string name;

  std::int16_t x() const { return static_cast<std::int16_t>(static_cast<std::uint32_t>(rank) & 0xFFFFu); }
  std::int16_t z() const { return static_cast<std::int16_t>(static_cast<std::uint32_t>(rank) >> 16); }
  void set_cell(std::int16_t x, std::int16_t z) {
    rank = static_cast<std::int32_t>(static_cast<std::uint16_t>(x) | (std::uint32_t{static_cast<std::uint16_t>(z)} << 16));
  }
};

// The record of the loaded floor a restore rebuilds it from: kind (`type`: 1 from a layout key in
// `rank`, 2 an open field of `x` by `z`), stage variant (`ver`) and stage name.
using raw_stratum_t = floor_marker_t;

// "type", "ver", "name", then "rank" for type 1 or "x" and "z" for type 2.
void write_marker(const floor_marker_t& marker, value_writer& writer);
// A key and a 16-bit signed value in the smallest signed width class.
void write_short_by_key(value_writer& writer, const char* key, std::int16_t value);
// Opens an object in the writer (after a closed container its close byte becomes the tag).
value_writer open_object(value_writer& writer);

std::shared_ptr<graphic::raw_camera_t> make_raw_camera(float target_x, float target_y, float target_z, float yaw,
                                                       float pitch, float distance);
// The program's one static camera record, shared without a deleter.
std::shared_ptr<graphic::raw_camera_t> wrap_raw_camera();
std::shared_ptr<graphic::_FLDPERS> make_FLDPERS(const std::array<std::uint8_t, 16>& bytes);

}  // namespace tovrane::battle
