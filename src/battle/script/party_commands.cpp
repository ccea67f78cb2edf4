// The party's and the valets' script functions.
#include "battle/script/party_commands.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "battle/logic/falls/boss_fall.h"
#include "battle/party/active_player.h"
#include "battle/visit/visit.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/progress/build_up.h"
#include "data/progress/level_rules.h"
#include "data/progress/valet_health.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/state/functions/battle_data_functions.h"
#include "data/state/functions/data_functions.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"
#include "tlib/rounding.h"

namespace {

namespace battle = tovrane::battle;
namespace data = tovrane::data;
namespace info = tovrane::info;

// Number of the game variable that party_cmd_get_active_player reads, as a signed value.
constexpr std::uint32_t kActivePlayerVariable = 0;
constexpr std::int32_t kValetKind = 1;
// One below INT_MAX, so that level + 1 in valet_cmd_get_tender_exp still fits in 32 bits.
constexpr std::int32_t kHighestTenderLevel = INT_MAX - 1;

// An id of 0.9 becomes 0 here, so the functions below test for 0 after the conversion, not before
// it.
std::int32_t Int(const double value) { return tovrane::truncate_to_int32(value); }

// Can be null; the functions below that test it take null to mean that no battle is there.
battle::system_t* VisitSystem() { return battle::visit::battle_system(); }

// The valet's record for a change: the table's stored form goes stale whether or not the valet
// is there.
data::valet_record_t* ValetForChange(const std::int32_t id) {
  // The returned table is dropped, but the call is still needed for its effect on the stored form.
  data::valet_table_mut();
  return data::valet_record_mut(id);
}

}  // namespace

// ---- The party's players ----

bool party_cmd_is_exist_player(const double id) { return data::player_exists(Int(id)); }

// Answers true for every id but 0, so true does not prove that the player was in the table.
bool party_cmd_leave_player(const double id) {
  const std::int32_t player = Int(id);
  if (player == 0) return false;
  data::lazy_change(data::game_tables().player_table).erase(player);
  return true;
}

double party_cmd_get_active_player() { return data::get_signed(kActivePlayerVariable); }

bool party_cmd_set_active_player(const double id) { return battle::set_active_player(VisitSystem(), Int(id)).success; }

double party_cmd_next_active_player() { return battle::next_active_player(VisitSystem()); }

double party_cmd_prev_active_player() { return battle::prev_active_player(VisitSystem()); }

bool party_cmd_is_player_alive() {
  data::status_holder* const store = data::find_status_store();
  // Hit points are fractional and 1.0 is the limit: 0.9 counts as dead, 1.0 as alive. Without a
  // status store the answer is false.
  return store != nullptr && std::max(data::player_status(*store).hp, 0.0) >= 1.0;
}

bool party_cmd_is_boss_alive() {
  const data::latest_result_t& result = data::latest_result();
  // A result of -1 means none is recorded yet, and the bosses of the running battle are asked
  // instead. Any other result answers from its stored flag, even while a battle system exists.
  if (result.result != -1) return result.boss_alive;
  const battle::system_t* const system = VisitSystem();
  return system != nullptr && battle::logic::any_boss_alive(*system);
}

double party_cmd_get_player_level() { return data::BTL_GetPlayerLevel(); }

double party_cmd_get_player_best_level() { return data::BTL_GetPlayerBestLevel(); }

double party_cmd_get_player_exp() { return data::BTL_GetPlayerExp(); }

double party_cmd_set_player_level(const double level) {
  data::level_state_t& player = data::lazy_change(data::game_tables().player_record);
  return data::compute_level_result(player, Int(level), tovrane::btconfig_level_cap(), false).kind;
}

double party_cmd_set_player_exp(const double exp) {
  data::level_state_t& player = data::lazy_change(data::game_tables().player_record);
  // A negative amount counts as 0, so -5 sets the experience to 0. The script gets the kind of the
  // outcome, not the new level.
  return data::set_level_exp(player, std::max(Int(exp), 0), tovrane::btconfig_level_cap()).kind;
}

bool party_cmd_set_bogy(double /*unused*/) { return false; }

void party_cmd_on_change_mp(const double change) {
  // The change comes first so that the gauge is refreshed from the new value. It is also made
  // outside a battle, where only the refresh is skipped.
  data::BTL_OnChangeMP(Int(change));
  if (VisitSystem() != nullptr) battle::visit::refresh_mp_gauge();
}

// ---- Valets ----

bool valet_cmd_is_alive(const double id) { return data::valet_stored_hp(Int(id)) >= 1.0; }

bool valet_cmd_is_exist(const double id) {
  const std::int32_t valet = Int(id);
  return valet != 0 && data::valet_exists(valet);
}

