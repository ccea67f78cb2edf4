/*
 * Shows a race's figure after a short wait and shares it between callers. show_figure() looks in a
 * cache of weak references for a holder of the same race and camp system, restarts its wait if one
 * is found, and otherwise makes a holder and lists a small advance node for it. Active frames
 * count the delay down; at zero the holder makes the figure once and drops the node. Callers must
 * keep the returned holder, since neither the cache nor the node owns it.
 */
#include "camp/panels/race_figure.h"

#include <cmath>
#include <vector>

#include "battle/presentation/facade/interface.h"
#include "battle/presentation/shapes/shapes.h"
#include "camp/system/system.h"
#include "data/bridge/io_interface.h"
#include "device/input/input_state.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::camp {

namespace {

constexpr double kFigureX = 1184.0;
constexpr double kFigureY = 684.0;
constexpr float kFigureSize = 0.4f;
constexpr double kDefaultRepeatInterval = 0.04;

std::vector<std::weak_ptr<race_figure_holder_t>>& race_figure_cache() {
  static std::vector<std::weak_ptr<race_figure_holder_t>> cache;
  return cache;
}

// The holder owns this node, so the node refers back weakly; a strong reference would keep the two
// alive forever.
class race_figure_advance_t final : public advancer::node_t {
 public:
  explicit race_figure_advance_t(std::weak_ptr<race_figure_holder_t> holder) : holder_(std::move(holder)) {}
  void advance(const advancer::state_t& state) override {
    if (const auto holder = holder_.lock()) holder->advance(state);
  }

 private:
  std::weak_ptr<race_figure_holder_t> holder_;
};

// The race's figure at the camp's figure point, from the camp's data bridge.
std::shared_ptr<Interface::puppet_t> show_race_figure(system_t& system, const gameid::RACE_ID race) {
  io_t* const io = system.io.get();
  if (!io) return {};
  Interface::implement_t* const implementation = io->interface();
  return Interface::interface_t::load_puppet(
      system, io->scene_3d(), implementation ? implementation->facade : nullptr, race, io->in_dungeon() ? 1 : 0,
      D3DXVECTOR2(static_cast<float>(kFigureX), static_cast<float>(kFigureY)), io->menu_scale() * kFigureSize,
      static_cast<std::int32_t>(Interface::puppet_sprite_priority), 1.0);
}

}  // namespace

double race_figure_delay() {
  const DIApplication* const input = DIApplication::Instance();
  // Without an input object, or with an interval that is not finite, the wait is 0.04 + 0.1 = 0.14
  // s, which runs out on the ninth active frame at 60 frames a second.
  const double interval = input ? input->repeat_interval : kDefaultRepeatInterval;
  return (std::isfinite(interval) ? interval : kDefaultRepeatInterval) + 0.1;
}

race_figure_holder_t::race_figure_holder_t(system_t& system, const gameid::RACE_ID race, const double delay)
    : system_(system.weak_from_this()), system_raw_(&system), race_(race), delay_(delay) {}

void race_figure_holder_t::restart(const double delay) {
  if (!made_) delay_ = delay;
}

void race_figure_holder_t::advance(const advancer::state_t& state) {
  if (made_ || !state.active) return;
  delay_ -= state.frame_time;
  if (delay_ > 0.0) return;
  // Set before the attempt, so a missing camp or data bridge leaves the figure empty and is not
  // tried again.
  made_ = true;
  // The raw pointer is used only while the weak reference shows that the camp still exists.
  if (!system_.expired()) figure_ = show_race_figure(*system_raw_, race_);
  advance_part_.reset();  // leaves the advance list
}

std::shared_ptr<race_figure_holder_t> show_figure(system_t& system, const gameid::RACE_ID race) {
  if (race == 0) return {};
  auto& cache = race_figure_cache();
  std::erase_if(cache, [](const std::weak_ptr<race_figure_holder_t>& entry) { return entry.expired(); });
  for (const auto& entry : cache) {
    const std::shared_ptr<race_figure_holder_t> holder = entry.lock();
    if (holder && holder->race() == race && holder->system_raw_ == &system) {
      holder->restart(race_figure_delay());
      return holder;
    }
  }
  auto holder = std::make_shared<race_figure_holder_t>(system, race, race_figure_delay());
  // The node needs a shared owner to refer to, so it is made after the holder and not in its
  // constructor.
  holder->advance_part_ = std::make_shared<race_figure_advance_t>(holder);
  system.advance_list().add(holder->advance_part_);
  cache.push_back(holder);
  return holder;
}

std::shared_ptr<void> valet_view_token(system_t& system, const std::int32_t valet_id) {
  return show_figure(system, static_cast<gameid::RACE_ID>(valet_id));
}

}  // namespace tovrane::camp
