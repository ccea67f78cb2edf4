// The turn's condition advance of a unit and of the player, and the turn end's condition step.
#include "battle/logic/turn_end/condition_advance.h"

#include <climits>
#include <utility>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/passives/upkeep_callbacks.h"
#include "battle/logic/report/status_reports.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "data/passive/condition_passives.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {

void unit_services_t::advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result) {
  logic::advance_unit_conditions(unit, result);
}

void unit_services_t::advance_player_conditions(unit::player_unit_t& player,
                                                unit::advance_conditions_result_ex& result) {
  logic::advance_player_conditions(player, result);
}

}  // namespace tovrane::battle

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t turn_variable = 32;       // the game's count of player turns
constexpr std::int32_t regranting_kind = 135;    // passives that give their condition back for good
constexpr std::uint8_t player_bit = 0x01;
constexpr std::uint8_t companion_bit = 0x02;

// A step of an alternation: off without a phase, else the phase and off in turn.
std::int32_t alternate(const std::int32_t word, const std::int32_t phase) {
  // With a phase of 3 the word runs 0, 3, 0, 3; a phase of 0 resets it whatever it held.
  if (phase == 0) return 0;
  return word == 0 ? phase : 0;
}

// The pairings of the player's turn go with it.
void clear_turn_pairings() {
  data::floor_state_holder& holder = data::battle_state();
  const data::floor_state_t& state = data::floor_state(holder);
  // The state is looked at through the read accessor first, so it is opened for change only when
  // there is something to clear.
  if (state.pair_map.empty() && !state.flag_b) return;
  data::floor_state_t& changed = data::floor_state_for_change(holder);
  changed.pair_map.clear();
  changed.flag_b = false;
}

// Every trap with a life loses one; those at 0 leave the floor-object list, whose version moves
// once for them all.
void age_traps(system_t& system, unit::advance_conditions_result_ex& result) {
  // The loop walks its own copy of the entries, because `erase_id` below takes entries out of the
  // live list.
  const std::vector<unit::cell_entry> entries = system.cells.entries();
  for (const unit::cell_entry& entry : entries) {
    auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(entry.object);
    // A life of `no_trap_count` or more marks a trap that does not age; it is neither counted down
    // nor reported.
    if (!trap || trap->rem >= unit::no_trap_count) continue;
    // The guard keeps the decrement from overflowing at the lowest integer. A life of 3 becomes 2
    // and ticks on; a life of 1 becomes 0 and the trap goes in this same turn.
    if (trap->rem != INT_MIN) --trap->rem;
    if (trap->rem > 0) {
      result.ticking_traps.push_back(std::move(trap));
      continue;
    }
    result.trap_expired = true;
    // The id is read before the pointer is moved into the result, which leaves `trap` empty.
    system.cells.erase_id(trap->id);
    result.expired_traps.push_back(std::move(trap));
  }
  if (result.trap_expired) system.cells.bump();
}

std::uint32_t timed_masks(const battle_flags_t& flags) {
  std::uint32_t bits = 0;
  for (const auto& [turns, mask] : flags.extras) bits |= mask;
  return bits;
}

// Each timed bit loses a turn; those below 0 go, and the combined mask is made again.
void age_timed_bits(battle_flags_t& flags, unit::advance_conditions_result_ex& result) {
  bool erased = false;
  for (auto pair = flags.extras.begin(); pair != flags.extras.end();) {
    // The test comes before the decrement, so an entry stored with 2 survives two advances as 1
    // and 0 and is erased by the third.
    if (pair->first > 0) {
      --pair->first;
      ++pair;
      continue;
    }
    // The old mask is taken once, before the first erase, while the bits about to go are still in
    // it. The report later compares it with the mask that remains.
    if (!result.timed_bits_expired) {
      result.timed_bits_expired = true;
      result.bits_before = timed_masks(flags);
    }
    pair = flags.extras.erase(pair);
    erased = true;
  }
  // Counting down alone leaves the masks as they were, so the combined mask is rebuilt only after
  // an erase.
  if (erased) flags.update();
}

// The party-linked conditions that ran out on the player leave every companion.
void remove_linked_conditions(system_t& system, const std::vector<std::int32_t>& expired, order_list& orders,
                              const std::shared_ptr<unit::unit_t>& source) {
  // Companions are gathered first, so that no condition is removed and no order is built while
  // `system.units` is being walked. The shared pointers also keep them alive through the second
  // loop.
  std::vector<std::shared_ptr<unit::unit_t>> companions;
  for (const auto& [id, held] : system.units) {
    if (held && (party_byte(*held) & companion_bit) != 0) companions.push_back(held);
  }
  for (const std::shared_ptr<unit::unit_t>& companion : companions) {
    for (const std::int32_t id : expired) {
      const data::condition_change_t removed = companion->filter_conditions(id);
      if (!removed.changed) continue;
      // The caches go before the held ids are read again for the report, which sets them against
      // the ids from before the removal. A companion that did not hold the condition gets no
      // orders.
      companion->drop_caches();
      report_unit_change(orders, *companion, removed.before, held_condition_ids(*companion), {}, source, 0, 0);
      push_condition_icons(orders, *companion, source);
    }
  }
}