bool valet_cmd_is_active(const double id) {
  const std::int32_t valet = Int(id);
  // Looks only in the map of active valets, not in the valet table.
  return valet != 0 && data::valet_active_map(data::game_tables().valet_active).contains(valet);
}

double valet_cmd_get_level(const double id) { return data::valet_level(Int(id)); }

double valet_cmd_get_min_level(const double id) {
  const info::unitinf_t* const record = info::unitinf_find(Int(id));
  if (record == nullptr || record->type() != kValetKind) return 0;
  // The cast keeps the level within 0 to 255. The 0 returned above stands for an id without a
  // record or a unit of another kind.
  return static_cast<std::uint8_t>(record->default_level());
}

double valet_cmd_get_max_level(double /*id*/) { return data::valet_max_level(); }

double valet_cmd_get_exp(const double id) {
  const data::valet_record_t* const record = data::valet_record(Int(id));
  return record ? record->level.exp : 0;
}

double valet_cmd_get_remain_exp(const double id) { return data::valet_remaining_exp(Int(id)); }

// The width of the valet's current level in experience: where the next level begins less where
// this one begins. If they begin at 100 and 250, the answer is 150, however much the valet has
// already earned. A level below 1 is taken as 1.
double valet_cmd_get_tender_exp(const double id) {
  const std::int32_t level = std::clamp(data::valet_level(Int(id)), 1, kHighestTenderLevel);
  // A level without a row, or without a next row, begins at INT_MAX.
  const std::int32_t start = info::level_table_exp(level);
  const std::int32_t next = info::level_table_exp(level + 1);
  // INT_MAX marks a missing row, not a real amount, so the last level of the table gives 0 instead
  // of a huge gap.
  if (start == INT_MAX || next == INT_MAX) return 0;
  // Subtracting in 64 bits cannot overflow, and a next level that begins lower gives 0.
  return std::max<std::int64_t>(std::int64_t{next} - start, 0);
}

double valet_cmd_get_count() { return static_cast<double>(data::valet_table().size()); }

// Refused while a battle system exists. Otherwise the result tells whether the valet exists, not
// whether it is now active: switching off an existing valet returns true.
bool valet_cmd_set_active(const double id, const bool active) {
  if (VisitSystem() != nullptr) return false;
  const std::int32_t valet = Int(id);
  if (valet == 0) return false;
  const bool known = data::valet_exists(valet);
  // Runs for an unknown valet too, always with false, so an id without a record is never made
  // active here.
  data::set_valet_active(valet, known && active);
  return known;
}

double valet_cmd_set_level(const double id, const double level) {
  const std::int32_t valet = Int(id);
  data::valet_record_t* const record = ValetForChange(valet);
  const std::int32_t kind = record ? data::set_valet_record_level(*record, Int(level), false).kind : 0;
  // Comes after the level change so that it works from the new state. It is called even when there
  // is no record, where the returned kind is 0.
  data::raise_valet_best_exp(valet);
  return kind;
}

double valet_cmd_set_exp(const double id, const double exp) {
  const std::int32_t valet = Int(id);
  data::valet_record_t* const record = ValetForChange(valet);
  const std::int32_t kind =
      record ? data::set_level_exp(record->level, std::max(Int(exp), 0), data::valet_max_level()).kind : 0;
  data::raise_valet_best_exp(valet);
  return kind;
}

double valet_cmd_add_exp(const double id, const double change) {
  const std::int32_t valet = Int(id);
  data::valet_record_t* const record = ValetForChange(valet);
  // The change keeps its sign here, unlike the total in valet_cmd_set_exp, which is raised to at
  // least 0.
  const std::int32_t kind = record ? data::add_valet_record_exp(*record, Int(change)).kind : 0;
  data::raise_valet_best_exp(valet);
  return kind;
}

double valet_cmd_build_up(const double id, const double levels) {
  const std::int32_t valet = Int(id);
  const std::int32_t kind = data::build_up_valet(valet, Int(levels)).kind;
  data::raise_valet_best_exp(valet);
  return kind;
}

// Removes the valet from three places: the active map, the player's status and the valet table.
// Without a status store the second step is skipped and the others still run. True means only that
// the id was not 0.
bool valet_cmd_erase(const double id) {
  const std::int32_t valet = Int(id);
  if (valet == 0) return false;
  data::set_valet_active(valet, false);
  if (data::status_holder* const store = data::find_status_store()) {
    data::player_status_for_change(*store).valets.erase(valet);
  }
  data::valet_table_mut().erase(valet);
  return true;
}

void valet_cmd_reset_active() { data::reset_active_valets(); }

void valet_cmd_normalize_spoofer() {}
