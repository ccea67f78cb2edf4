// Pieces of the computer-controlled units' phase and its turn ends: the scope order of one unit's
// turn, the flush of a phase scope (addressed to the phase's actors), the passive filter of the
// phase and small callbacks the phase hands out. A fallen unit's death orders are
// `apply_hp_record` (orders/unit_state_orders.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/phase/scope_flushes.h"
#include "data/passive/passive_queries.h"

namespace tovrane::battle::unit {
class lower_t;
class unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// One scope of a unit's turn in the phase: `chained` keeps it behind the unit's orders and shows
// it at once; otherwise it runs on its own.
void push_scope_order(order_list& orders, const unit::unit_t& unit, std::int32_t scope_id,
                      const std::shared_ptr<unsigned int>& token, bool chained);
scope_open_t phase_scope_unit_lambda(order_list& orders);

// The batch as orders of the phase's actors (no single unit): hides, discards, the blind switch
// and the markers; `after_all` chains them behind the actors, discards always chain.
void flush_phase_scope_orders(scoped_t& batch, order_list& orders, const actor_ids& actors, bool after_all,
                              std::int32_t blind_mode, bool force_markers);
// `seeing` 0 stores blind mode 2, anything else 1.
scope_finish_t phase_scope_flush_lambda(order_list& orders, const actor_ids& actors, const bool& after_all,
                                        const std::uint8_t& seeing, const bool& force);

// A unit of the phase as the passive filter sees it.
struct phase_unit_entry_t {
  std::int32_t unit_id = 0;
  std::uint8_t side = 0;  // the unit's party byte
};
// Passives whose scope word (`param0`) names units of the phase: 0x2 a unit of the other side,
// 0x1 one of the same side, 0x4 the unit itself, tried in that order; the first found answers
// whether the phase value is one of `param1`-`param3`.
data::passive_predicate npc_phase_passive_filter(const std::vector<phase_unit_entry_t>& entries,
                                                 const std::int32_t& phase, const unit::unit_t& unit);

std::function<bool(const unit::lower_t&)> is_trap_lambda();
// Keeps a yes-or-no answer in the caller's flag.
std::function<void(bool)> store_flag_lambda(bool& flag);
// Hidden units count for the meddling check while they cover one of the cells (while `result` lives).
void check_meddling_cells(std::shared_ptr<meddling_scope_t>& result, std::span<const stratum::grid_no> cells);

}  // namespace tovrane::battle::logic
