// The squeezed radar of the bridge's radar token.
#include "battle/bridge/auto_radar.h"

#include "battle/system/system.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t radar_squeezed_mode = 1;
constexpr std::int32_t radar_wide_mode = 2;

}  // namespace

// switched is true only when the saved mode is 2, so a token made in any other mode never rebuilds
// the radar, neither here nor in the destructor.
auto_radar_t::auto_radar_t(system_t* const system, const std::int32_t saved_mode, std::shared_ptr<int> counter)
    : system(system), saved_mode(saved_mode), switched(saved_mode == radar_wide_mode), counter(std::move(counter)) {
  if (switched) system->presentation->rebuild_radar(radar_squeezed_mode);
}

auto_radar_t::~auto_radar_t() {
  if (switched && system->presentation != nullptr) system->presentation->rebuild_radar(saved_mode);
  // Let go after the rebuild, so this token's share of the squeeze counter still counts while the
  // radar is rebuilt.
  counter.reset();
}

std::shared_ptr<auto_radar_t> make_auto_radar(system_t& system) {
  presentation_services_t* const presentation = system.presentation;
  if (presentation == nullptr) return nullptr;
  const std::int32_t mode = presentation->radar_mode();
  // The mode is read before the constructor can change it, so the value to restore is the earlier
  // one.
  return std::make_shared<auto_radar_t>(&system, mode, presentation->shared_counter_setup());
}

}  // namespace tovrane::battle
