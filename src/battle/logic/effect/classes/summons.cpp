// The ally summons: the player's chosen valet (`summon_t`), the switch that sends a special ally
// away or calls one valet (`s_summon_t`) and the random summon of owned valets (`r_summon_t`).
// Each works once per use; a summon that replaces the allies checks that its valet can join
// before anyone leaves, so a refused summon leaves the party as it was.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/draws/draws.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/effect/capture/valet_joins.h"
#include "battle/logic/effect/classes/summon_effects.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/warp_summon_helpers.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/cell_placement.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_param.h"
#include "data/drop/game_mode.h"
#include "data/progress/level_rules.h"
#include "data/progress/valet_table.h"
#include "data/random/uniform_shuffle.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/floor_summons.h"
#include "data/state/tables/game_tables.h"
#include "data/text/bt_text_markup.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t text_summon_refused = 241;
constexpr std::int32_t random_join_text = 1;
constexpr std::uint32_t record_id_flag = 0x800000u;
constexpr std::uint8_t guest_flag = 0x04;  // byte 73 of a master record

using unit_list = std::vector<std::shared_ptr<unit::unit_t>>;

// The floor refuses summons while the variant flag of its initialisation is set.
bool floor_refuses_summons() { return data::game_mode_state().adjust_flag != 0; }

// The refusal line, naming the valet, at moment 5.
void refuse_summon(act::action_t& act, const std::int32_t valet_id) {
  make_show_log5(act, compose_bt_line(text_summon_refused,
                                      [valet_id](bt_message_t& message) { message.categorized_name_colored(valet_id); }));
}

// Whether the valet can join once the `leaving` allies are gone: an id with a unit record, a
// player on the floor, and no unit of the valet left standing.
bool can_join_after(system_t& system, const std::int32_t valet_id, const unit_list& leaving) {
  if (valet_id == 0 || valet_id == -1 || info::unitinf_find(valet_id) == nullptr || !system.player()) return false;
  const std::shared_ptr<unit::unit_t> standing = system.valet_unit_on_floor(valet_id, false);
  return !standing || std::ranges::find(leaving, standing) != leaving.end();
}

h_rect_t<int> user_area(const status_snapshot_t& user) { return user.unit->area(); }

// The level record a guest valet called by the switch takes: the player's when the record asks for
// it and a player stands on the floor, else the anchor's.
data::level_state_t summoner_level_record(system_t& system, const bool player_level, unit::unit_t& anchor) {
  if (player_level && system.player()) return data::player_record();
  if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&anchor)) return data::valet_data(valet->valet_id).level;
  if ((anchor.type & unit::type_bits::player) != 0) return data::player_record();
  return data::level_state_at(anchor.level());
}

// The switch's draw from the skill's "deliverable" list (stage 0, weights not split): guests and
// owned valets that are not on the floor, on a private copy of the summon stream; 0 when none.
std::int32_t draw_deliverable_valet(system_t& system, const info::skillinf_t& record) {
  const value_node& entry = btparam_find(static_cast<std::int32_t>(static_cast<std::uint32_t>(record.id()) &
                                                                   ~record_id_flag));
  weighted_unit_list candidates = btparam_deliverable_units(entry, 0);
  std::erase_if(candidates.entries, [&system](const data::weighted_t<const info::unitinf_t*>& candidate) {
    const info::unitinf_t& master = *candidate.value;
    const bool guest = (master.flags6() & guest_flag) != 0;
    return (!guest && !data::valet_exists(master.id())) || system.valet_unit_on_floor(master.id(), false) != nullptr;
  });
  if (candidates.entries.empty()) return 0;
  Xorshift::xorshift_t<32> draws = draw_copy(data::summon_stream());
  const auto* picked = data::weighted_pick(
      draws, std::span<const data::weighted_t<const info::unitinf_t*>>(candidates.entries),
      sum_weights(candidates.entries));
  return picked != nullptr ? picked->value->id() : 0;
}

// Where the switch's valet comes in: the replaced ally's own cell, and the cell that ally follows
// (its controller's follow cell) once one is recorded: a new controller holds 0, the grid's
// corner, until its unit first follows someone, and -1 is none.
struct replaced_spot_t {
  horizontal_t<int> own;
  std::optional<horizontal_t<int>> followed;
};

replaced_spot_t replaced_spot(unit::unit_t& ally) {
  replaced_spot_t spot{{ally.area().left, ally.area().top}, std::nullopt};
  if (auto* const follower = dynamic_cast<unit::npc_unit_t*>(&ally)) {
    const std::int32_t follow_cell = get_ai(*follower).leader_cell;
    const horizontal_t<int> cell = stratum::grid_cell_from_index(follow_cell);
    if (follow_cell > 0 && stratum::grid_index(cell) == follow_cell) spot.followed = cell;
  }
  return spot;
}

