// What floor loading hands the stage set-up, the set-up a test puts in its place, and the reader
// of the loaded floor's record that a restore rebuilds the floor from. The loads themselves are
// `system_t` members (floor_loading.cpp). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "battle/system/floor_marker.h"
#include "core/scene3d/has_3d.h"
#include "tlib/sys/random.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::battle {

class system_t;

// Battle configuration entries of the floor sizes: a rest floor (91, 92; 5 x 5), a rescue floor
// (93, 94; 9 x 9) and the boss floor's five size switches (237 to 246 in pairs).
inline constexpr std::int32_t rest_width_entry = 91, rest_height_entry = 92;
inline constexpr std::int32_t rescue_width_entry = 93, rescue_height_entry = 94;
inline constexpr std::int32_t first_switch_size_entry = 237;

// The stage set-up of one load: the built floor, the field work the 3D part's loader fills, the
// floor seed, the stage variant, the stage name (empty for none) and the script's flag.
struct stage_request_t {
  stratum::floor_t& floor;
  core::has_3d_t::context_t& field_work;
  const xorshift128_t& seed;
  std::int32_t variant;
  std::string_view stage_name;
  bool flag;
};
// Runs the stage files into a new stage scene that the system keeps (the floor model's stage
// files do not read the flag); the scene's settings become the loaded field's.
bool set_up_stage(system_t& system, const stage_request_t& request);

// The raw-stratum record of a save: "type", "ver", "name", and "rank" (type 1) or "x" and "z"
// (type 2); absent or unconvertible values read as 0 and an empty name.
raw_stratum_t read_raw_stratum(const value_node& object);
// The element under `key` as a 32-bit or a 16-bit integer; `fallback` when it is absent, does
// not convert or (16 bits) lies outside the signed 16-bit range.
std::int32_t read_int_by_key(const value_node& object, const char* key, std::int32_t fallback);
std::int16_t read_short_by_key(const value_node& object, const char* key, std::int16_t fallback);

namespace test {
// The stage set-up of every later load (empty: `set_up_stage`); tests record the requests.
void set_stage_setup(std::function<bool(system_t&, const stage_request_t&)> setup);
}  // namespace test

}  // namespace tovrane::battle
