// The bodies of the script functions that drive a dungeon visit, in the order a visit uses
// them: the start of a battle, the floor keys and the step to the next floor, the run, the
// switches of the "Battle" process, the release, and the saves inside the dungeon. They take
// plain values; the script bindings check and convert the arguments. Main thread only.
#pragma once

#include <cstdint>

#include "battle/system/floor_keys.h"

namespace tovrane::info {
struct floorinf_t;
}

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::visit {

// Signed variables of a visit.
inline constexpr std::uint32_t radar_variable = 5;
using battle::layout_key_variable;
using battle::floor_serial_variable;
inline constexpr std::uint32_t max_mp_variable = 14;
using battle::floor_level_variable;
inline constexpr std::uint32_t floor_type_flag_variable = 22;
inline constexpr std::uint32_t jump_target_variable = 33;

// The battle-configuration entry of the monster-floor chance.
inline constexpr std::int32_t monster_floor_chance_entry = 85;

// The system of the "Battle" process, or null without one.
system_t* battle_system();

// Adds 1 to the player's MP up to the maximum (signed variable 14, at least 1); true when the
// gain is to be shown (the maximum is at least 1 and the MP rose below it).
bool top_up_mp();
// Deletes the old battle, tops the MP up (with `top_up`) and starts a new "Battle" process
// whose system is made when the starter asks for it. True only when the starter made the
// process (a refused start, where another holder keeps the old battle, answers false).
bool initialize(bool hud_suppressed, bool top_up);
// Sets the battle mode for the floor id (a serial or a dungeon's floor code) and stores its
// keys; the floor code, or 0 when no floor record has that id.
std::int32_t init_floor(std::int32_t id, std::int32_t use_mode, std::int32_t value_arg, bool no_intro);
// The floor record's keys into signed variables 18, 7 and 6 (the layout key adjusted for rest
// and boss floors); true.
bool store_floor_keys(const info::floorinf_t& record);
// The serial of the first record of the id's dungeon, 0 when none.
std::int32_t find_entry_floor(std::int32_t id);
// Advances the floor keys; false when there is no next floor.
bool next_floor(bool keep_rest, bool allow_monster, bool make_event);
// Raises the "Battle" process, starts its core on its first run and makes the running battle
// after the floor caption; false without a battle.
bool run();
void set_battle_active(bool active, bool hold);
void set_battle_visible(bool visible);
// Ends the visit: the battle, the operation guide, the kept textures and the battle mode.
void release();
// An automatic save (`save_now`), or a save wanted for later.
void battle_auto_save(bool save_now, bool refresh, bool named);
// The save after the camp's save query: with a battle that may save, the interrupt image titled
// by battle text 104 with the floor's extended name (text 20 when that gives nothing).
void save_in_dungeon();
// The cockpit's MP shown again once the running presentation has finished (the MP clamped to
// [0, maximum]); nothing without a battle or player.
void refresh_mp_gauge();
// The unit record id of the player, 0 without a battle or player.
std::int32_t player_record_id();
// Whether a loaded save holds a battle to restore.
bool has_restore();
// Rebuilds the battle a loaded save holds on a new battle system; the loaded bytes are used up.
// False without them. Bytes that are not an object release the battle; an object without
// members (which would build no floor) leaves the running battle as it is.
bool restore();

}  // namespace tovrane::battle::visit
