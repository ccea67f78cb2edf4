// The switch between the party's player characters (the active player): in a running battle the
// player's unit changes over and is saved at once; outside one only the active character changes.
// An open camp hears of every change through its listener. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace tovrane::battle {

class system_t;
namespace unit {
class unit_t;
}

// What the open camp is told: the camp system sets itself as the listener while it is open (null:
// nobody is told).
class camp_party_listener_t {
 public:
  virtual ~camp_party_listener_t() = default;
  // The active player is now `id`: the camp shows the party again.
  virtual void active_player_changed(std::int32_t id) = 0;
};
camp_party_listener_t* camp_party_listener();
void set_camp_party_listener(camp_party_listener_t* listener);

struct switch_options_t {
  std::int32_t mode = 1;  // the placement's mode (1: a change of character in battle)
  bool force = false;     // switch even while the battle takes no input
};

struct switch_result_t {
  std::shared_ptr<unit::unit_t> unit;  // the new player unit; none without a battle
  bool success = false;
};

// Makes `id` the active player. Id 0 fails. Without a battle the active character (signed
// variable 0) becomes `id`. In a battle the switch needs `force`, a battle ready for input or an
// open camp: a battle without a player places the character (cell (-1, -1), direction 4); one
// with a player puts the character in its place, cell and direction, and saves at once.
switch_result_t switch_active_player(system_t* battle, const switch_options_t& options, std::int32_t id);

// `switch_active_player` in mode 1 without force; on success the open camp is told.
switch_result_t set_active_player(system_t* battle, std::int32_t id);

// Switches to the party member after the active one in id order (after the last, or when the
// active player is not a member, the first); the new id, or 0 when that is the active player
// already, the party is empty or the switch fails.
std::int32_t next_active_player(system_t* battle);
// Switches to the party member before the active one in id order (before the first, or when the
// active player is not a member, the last); the new id or 0 as `next_active_player` answers.
std::int32_t prev_active_player(system_t* battle);

}  // namespace tovrane::battle
