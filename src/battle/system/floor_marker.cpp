// Floor markers in the battle's backup, and the battle's camera and perspective records.
#include "battle/system/floor_marker.h"

#include <cstring>

#include "data/tagged_numbers.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::battle {

// Each key goes in directly before its value, so the calls belong in pairs. A type other than 1
// and 2 ends after the name.
void write_marker(const floor_marker_t& marker, value_writer& writer) {
  value_writer_put_string(writer, "type", -1);
  data::tdl_write_signed(writer, marker.type);
  value_writer_put_string(writer, "ver", -1);
  data::tdl_write_signed(writer, marker.ver);
  value_writer_put_string(writer, "name", -1);
  value_writer_put_string_core(writer, marker.name.c_str(), static_cast<std::ptrdiff_t>(marker.name.size()));
  if (marker.type == 1) {
    value_writer_put_string(writer, "rank", -1);
    data::tdl_write_signed(writer, marker.rank);
  } else if (marker.type == 2) {
    // Here `rank` holds the packed cell, x in the low half and z in the high: x -1 with z 2 is
    // kept as 196607 and comes out as -1 and 2.
    write_short_by_key(writer, "x", marker.x());
    write_short_by_key(writer, "z", marker.z());
  }
}

void write_short_by_key(value_writer& writer, const char* key, const std::int16_t value) {
  value_writer_put_string(writer, key, -1);
  data::tdl_write_signed(writer, value);
}

value_writer open_object(value_writer& writer) { return value_writer::make_child(writer, tdl::type_object); }

std::shared_ptr<graphic::raw_camera_t> make_raw_camera(float target_x, float target_y, float target_z, float yaw,
                                                       float pitch, float distance) {
  return std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{target_x, target_y, target_z, yaw, pitch, distance});
}

std::shared_ptr<graphic::raw_camera_t> wrap_raw_camera() {
  // Each call wraps this one zero-initialised record in a new control block, so a write through
  // one pointer shows through all, and a use count tells nothing of other callers.
  static graphic::raw_camera_t camera{};
  return std::shared_ptr<graphic::raw_camera_t>(&camera, [](graphic::raw_camera_t*) {});
}

std::shared_ptr<graphic::_FLDPERS> make_FLDPERS(const std::array<std::uint8_t, 16>& bytes) {
  // The copy below fills the record exactly, taking the bytes as they lie in memory.
  static_assert(sizeof(graphic::_FLDPERS) == 16);
  auto perspective = std::make_shared<graphic::_FLDPERS>();
  std::memcpy(perspective.get(), bytes.data(), bytes.size());
  return perspective;
}

}  // namespace tovrane::battle