// The follow cell once the allies left, when the valet can stand there; else the own cell. The
// join takes the cell as it is, so a follow cell under the ally's leader would stack them.
horizontal_t<int> replacement_cell(system_t& system, const replaced_spot_t& spot, const std::int32_t valet_id) {
  constexpr std::int32_t unit_placement_mode = 1;  // open and free of other units
  if (spot.followed && is_cell_placeable(system, *spot.followed, valet_id, 1, unit_placement_mode, false)) {
    return *spot.followed;
  }
  return spot.own;
}

}  // namespace

bool summon_t::before_compute(const snapshot_list_t& targets) {
  auto& owned = const_cast<snapshot_list_t&>(targets);
  owned.clear();
  const std::int32_t valet_id = context->subject_id;
  if (floor_refuses_summons()) {
    refuse_summon(*act, valet_id);
    return false;
  }
  unit_list allies = system->allies_present(false);
  if (!can_join_after(*system, valet_id, allies)) return false;
  withdraw_valets_so(*system, *act, allies, false);
  unit::valet_unit_t* const joined = add_valet_unit_so(*system, *act, owned, valet_id, 0, user_area(*user),
                                                       std::nullopt, 0, 0, nullptr);
  if (joined == nullptr) return false;
  act->focus_area = joined->area();
  return true;
}

bool r_summon_t::before_compute(const snapshot_list_t& targets) {
  auto& owned = const_cast<snapshot_list_t&>(targets);
  std::vector<std::int32_t> candidates;
  for (const auto& [id, valet] : data::valet_table()) {
    if (valet.hidden == 0 && system->valet_unit_on_floor(id, false) == nullptr) candidates.push_back(id);
  }
  Xorshift::xorshift_t<32> draws = draw_copy(data::summon_stream());
  if (candidates.empty()) return false;
  Xorshift::uniform_shuffle(candidates, draws);

  const effect_params_t& block = *params_of(record);
  const std::int32_t wanted = block.field<std::int32_t>(0x00);
  const std::int32_t condition_id = block.field<std::int32_t>(0x04);
  const info::conditioninf_t* const condition = condition_id != 0 ? info::conditioninf_find(condition_id) : nullptr;
  data::random_summon_done(data::floor_state_for_change(data::battle_state())) = true;

  std::int32_t joined = 0;
  while (joined < wanted && !candidates.empty()) {
    const std::int32_t valet_id = candidates.back();
    candidates.pop_back();
    unit::valet_unit_t* const unit = add_valet_unit_so(*system, *act, owned, valet_id, record->id(),
                                                       user_area(*user), std::nullopt, 0, random_join_text, nullptr);
    if (unit == nullptr) continue;
    if (condition != nullptr) add_condition(unit, *unit, *condition, 0, block.field<std::int32_t>(0x08), 0);
    ++joined;
  }
  return joined > 0;
}

bool s_summon_t::before_compute(const snapshot_list_t& targets) {
  auto& owned = const_cast<snapshot_list_t&>(targets);
  owned.clear();
  unit_list allies = system->allies_present(false);

  unit_list special = allies;
  special.erase(remove_unready_allies(special.begin(), special.end()), special.end());
  if (!special.empty()) {
    withdraw_valets_so(*system, *act, special, false);
    return true;
  }

  const effect_params_t& block = *params_of(record);
  std::int32_t valet_id = block.field<std::int32_t>(0x00);
  if (valet_id == 0) return false;
  if (valet_id == -1) {
    const std::int32_t drawn = draw_deliverable_valet(*system, *record);
    if (drawn != 0) valet_id = drawn;
  }
  if (floor_refuses_summons()) {
    refuse_summon(*act, valet_id);
    return false;
  }
  if (!can_join_after(*system, valet_id, allies)) return false;

  const bool player_level = block.field<std::int32_t>(0x08) != 0;
  unit::unit_t& anchor = allies.empty() ? *user->unit : *allies.front();
  const std::int32_t text_id = !allies.empty() && anchor.info != nullptr ? anchor.info->id() : 0;
  const std::optional<replaced_spot_t> spot =
      allies.empty() ? std::nullopt : std::optional<replaced_spot_t>(replaced_spot(anchor));
  add_valet_record(valet_id, summoner_level_record(*system, player_level, anchor));
  withdraw_valets_so(*system, *act, allies, true);  // `anchor` may be gone from here on
  std::optional<horizontal_t<int>> cell;
  if (spot) cell = replacement_cell(*system, *spot, valet_id);

  status_snapshot_t* snapshot = nullptr;
  unit::valet_unit_t* const joined = add_valet_unit_so(*system, *act, owned, valet_id, record->id(), user_area(*user),
                                                       cell, player_level ? 2 : 1, text_id, &snapshot);
  if (joined == nullptr) return false;
  if (const info::conditioninf_t* condition = info::conditioninf_find(block.field<std::int32_t>(0x04))) {
    const condition_add_t added = add_condition(joined, *joined, *condition, 0, default_duration, 0);
    if (snapshot != nullptr) {
      report_condition_change(*this, subject_for_unit(*act, *joined), *snapshot, *condition, added.before, true);
    }
  }
  act->focus_area = joined->area();
  return true;
}

}  // namespace tovrane::battle::logic
