// The cockpit's radar as far as it is built: the display mode it shows, its rebuild in another
// mode and the per-kind ping counters that a radar-clear callback resets. Stand-in: the
// radar's drawing (markers, ripples, the floor map) comes with the radar's own work. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>

namespace tovrane::Interface {

class radar_t {
 public:
  static constexpr std::int32_t kind_count = 14;

  std::int32_t mode() const { return mode_; }
  // Shows the radar in `mode` (recorded for tests).
  void rebuild(std::int32_t mode);
  // The ping counter of a marker kind back to 0; nothing for a kind outside the table.
  void clear_pings(std::int32_t kind);

  std::array<std::int32_t, kind_count> ping_counters{};

 private:
  std::int32_t mode_ = 1;
};

}  // namespace tovrane::Interface
