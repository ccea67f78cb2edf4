// The stat-index reader and writer.
#include "battle/logic/effect/helpers/stat_values.h"

#include "battle/logic/effect/action_base.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {
namespace {

bool is_player_unit(const unit::unit_t& unit) { return dynamic_cast<const unit::player_unit_t*>(&unit) != nullptr; }
bool is_valet_unit(const unit::unit_t& unit) { return dynamic_cast<const unit::valet_unit_t*>(&unit) != nullptr; }

// The stored values behind 7-9 and 11-13: the TP is the whole party's, the rest the player's.
double party_value(const unit::unit_t& unit, const std::int32_t index) {
  const bool player = is_player_unit(unit);
  // The player and its valets share one TP store, so a valet reads the same number as the player,
  // while its MP and gauge read as 0.
  const bool party_tp = player || is_valet_unit(unit);
  switch (index) {
    case 7: return player ? unit::player_mp_max() : 0.0;
    case 8: return party_tp ? unit::player_tp_max() : 0.0;
    case 9: return player ? unit::player_gauge_max() : 0.0;
    case stat_mp: return player ? unit::player_mp_now() : 0.0;
    case stat_tp: return party_tp ? unit::player_tp_now() : 0.0;
    case stat_gauge: return player ? unit::player_gauge() : 0.0;
    default: return 0.0;
  }
}

}  // namespace

double stat_value(const status_snapshot_t& s, const status_snapshot_t& o, const std::int32_t index,
                  const double fallback) {
  if (index >= 1 && index <= 4) {
    // Indices start at 1 and the arrays at 0: index 3 adds status[2] and bonus_status[2].
    const auto i = static_cast<std::size_t>(index - 1);
    return s.status[i] + s.bonus_status[i];
  }
  switch (index) {
    case 5: return s.unit->natural_max_hp();
    case 6: return s.max_hp;
    // These come from the player's store at the moment of the call, not from the snapshot; the
    // snapshot's unit only decides whether it may see them.
    case 7: case 8: case 9: case stat_mp: case stat_tp: case stat_gauge: return party_value(*s.unit, index);
    case stat_hp: return current_hp_of(s);
    case stat_level: return s.unit->level();
    default: break;
  }
  if (index > stat_other_side && index <= stat_other_side + stat_gauge) {
    // The pair is swapped and the index lowered to 1-13, so the call goes only one level deep: 16
    // reads O's index 3, and 24 reads O's MP as index 11.
    return stat_value(o, s, index - stat_other_side, fallback);
  }
  return fallback;  // 27 and everything outside 1-28
}

bool write_stat_value(status_snapshot_t& entry, const std::int32_t index, const double value) {
  // HP is handled before the unit's kind is looked at, so it can be written for any unit; the
  // other indices go to the player's store.
  if (index == stat_target_hp) {
    entry.set_hp(value);
    return true;
  }
  const unit::unit_t& unit = *entry.unit;
  if (is_player_unit(unit)) {
    switch (index) {
      case stat_target_mp: unit::set_player_mp(saturate_to_int32(value)); break;
      case stat_target_tp: unit::set_player_tp(saturate_to_int32(value)); break;
      case stat_target_gauge: unit::set_player_gauge(static_cast<float>(value)); break;
      default: break;
    }
  } else if (is_valet_unit(unit) && index == stat_target_tp) {
    // A valet's write lands in the same party TP that the player's own write sets.
    unit::set_player_tp(saturate_to_int32(value));
  }
  return false;
}

double user_stat_value(const action_t& action, const status_snapshot_t& entry, const std::int32_t index,
                       const double fallback) {
  // The action must have a user, since it is dereferenced without a test.
  return stat_value(*action.user, entry, index, fallback);
}

double source_stat_value(const action_t& action, const status_snapshot_t& entry, const std::int32_t index,
                         const std::int32_t sub_index, const double fallback) {
  if (index != stat_default) return user_stat_value(action, entry, index, fallback);
  // This precedes the player test because the HP cap applies to every kind of unit.
  if (sub_index == stat_target_hp) return entry.max_hp;
  if (is_player_unit(*entry.unit) && sub_index >= stat_target_mp && sub_index <= stat_target_gauge) {
    // The shift maps 24, 25, 26 to 7, 8, 9, so sub-index 25 gives the TP maximum. A valet does not
    // get here and receives the fallback even for 25.
    return party_value(*entry.unit, sub_index - stat_target_mp + 7);
  }
  return fallback;
}

}  // namespace tovrane::battle::logic
