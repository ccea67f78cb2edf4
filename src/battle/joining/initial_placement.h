// The rules of the floor's starting population and of the enemies that join in battle that
// stand apart from the battle system's members (battle/system/system.h): the mutant chances and
// the living-enemy limit of a spawned batch.
#pragma once

#include <cstdint>

#include "data/info/floor_records.h"
#include "data/random/xorshift.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::joining {

// The floor's rooms (0 without a floor).
std::int32_t floor_room_count(const system_t& system);
// A count from a record's (minimum, maximum): uniform between them, the minimum when it is not
// below the maximum.
std::int32_t draw_place_count(info::place_count_t pair, Xorshift::xorshift_t<64>& generator);

// The reserved mutant's chance 1 / h^(mutants + 1), h going linearly over the floor level from
// configuration entry 124 (12.0) at level entry 122 (1) to entry 125 (6.0) at level entry 123
// (55), clamped between the two.
double mutant_chance(std::int32_t level, std::int32_t mutants);
// True for p >= 1, false for p <= 0, else a roll on the floor state's chance generator.
bool spawn_mutant_chance(double p);

// The stop multiplier, computed once per system: 1.0 plus 1.0 for every slot of the floor
// table's header record (id 0x80000000) naming a unit whose record has byte 72's sign bit and
// weighing above 0 on the current floor; sqrt(that + 2.0) when above 1.0.
double stop_multiplier(system_t& system);

// Whether a spawned batch may still draw: decided at its first draw and kept for the batch.
enum class population_state_t { undecided, allowed, refused };
// Decides on first use: fewer living enemies (ordinary or special, not of a record with byte 70
// bit 1, HP at least 1) than rooms x configuration entry 95 (1.0), rounded half to even.
bool population_allows(system_t& system, population_state_t& state);
// A race of the floor's distributer while the batch may draw, else 0.
std::int32_t enemy_population_draw(system_t& system, population_state_t& state);

}  // namespace tovrane::battle::joining
