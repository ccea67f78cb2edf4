// What a fallen enemy gives: its worth in experience, shared among the player and the valets
// (present on the floor or not) with their level changes, the valets' youriki and the money it
// carried. The level records, the best experience, the youriki and the money change at once; the
// callers' sinks only report. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "data/progress/level_rules.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
class valet_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The reports of a fall's rewards. `first` is true only for the first level change of one fall.
struct fall_reward_sinks_t {
  std::function<void(unit::unit_t& receiver, unit::unit_t& fallen, std::int32_t amount)> exp;
  std::function<void(unit::unit_t& receiver, unit::unit_t& fallen, const info::level_result_t& result,
                     std::int32_t old_level, bool first)>
      level;
  std::function<void(std::int32_t valet_kind, unit::unit_t& fallen, std::int32_t amount)> youriki;
  std::function<void(unit::unit_t& fallen, std::int32_t amount)> money;
};

// The state the steps of one experience award share.
struct exp_award_state_t {
  unit::unit_t& fallen;
  const fall_reward_sinks_t& sinks;
  bool first = true;
};

// The experience a fallen enemy is worth (0 for anything but an enemy unit, or while the
// difficulty gives no experience).
double exp_of_fallen(unit::unit_t& fallen);

// Shares `amount` (times the difficulty's experience factor) among the player and every valet of
// the valet table that takes part, in ascending kind id.
void award_exp(system_t& system, const unit::unit_t* killer, unit::unit_t& fallen, const fall_reward_sinks_t& sinks,
               double amount);
void award_player_exp(exp_award_state_t& state, unit::unit_t& player, std::int32_t amount);
void award_valet_exp(exp_award_state_t& state, unit::valet_unit_t& valet, std::int32_t amount);

// Youriki for the valets that took part: every valet kind for a boss, else the living chain units.
void award_youriki(system_t& system, unit::unit_t& fallen, bool second, const fall_reward_sinks_t& sinks);
void award_youriki_to(system_t& system, unit::unit_t& fallen, bool second, const fall_reward_sinks_t& sinks,
                      std::int32_t valet_kind);

// The money the fallen enemy carried joins the party's (signed value 3), up to the cap.
void drop_carried_money(unit::unit_t& fallen, const fall_reward_sinks_t& sinks);

// The party's money: signed value 3.
inline constexpr std::uint32_t money_variable = 3;

namespace test {
// Forgets the configuration values read once per run (the shares and the youriki tries).
void reset_fall_reward_config();
}  // namespace test

}  // namespace tovrane::battle::logic
