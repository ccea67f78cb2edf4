// The status resets and the test set-ups.
#include "script/bindings/status_reset_commands.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "data/bridge/camp_io.h"
#include "data/config/bt_config.h"
#include "data/item/containers/item_tables.h"
#include "data/progress/level_rules.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/passive_caches.h"
#include "data/state/tables/status_store.h"
#include "tlib/rounding.h"

namespace {

namespace data = tovrane::data;
using tovrane::truncate_to_int32;

// The active character's maximum HP with what it wears, as the camp's status screen shows it.
double ActiveMaximumHp() {
  // The bridge is built at the first call and shared by later ones, while the preview is filled
  // anew each time, so the result follows the current equipment.
  static tovrane::camp::camp_io_t bridge;
  tovrane::camp::equip_preview_t preview;
  bridge.status_preview(&preview);
  return preview.now[0];
}

}  // namespace

bool status_cmd_reset_status(const bool hard) { return data::reset_status(hard); }

bool status_cmd_reset_item() {
  for (data::item_t& record : data::item_table_for_change(data::item_box::belongings).records) {
    // A record with id 0 is an empty slot and keeps its flags. For a real item the two bits are
    // swapped in one step and the other flags stay.
    if (record.id != 0) record.flags = (record.flags & ~data::item_unidentified) | data::item_identified;
    // Locks and owners are handled for equipment only, so other items are finished once
    // identified.
    if (!record.is_equipment()) continue;
    record.flags &= ~data::item_locked;
    // Owner 0 means that nobody wears the piece. An owner who still exists keeps it.
    if (record.owner() != 0 && !data::player_exists(record.owner())) record.set_owner(0);
  }
  data::reset_floor_item_memo();
  // Dropped after the last record has changed: caches dropped earlier could be rebuilt from flags
  // and owners that were still to change.
  data::invalidate_passive_caches();
  return true;
}

bool status_cmd_reset_game_data() { return data::reset_game_data(); }

bool status_cmd_test_latest_valet_level(double /*level*/) { return false; }

void status_cmd_test_status(const double level, const double hp_ratio, const double mp, const double gauge,
                            double /*unused5*/, double /*unused6*/, const double tp, const double valet_level,
                            const double valet_hp_ratio) {
  data::test_status_t values;
  values.player_level = truncate_to_int32(level);
  values.player_hp_ratio = hp_ratio;
  values.mp = truncate_to_int32(mp);
  // The gauge keeps its fraction here, unlike in `status_cmd_test_status2`, which cuts 12.7 to 12.
  values.gauge = tovrane::saturate_to_float(gauge);
  values.tp = truncate_to_int32(tp);
  values.valet_level = truncate_to_int32(valet_level);
  values.valet_hp_ratio = valet_hp_ratio;
  data::test_status(values);
}

void status_cmd_test_status2(const double level, const double hp_ratio, const double mp, const double gauge,
                             const double tp, double /*unused6*/, double /*unused7*/, double /*unused8*/,
                             double /*unused9*/) {
  data::level_state_t& player = data::lazy_change(data::game_tables().player_record);
  // The level is set before `ActiveMaximumHp` is asked below, so that the HP share is taken of the
  // maximum at the new level rather than the old one.
  data::compute_level_result(player, truncate_to_int32(level), tovrane::btconfig_level_cap(), true);
  // The HP share is rounded by adding a half and has a floor of 1: with a maximum of 301, a ratio
  // of 0.5 gives 151, and a ratio of 0 gives 0.5, raised to 1. A ratio of 1 or more skips the
  // lookup of the maximum and stores the largest double.
  data::player_status_t& status = data::player_status_for_change(data::status_store());
  // NaN reads as no share: the HP falls to 1.
  status.hp = hp_ratio >= 1.0 ? DBL_MAX : std::max(1.0, ActiveMaximumHp() * hp_ratio + 0.5);
  status.mp = truncate_to_int32(mp);
  status.tp = truncate_to_int32(tp);
  status.gauge = static_cast<float>(truncate_to_int32(gauge));
}

void status_cmd_test_point(double /*unused1*/, double /*unused2*/, double /*unused3*/, double /*unused4*/) {}
