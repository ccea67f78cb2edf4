// The squeezed radar behind the bridge's radar token: while any copy of the token lives, the
// HUD's youkai panel keeps its squeezed layout (the shared squeeze counter) and a radar shown
// in mode 2 is shown in mode 1; the last copy to go puts the mode back.
#pragma once

#include <cstdint>
#include <memory>

namespace tovrane::battle {

class system_t;

struct auto_radar_t {
  auto_radar_t(system_t* system, std::int32_t saved_mode, std::shared_ptr<int> counter);
  ~auto_radar_t();
  auto_radar_t(const auto_radar_t&) = delete;
  auto_radar_t& operator=(const auto_radar_t&) = delete;

  system_t* system = nullptr;
  std::int32_t saved_mode = 1;  // the radar's mode when the token was made; 1 without a radar widget
  bool switched = false;        // the mode was 2 and is 1 while the token lives
  std::shared_ptr<int> counter;  // the HUD's shared squeeze counter
};

// A new squeeze of the running battle's radar; null without its presentation.
std::shared_ptr<auto_radar_t> make_auto_radar(system_t& system);

}  // namespace tovrane::battle
