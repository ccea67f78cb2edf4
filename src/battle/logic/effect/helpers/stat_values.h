// Unit values named by stat index, as effect rows name them, read for a pair of snapshots (the
// acting side S and the other side O) and written for one snapshot.
//
//   1-4   S's four combat values, base plus passive bonus
//   5     S's unit's fifth gauge (its natural HP maximum)
//   6     S's HP cap when the snapshot was made
//   7, 8  the maxima of 11 and 12 (integers)      9   the maximum of 13 (a real)
//   10    S's current HP
//   11    the player's MP   12  the party's TP   13  the player's gauge (a real)
//   14-26 O's value of (index - 13)
//   27    the caller's default                  28  S's level
// Indices 7-9 and 11-13 are the player's stored values: 8 and 12 (the TP) for the player and
// its valets, the others for the player only; any other unit has 0 there.
#pragma once

#include <cstdint>

#include "battle/logic/status_snapshot.h"

namespace tovrane::battle::logic {

class action_t;

inline constexpr std::int32_t stat_hp = 10;
inline constexpr std::int32_t stat_mp = 11;
inline constexpr std::int32_t stat_tp = 12;
inline constexpr std::int32_t stat_gauge = 13;
inline constexpr std::int32_t stat_other_side = 13;  // 14-26 read O's (index - 13)
inline constexpr std::int32_t stat_target_hp = stat_hp + stat_other_side;        // 23
inline constexpr std::int32_t stat_target_mp = stat_mp + stat_other_side;        // 24
inline constexpr std::int32_t stat_target_tp = stat_tp + stat_other_side;        // 25
inline constexpr std::int32_t stat_target_gauge = stat_gauge + stat_other_side;  // 26
inline constexpr std::int32_t stat_default = 27;
inline constexpr std::int32_t stat_level = 28;

// The value of `index` for the pair; indices outside 1-28 give `fallback`.
double stat_value(const status_snapshot_t& s, const status_snapshot_t& o, std::int32_t index, double fallback);

// Writes the value `index` names for `entry` (the other side's indices): 23 the unit's HP within
// the entry's HP cap (the cap read again when the unit asks), answering true; 24, 25, 26 the
// player's MP, TP and gauge for the player unit (integers truncated and saturated to 32 bits),
// only 25 for a valet; anything else writes nothing. False for every index but 23.
bool write_stat_value(status_snapshot_t& entry, std::int32_t index, double value);

// `stat_value` with the action's user as S and `entry` as O.
double user_stat_value(const action_t& action, const status_snapshot_t& entry, std::int32_t index, double fallback);
// As `user_stat_value`, except index 27: the maximum that belongs to `sub_index` (23 the entry's
// HP cap; for the player unit 24, 25, 26 the values of 7, 8, 9); otherwise `fallback`.
double source_stat_value(const action_t& action, const status_snapshot_t& entry, std::int32_t index,
                         std::int32_t sub_index, double fallback);

// The reader and the writer with their entries in the other order.
inline double stat_value_for(const status_snapshot_t& entry, const action_t& action, std::int32_t index,
                             double fallback) {
  return user_stat_value(action, entry, index, fallback);
}
inline bool write_stat_value_for(std::int32_t index, status_snapshot_t& entry, double value) {
  return write_stat_value(entry, index, value);
}

}  // namespace tovrane::battle::logic
