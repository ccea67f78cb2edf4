// The player's entries for a command the battle's menus and the data bridge list: one
// {unit record id, 0, command} when the player may use the command, else none.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::battle {

class system_t;

struct command_entry_t {
  std::int32_t record_id = 0;
  std::int32_t reserved = 0;
  std::int32_t command = 0;
  friend bool operator==(const command_entry_t&, const command_entry_t&) = default;
};

// The player's entry when its command test passes (16 and 17 go straight to the condition test;
// other commands need it alive, and then 22 passes; the condition 0x24000005 refuses) and its
// record has bit 5 of byte 70; none without a player unit.
std::vector<command_entry_t> player_command_entries(system_t& battle, std::int32_t command);

}  // namespace tovrane::battle
