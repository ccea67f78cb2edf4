// Computer-controlled units: the slots they add, the show-and-hide turn with its registry, and
// the complete-resistance tables with their entries.
#include "battle/unit/npc_unit.h"

#include <unordered_map>

#include "battle/system/system.h"
#include "data/config/bt_config.h"
#include "data/passive/unit_passives.h"

namespace tovrane::battle::unit {
namespace {

// Runs the show-and-hide turn of computer-controlled units and shares resistance tables among
// them. init_turn_state has to come first, as it sets `peeks`, which gates both turn methods, and
// marks the unit for registration. A turn then enters the unit in the program-wide list once, asks
// decide_turn and lets the system's services append the orders. Separately, units whose master ids
// have the same tens digit share one table, which lives as long as something owns it and whose
// entries are worked out on first request.
constexpr std::int32_t peeking_kind = 91;
constexpr std::int32_t whole_floor_kind = 29;
constexpr std::int32_t resist_kind_a = 3;
constexpr std::int32_t resist_kind_b = 5;
constexpr std::int32_t hide_decision = 1;
constexpr std::int32_t show_decision = 2;

bool in_resist_ranges(std::int32_t id) { return (id >= 110 && id <= 199) || (id >= 310 && id <= 399); }
// The hundreds are ignored, so 147 and 347 both give 4 and share a table. The accepted ranges
// leave out 100-109 and 300-309, so the digit runs from 1 to 9.
std::int32_t tens_digit(std::int32_t id) { return (id % 100) / 10; }

unit_services_t* services_of(const unit_t& unit) {
  return unit.system != nullptr ? unit.system->services : nullptr;
}

// The sets of master id `k`'s resistance passives; null when none of their floats reaches 1.0.
std::unique_ptr<const npc_unit_t::resist_sets_t> resist_sets_of(std::int32_t k) {
  auto sets = std::make_unique<npc_unit_t::resist_sets_t>();
  bool added = false;
  for (const info::passiveinf_t& record : info::passiveinf_run(k)) {
    // The record's kind selects the set group; records of other kinds are skipped.
    auto* target = record.passive_kind() == resist_kind_a   ? &sets->a
                   : record.passive_kind() == resist_kind_b ? &sets->b
                                                            : nullptr;
    if (target == nullptr) continue;
    for (std::size_t i = 0; i < 3; ++i) {
      // The three floats lie at offsets 32, 36 and 40. One record can enter its parameter in
      // several slots, and the sets absorb duplicates.
      if (record.field<float>(32 + 4 * i) >= 1.0f) {
        (*target)[i].insert(record.passive_param());
        added = true;
      }
    }
  }
  if (!added) return nullptr;
  return sets;
}

}  // namespace

npc_unit_t::npc_unit_t(const creation_record_t& record) : unit_t(record) {}

bool npc_unit_t::can_act() const { return !ai_stopped(); }

std::vector<horizontal_t<int>> npc_unit_t::planned_cells() const {
  unit_services_t* services = services_of(*this);
  return services != nullptr ? services->planned_cells(*this) : std::vector<horizontal_t<int>>{};
}

// All three conditions are needed: a hidden flag has no effect on a unit that does not peek.
bool npc_unit_t::ai_stopped() const { return peeks && ai && ai->hidden; }

double npc_unit_t::action_weight() const { return 0.0; }

void npc_unit_t::init_turn_state() {
  peeks = has_passive(peeking_kind);
  factor = 1.0;
  // -1 leaves registration to the first turn step; 1 makes register_for_turns return at once for
  // units that never peek.
  turn_registration = peeks ? -1 : 1;
}

std::shared_ptr<data::passive_map> npc_unit_t::make_passive_table() {
  auto table = std::make_shared<data::passive_map>();
  // Callers get an empty table, not null, when the unit has no master record.
  if (info == nullptr) return table;
  const bool extended =
      (type & (type_bits::enemy_second_form | type_bits::player_second_form | type_bits::ally_second_form)) != 0;
  data::passive_table_builder(*table, *info, skill_list().slots, extended);
  return table;
}

void npc_unit_t::configured_sight(sight_t& out, std::int32_t& range) {
  if (has_passive(whole_floor_kind)) {
    out = {0, true};
    return;
  }
  // 0 stands for "not read yet", so a configured 0 is looked up again on the next call. The
  // whole-floor case above leaves `range` untouched.
  if (range == 0) range = btconfig_int(96, 2);
  out = {range, false};
}

std::int32_t npc_unit_t::logic_decide_turn(bool flag) {
  unit_services_t* services = services_of(*this);
  return services != nullptr ? services->decide_turn(*this, flag) : 0;
}

void npc_unit_t::register_for_turns() {
  if (turn_registration >= 0) return;
  // Changed before the push so that later turn steps do not list the unit twice.
  turn_registration = 1;
  if (std::shared_ptr<object_t> self = weak_from_this().lock()) {
    // The list stores a weak reference, so being registered does not keep the unit alive.
    peeking_units().push_back(std::static_pointer_cast<npc_unit_t>(std::move(self)));
  }
}

std::int32_t npc_unit_t::take_turn(logic::order_list_t& orders, bool flag, logic::turn_context_t& context) {
  if (!peeks) return 0;
  // Registration precedes the decision, so a unit that decides to do nothing is registered as
  // well.
  register_for_turns();
  const std::int32_t decision = decide_turn(flag);
  unit_services_t* services = services_of(*this);
  if (decision == hide_decision) {
    if (services != nullptr) services->push_hide_orders(*this, orders, context);
    // The result reports the decision, not the orders: it is -1 even when there are no services to
    // append any.
    return -1;
  }
  if (decision == show_decision) {
    if (services != nullptr) services->push_show_orders(*this, orders, 0, context);
    return 1;
  }
  return 0;
}

std::int32_t npc_unit_t::take_turn_sub(logic::suborder_list_t& suborders) {
  if (!peeks) return 0;
  register_for_turns();
  const std::int32_t decision = decide_turn(true);
  unit_services_t* services = services_of(*this);
  if (decision == hide_decision) {
    if (services != nullptr) services->push_hide_suborders(*this, suborders);
    return -1;
  }
  if (decision == show_decision) {
    if (services != nullptr) services->push_show_suborders(*this, suborders);
    return 1;
  }
  return 0;
}

std::list<std::weak_ptr<npc_unit_t>>& peeking_units() {
  static std::list<std::weak_ptr<npc_unit_t>> units;
  return units;
}

std::shared_ptr<npc_unit_t::complete_resist_passives_t> npc_unit_t::complete_resist_passives() {
  const std::int32_t id = info != nullptr ? info->id() : 0;
  if (!in_resist_ranges(id)) return nullptr;
  const std::int32_t d = tens_digit(id);
  // The digit is compared because the unit's master id can change; 147 to 152 needs another table,
  // while 147 to 347 keeps this one.
  if (resist_cache != nullptr && resist_digit == d) return resist_table;
  // The map holds weak references, so a table goes away with its last owner. An expired or new
  // entry fails to lock and is filled with a fresh table below.
  static std::unordered_map<std::int32_t, std::weak_ptr<complete_resist_passives_t>> tables = [] {
    std::unordered_map<std::int32_t, std::weak_ptr<complete_resist_passives_t>> made(8);
    made.max_load_factor(1.0f);
    return made;
  }();
  std::shared_ptr<complete_resist_passives_t> table = tables[d].lock();
  if (!table) {
    table = std::make_shared<complete_resist_passives_t>();
    table->d = d;
    tables[d] = table;
  }
  // The owning pointer and the raw one are set together, so `resist_cache` points at a table this
  // unit keeps alive.
  resist_table = table;
  resist_cache = table.get();
  resist_digit = d;
  return table;
}

const npc_unit_t::resist_sets_t* complete_resist_entry(npc_unit_t::complete_resist_passives_t& table,
                                                       std::int32_t k) {
  if (!in_resist_ranges(k) || tens_digit(k) != table.d) return nullptr;
  // Ids up to 199 use the upper half: 147 gives 10 + 7 = 17 and 347 gives 7. The range test above
  // keeps the index within 0-19.
  npc_unit_t::resist_entry_t& entry = table.entries[static_cast<std::size_t>((k <= 199 ? 10 : 0) + k % 10)];
  // A null result is a valid answer, so a separate flag records that the search was done;
  // otherwise ids without resistances would be searched on every call.
  if (!entry.computed) {
    entry.kept = resist_sets_of(k);
    entry.computed = true;
  }
  // The table owns the sets, so the pointer is valid only while the table lives.
  return entry.kept.get();
}

}  // namespace tovrane::battle::unit
