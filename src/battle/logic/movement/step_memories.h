// The step memories of a computer controller at work: building a unit's step data from its
// passives, the once-per-enemy-turn chance roll on the step kind's shared generator, the choice of
// the unit to step from, and the release and take of that choice. The records are
// `battle/logic/records/step_memory.h`; the enemy turn drives them and makes the move.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/records/step_memory.h"
#include "battle/stratum/grid_types.h"
#include "data/random/xorshift.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Conditions that rule the back step out for the stepping unit.
inline constexpr std::int32_t back_step_blocker_a = 0x24000004;
inline constexpr std::int32_t back_step_blocker_b = 0x24000039;

// New step data for the unit: the largest chance of its passives of the memory's kind and, for
// the back step, their condition ids that forbid it.
std::unique_ptr<bs_step_t::data_t> make_data(const bs_step_t& memory, unit::unit_t& unit);
// Clears `needs_prepare`; rebuilds the data when the unit holds the memory's passive.
void prepare(bs_step_t& memory, unit::unit_t& unit);
// After a turn that acted or moved: an armed choice survives (disarmed), any other is forgotten.
void release(bs_step_t& memory);
// The chosen unit (empty when none or gone); the choice is then forgotten.
std::shared_ptr<unit::unit_t> take_choice(bs_step_t& memory);

// The direction from the first rectangle's centre away from the second's (the nearest of the
// eight turned half a circle); -1 when the centres coincide.
std::int32_t direction_away(const h_rect_t<int>& unit_rect, const h_rect_t<int>& other_rect);

// Whether the memory's step may be tried against the target at all.
bool can_try(const bs_step_t& memory, unit::unit_t& unit, const unit::unit_t& target);
// 1 step from this candidate, 0 no step at all, -1 not this one.
std::int32_t evaluate(const bs_step_t& memory, unit::unit_t& unit, const unit::unit_t& candidate);
// The target when it fits, else the first fitting unit of the party chain; none when a unit says
// no step at all.
std::shared_ptr<unit::unit_t> choose_step_unit(const bs_step_t& memory, unit::unit_t& unit,
                                               const std::shared_ptr<unit::unit_t>& target);
// One attempt per enemy turn: roll the data's chance on the shared generator of the memory's key
// and choose; a roll without a choice is undone on the generator.
void try_step(bs_step_t& memory, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& target);

// The shared generator of the step kind's key, made on first use from signed variables 8 to 11.
Xorshift::xorshift_t<64>& step_generator(std::int32_t key);
// Forgets every shared step generator (a new game does).
void reset_step_generators();

}  // namespace tovrane::battle::logic