void report_player_advance(unit::unit_t& unit, const unit::advance_conditions_result_ex& result, order_list& orders,
                           const std::shared_ptr<unit::unit_t>& source) {
  system_t* const system = unit.system;
  if (result.timed_bits_expired && system != nullptr && system->flags) {
    // By now the expired entries are erased, so this is the mask after the advance, to be set
    // against `bits_before`.
    const std::uint32_t now = timed_masks(*system->flags);
    const auto markers = static_cast<std::int32_t>(system->flags->combined());
    report_marker_change(orders, unit, result.bits_before, now, markers, source);
  }
  if (result.trap_expired) {
    // The report takes raw pointers; the shared ones in `expired_traps` keep the traps alive
    // although the floor list has dropped them.
    std::vector<unit::lower_t*> removed;
    for (const std::shared_ptr<unit::ltrap_t>& trap : result.expired_traps) removed.push_back(trap.get());
    report_removed_objects(orders, unit, removed, source);
  }
  for (const std::shared_ptr<unit::ltrap_t>& trap : result.ticking_traps) {
    shared_order footer;
    push_footer(footer, unit, source, trap->id, trap->full_name());
    orders.push_back(std::move(footer));
  }
}

}  // namespace

void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result) {
  const data::condition_passive_map* table = unit.conditions();
  if (table != nullptr && !table->empty()) {
    // The halving condition and the kind-56 passives are read before the table is opened for
    // change. If the halving condition itself runs out in this advance, the step is still halved.
    const bool halved = unit.has_condition(halving_condition);
    const data::passive_counts_t lengthening = unit.collect_passives(step_passive_kind);
    const std::uint8_t side = party_byte(unit);
    // Only a unit with the player bit collects the party-linked conditions that ran out;
    // `condition_turn_end` then takes them from the companions. Other units pass null and their
    // list stays empty.
    std::vector<std::int32_t>* linked = (side & player_bit) != 0 ? &result.expired_linked : nullptr;
    data::condition_change_t change = data::advance_condition_passives(
        unit.conditions_for_change(), lengthening, halved, (side & companion_bit) != 0, linked);
    result.changed = change.changed;
    result.ids_before = std::move(change.before);
    if (result.changed) unit.drop_caches();
  }
  log_t& controller = get_unit_log(unit);
  // This lies outside the table check, so the word alternates even for a unit without conditions.
  controller.alternate_turn = alternate(controller.alternate_turn, unit.passive_pair_28());
}

void advance_player_conditions(unit::player_unit_t& player, unit::advance_conditions_result_ex& result) {
  system_t* const system = player.system;
  // Read before the base advance, so the `tw` count and the trap ageing below both follow the
  // state the advance started from.
  const bool stopped = system != nullptr && system->time_stopped();
  advance_unit_conditions(player, result);
  if (system != nullptr) {
    ++system->ex;
    if (stopped) ++system->tw;
  }
  // The turn variable, the pairings and the controller's flag are stepped even for a player
  // without a system; only the counters, traps and timed bits need one.
  data::set_ivalue(turn_variable, data::get_signed(turn_variable) + 1);
  clear_turn_pairings();
  pc_t& controller = get_pc(player);
  // While the passive pair is nonzero the flag flips on each advance: true, false, true. Once it
  // is zero, the flag falls back to false.
  controller.extra_turn = player.passive_pair_27() != 0 && !controller.extra_turn;
  if (system == nullptr) return;
  // Stopped time holds the traps but not the timed bits, which age either way.
  if (!stopped) age_traps(*system, result);
  if (system->flags) age_timed_bits(*system->flags, result);
}

void condition_turn_end(unit::unit_t& unit, order_list& orders, const std::shared_ptr<unit::unit_t>& source,
                        const bool skip) {
  if (unit.has_passive(regranting_kind)) {
    // Collected first: a condition given back joins the table the passives are read from.
    const data::passive_predicate regrant = granted_condition_filter(unit);
    for (const auto& [record, count] : unit.collect_passives(regranting_kind)) regrant(*record);
  }
  // The skip comes after the regranting, so conditions are given back even in a turn in which
  // nothing ages.
  if (skip) return;
  std::shared_ptr<unit::advance_conditions_result_t> result;
  // The unit supplies the result object; its dynamic type decides below whether the player's traps
  // and timed bits are reported too. A null result means there is nothing to report.
  unit.advance_conditions(result);
  if (!result) return;
  if (result->changed) {
    report_unit_change(orders, unit, result->ids_before, held_condition_ids(unit), {}, source, 0, 1);
    push_condition_icons(orders, unit, source);
  }
  if (const auto* player = dynamic_cast<const unit::advance_conditions_result_ex*>(result.get())) {
    report_player_advance(unit, *player, orders, source);
  }
  // Runs last, so the companions' removals follow the player's own change in the order list.
  if ((party_byte(unit) & player_bit) != 0 && !result->expired_linked.empty() && unit.system != nullptr) {
    remove_linked_conditions(*unit.system, result->expired_linked, orders, source);
  }
}

}  // namespace tovrane::battle::logic
