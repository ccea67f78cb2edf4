// Reaching a unit's controller (made on first use), and the small routines that belong to the
// controllers: the cell histories, the pick of a listed unit, the player-moved mark, the
// controller's reseed and the room-exit table the memory reversal reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/records/logic_types.h"

namespace tovrane::stratum {
struct floor_holder_t;
}

namespace tovrane::battle {
class system_t;
namespace unit {
class npc_unit_t;
class player_unit_t;
}  // namespace unit
}  // namespace tovrane::battle

namespace tovrane::battle::logic {

// The computer controller of an ally or enemy, made for it on first use.
ai_t& get_ai(unit::npc_unit_t& unit);
// The player's controller, made with its defaults on first use.
pc_t& get_pc(unit::player_unit_t& unit);
// The controller's `extra_turn` flag; once the player no longer holds passive 0x1B it is cleared
// for good (the passive coming back does not set it again).
bool player_is_flagged(unit::player_unit_t& player);
inline constexpr std::int32_t extra_turn_passive = 0x1B;
// The unit's controller: its `ai_t` when computer-controlled, its `pc_t` when the player's, else
// its plain record, made on first use and kept.
std::shared_ptr<log_t> shared_unit_log(unit::unit_t& unit);
inline log_t& get_unit_log(unit::unit_t& unit) { return *shared_unit_log(unit); }

// The controller's action generator (the special action kinds' random source), made on first
// need as a copy of the unit's own generator four steps on.
Xorshift::xorshift_t<64>& action_random_of(unit::unit_t& unit);

// Puts `cell` at the front of a history of distinct cells, most recent first, at most `limit`
// long. An empty history takes any cell, -1 too; otherwise -1 and the front cell change nothing,
// and a -1 at the front gives way to the new cell.
void remember_cell(std::deque<std::int32_t>& history, std::int32_t cell, std::size_t limit);
inline constexpr std::size_t trail_limit = 8;
inline constexpr std::size_t exit_memory_limit = 5;

// A unit id drawn from the id ranges of the unit's kind-84 passives (ids the unit table holds),
// with a copy of the unit's generator stepped once; id 0 and the copy unstepped when none.
chosen_unit_t pick_listed_unit(unit::unit_t& unit);

// Marks `player_moved` in the controller of every enemy of the battle's unit map.
void mark_player_moved(system_t& system);

// A leading enemy's reseed of its controller: each of the four generators, then the extra one
// when there is one, discards its own fresh reseed count.
void reseed_controller(unit::npc_unit_t& unit);

// The exit cells of every room of the floor, by room index (none without a floor).
std::span<const std::vector<stratum::grid_no>> room_exit_table(const stratum::floor_holder_t& holder);

}  // namespace tovrane::battle::logic
