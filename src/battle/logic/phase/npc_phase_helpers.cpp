/*
 * Turns the scope events and view batches of a computer-controlled phase into orders, and answers
 * the phase's passive and floor-object questions. A scope is opened by pushing its order and
 * finished by flushing its batch onto the same list. The lambdas capture their flags by reference,
 * so a change made between creating and calling them takes effect.
 */
#include "battle/logic/phase/npc_phase_helpers.h"

#include "battle/logic/unit_sides.h"
#include "battle/logic/view/view_batch.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::int32_t kOtherSideScope = 0x2;
constexpr std::int32_t kSameSideScope = 0x1;
constexpr std::int32_t kSelfScope = 0x4;

}  // namespace

void push_scope_order(order_list& orders, const unit::unit_t& unit, const std::int32_t scope_id,
                      const std::shared_ptr<unsigned int>& token, const bool chained) {
  // Held apart from the list until its detached mark is set, then ownership passes to the list.
  std::unique_ptr<act::scope_t> order = make_scope(unit, scope_id, token, chained);
  if (!chained) order->detached = true;
  orders.push_back(std::move(order));
}

scope_open_t phase_scope_unit_lambda(order_list& orders) {
  return [&orders](unit::unit_t& unit, const std::int32_t scope_id, const std::shared_ptr<unsigned int>& token,
                   const bool chained) { push_scope_order(orders, unit, scope_id, token, chained); };
}

void flush_phase_scope_orders(scoped_t& batch, order_list& orders, const actor_ids& actors, const bool after_all,
                              const std::int32_t blind_mode, const bool force_markers) {
  // Hides and the screen follow after_all through opposite pairs of flags, while the discards pair
  // stays fixed.
  flush_form_t form;
  form.units = &actors;
  form.hides = {after_all, !after_all};
  form.hide_timing = after_all;
  form.discards = {true, false};
  form.screen = {after_all, !after_all};
  form.force_markers = force_markers;
  flush_batch(orders, batch, form, blind_mode);
}

scope_finish_t phase_scope_flush_lambda(order_list& orders, const actor_ids& actors, const bool& after_all,
                                        const std::uint8_t& seeing, const bool& force) {
  return [&orders, &actors, &after_all, &seeing, &force](scoped_t&& batch) {
    // The mode is worked out when the batch arrives, from the value seeing has then.
    flush_phase_scope_orders(batch, orders, actors, after_all, seeing == 0 ? 2 : 1, force);
  };
}

data::passive_predicate npc_phase_passive_filter(const std::vector<phase_unit_entry_t>& entries,
                                                 const std::int32_t& phase, const unit::unit_t& unit) {
  return [&entries, &phase, &unit](const info::passiveinf_t& record) {
    const std::int32_t scope = record.param(0);
    // Sides are compared as zero or non-zero, so differing non-zero party bytes count as one side.
    const bool own_side = party_byte(unit) != 0;
    const auto any_entry = [&entries](const auto& test) {
      for (const phase_unit_entry_t& entry : entries) {
        if (test(entry)) return true;
      }
      return false;
    };
    // The unit's own entry also satisfies 0x1. With scope 0x6 and a list holding only the unit
    // itself, 0x2 finds nothing and 0x4 does, so the phase value then decides.
    const bool found =
        ((scope & kOtherSideScope) != 0 && any_entry([own_side](const phase_unit_entry_t& e) { return (e.side != 0) != own_side; })) ||
        ((scope & kSameSideScope) != 0 && any_entry([own_side](const phase_unit_entry_t& e) { return (e.side != 0) == own_side; })) ||
        ((scope & kSelfScope) != 0 && any_entry([&unit](const phase_unit_entry_t& e) { return e.unit_id == unit.id; }));
    if (!found) return false;
    return phase == record.param(1) || phase == record.param(2) || phase == record.param(3);
  };
}

std::function<bool(const unit::lower_t&)> is_trap_lambda() {
  // The pointer form of the cast yields null for other object types instead of throwing.
  return [](const unit::lower_t& object) { return dynamic_cast<const unit::ltrap_t*>(&object) != nullptr; };
}

std::function<void(bool)> store_flag_lambda(bool& flag) {
  return [&flag](const bool answer) { flag = answer; };
}

void check_meddling_cells(std::shared_ptr<meddling_scope_t>& result, const std::span<const stratum::grid_no> cells) {
  // The new scope is built before the assignment lets go of the one result held, so the two
  // overlap for a moment.
  result = treat_meddling_on_cells(std::deque<stratum::grid_no>(cells.begin(), cells.end()));
}

}  // namespace tovrane::battle::logic
