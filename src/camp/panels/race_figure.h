// The figure of a race in the bottom-right corner of the camp, shown once the cursor has rested
// on one race for a moment. Everyone who asks for the same race at the same time shares one
// holder; the figure lives while any caller keeps the holder. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/gameid.h"
#include "core/node/advancer.h"

namespace tovrane::Interface {
class puppet_t;
}

namespace tovrane::camp {

class system_t;

class race_figure_holder_t {
 public:
  race_figure_holder_t(system_t& system, gameid::RACE_ID race, double delay);

  gameid::RACE_ID race() const { return race_; }
  double delay() const { return delay_; }
  bool made() const { return made_; }
  const std::shared_ptr<Interface::puppet_t>& figure() const { return figure_; }

  // Counts active frame time down; when the delay has run out the figure is made and the
  // holder leaves the advance list.
  void advance(const advancer::state_t& state);
  // A new request for the race while the figure is not yet made waits the full delay again.
  void restart(double delay);

 private:
  friend std::shared_ptr<race_figure_holder_t> show_figure(system_t& system, gameid::RACE_ID race);

  std::weak_ptr<void> system_;  // the camp core; nothing is made once it is gone
  system_t* system_raw_;
  gameid::RACE_ID race_;
  double delay_;
  bool made_ = false;
  std::shared_ptr<Interface::puppet_t> figure_;
  std::shared_ptr<advancer::node_t> advance_part_;  // listed weakly in the camp's advance list
};

// The wait before a figure is made: the keyboard repeat interval plus 0.1 s.
double race_figure_delay();

// The shared holder of the race's figure; empty for race 0.
std::shared_ptr<race_figure_holder_t> show_figure(system_t& system, gameid::RACE_ID race);

// The figure token of a valet for the status panel: the shared holder of its race's figure (a
// valet's race is its unit id); empty for valet 0.
std::shared_ptr<void> valet_view_token(system_t& system, std::int32_t valet_id);

}  // namespace tovrane::camp
