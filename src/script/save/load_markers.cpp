// The save point's hold word and the load markers.
#include "script/save/load_markers.h"

namespace tovrane::script {

std::int32_t& save_point_hold() {
  static std::int32_t hold = 0;
  return hold;
}

LoadMarkers& load_markers() {
  static LoadMarkers markers;
  return markers;
}

namespace test {
void ResetLoadMarkers() {
  save_point_hold() = 0;
  load_markers() = LoadMarkers{};
}
}  // namespace test

}  // namespace tovrane::script
