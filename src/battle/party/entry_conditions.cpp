// The conditions the player and the allies bring onto a floor: their form and condition icons
// brought up to date, the party's entry conditions given once per visit, and the stored records
// of allies that stayed behind cleared. Members of `system_t` (battle/system/system.h).
#include <algorithm>
#include <unordered_set>

#include "battle/act/batch.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/conditions/condition_records.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/report/status_compare.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/unit_sides.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/passive/condition_passives.h"
#include "data/state/tables/status_store.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

// Signed variable 22 above 0 asks for the party's entry conditions; they are given once, after
// which it holds -1.
constexpr std::uint32_t entry_conditions_variable = 22;
// The skill whose condition rows (type 4) are the party's entry conditions.
constexpr std::int32_t entry_conditions_skill = 0x1000055;
constexpr std::int32_t condition_row_type = 4;
constexpr std::uint8_t valet_side_bit = 0x02;

// The duration column of a condition row for the unit: the third for a valet, the second for
// any other unit of the party, the first otherwise.
std::int32_t entry_duration_column(const unit::unit_t& unit) {
  const std::uint8_t side = logic::party_byte(unit);
  if ((side & valet_side_bit) != 0) return 2;
  return side != 0 ? 1 : 0;
}

// The unit records' ids hashed as their four bytes with FNV-1a (`unit_id_hash_t`).
using record_id_set = std::unordered_set<std::int32_t, unit_id_hash_t>;

}  // namespace

void system_t::apply_entry_conditions(unit::unit_t& unit, const node_ptr& chain, const bool reset) {
  bool changed = false;
  bool refresh_model = false;
  std::vector<std::int32_t> entry_ids;
  if (const data::condition_passive_map* held = unit.conditions(); held != nullptr && !held->empty()) {
    unit.remove_ended_conditions();
    data::entry_conditions_t scan = data::entry_condition_scan(*unit.conditions());
    entry_ids = std::move(scan.ids);
    if (scan.any) {
      changed = true;
      refresh_model = unit.set_form(unit.info, false, false, 0);
    }
  }

  logic::status_order_list reports;
  if (reset && data::get_signed(entry_conditions_variable) > 0) {
    data::set_ivalue(entry_conditions_variable, -1);
    const std::int32_t column = entry_duration_column(unit);
    for (const info::skillinf_t& row : info::skillinf_run(entry_conditions_skill)) {
      if (row.effect_type() != condition_row_type) continue;
      const std::int32_t id = logic::row_condition(row);
      if (!std::binary_search(entry_ids.begin(), entry_ids.end(), id)) continue;
      const info::conditioninf_t* condition = info::conditioninf_find(id);
      if (condition == nullptr) continue;
      const logic::condition_add_t added =
          logic::add_condition(nullptr, unit, *condition, 0, logic::row_duration(row, column), 0);
      if (!added.added) continue;
      changed = true;
      logic::report_unit_change(reports, unit, added.before, added.after, {}, nullptr, 0, 0);
    }
  }

  if (!interface || !chain) return;
  const Interface::interface_t& facade = *interface;
  const auto figure = static_cast<gameid::UNIT_ID>(unit.id);
  node_ptr tail = chain;
  if (!reports.empty()) {
    tail = tail->push(Interface::make_call_callback(*facade.impl, [this, reports = std::move(reports)] {
      if (interface) act::play_orders(*interface, reports);
    }));
  }
  if (refresh_model) {
    const logic::status_figure_t look =
        logic::status_figure_of(unit, unit.has_condition(logic::status_id::resized), false);
    tail = tail->push(Interface::make_modify_actor_callback(*facade.impl, figure, look.shape, look.size_factor,
                                                            look.veil_factor, 0, 0));
  }
  if (changed) {
    tail->push(facade.conditions(figure, logic::sorted_icon_conditions(unit), logic::passive_marks(unit)));
  }
}

void system_t::finish_party(const node_ptr& chain, const std::map<std::shared_ptr<unit::unit_t>, node_ptr>& placed) {
  // A chain that starts once every running one has finished.
  const auto after_running = [this]() -> node_ptr {
    return interface ? interface->root()->join_tails() : nullptr;
  };
  if (const std::shared_ptr<unit::unit_t> hero = player()) {
    apply_entry_conditions(*hero, chain ? chain : after_running(), true);
  }
  record_id_set present(8);
  present.max_load_factor(1.0f);
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) {
    const auto recorded = placed.find(ally);
    node_ptr ally_chain = recorded != placed.end() && recorded->second ? recorded->second : after_running();
    apply_entry_conditions(*ally, ally_chain, false);
    if (ally->info != nullptr) present.insert(ally->info->id());
  });

  // The stored records of allies that did not come onto the floor forget their conditions.
  data::status_holder& store = data::status_store();
  data::player_status_t& status = data::player_status_for_change(store);
  for (auto& [id, holder] : status.valets) {
    if (present.contains(id) || data::valet_status(holder).conditions.empty()) continue;
    data::valet_status_t& stale = data::valet_status_for_change(store, holder);
    stale.extra = 0;
    stale.conditions.clear();
  }
}

}  // namespace tovrane::battle
