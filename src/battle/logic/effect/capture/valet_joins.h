// Allies that join while a battle runs: made next to the player or on a given cell, their figure
// faded in when the discard order (or suborder) the callers append releases the hold token, their
// panel added to the cockpit; and the successor that answers a fallen ally's join request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/status_snapshot.h"
#include "battle/stratum/grid_types.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"
#include "data/weighted_pick.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
class valet_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// What a fallen ally that held passive 0x86 leaves in the floor state.
using join_request_t = data::join_request_t;

// The weighted valet ids of the successor list (battle parameter `list_id`, bit 0x800000 cleared,
// its first "deliverable" row), without the entries of `excluded`.
data::weighted_id_list successor_candidates(std::int32_t list_id, std::int32_t excluded);

struct created_valet_t {
  std::shared_ptr<std::int32_t> token;  // the hold token the figure's fade-in waits for
  std::shared_ptr<unit::valet_unit_t> unit;
};
// Makes the ally `valet_id` (keeping `value`) facing as the player, on `cell` or on a free cell
// near `area` (the player's area when none). Nothing for id 0 or when the ally may not join. The
// new ally does not act in the turn it joined and is queued as moved.
created_valet_t create_valet_unit(std::int32_t valet_id, std::int32_t value, std::optional<h_rect_t<int>> area,
                                  std::optional<horizontal_t<int>> cell, system_t& system);

// The join line: mode 1 with an id other than 0 and 1 names the id's category-1 text (battle text
// 0xF3); mode 2 the id's text as a plain string (0xF8); otherwise 0x5D. Each names the unit.
wstring_t valet_join_text(std::int32_t mode, const unit::unit_t& unit, std::int32_t id);

// An ally joins during an action: its snapshot appended to `snapshots` (and stored in `out` when
// given), then the token's discard, the cockpit panel and the join line as suborders.
unit::valet_unit_t* add_valet_unit_so(system_t& system, act::action_t& action, snapshot_list_t& snapshots,
                                      std::int32_t valet_id, std::int32_t value, std::optional<h_rect_t<int>> area,
                                      std::optional<horizontal_t<int>> cell, std::int32_t text_mode,
                                      std::int32_t text_id, status_snapshot_t** out);

// 1 when the valet (made when absent) is a guest and took `level`; -1 not a guest; 0 no record.
std::int32_t store_guest_valet_level(std::int32_t valet_id, const data::level_state_t& level);

// The ally joins as orders: the token's discard, its joining effect, its cockpit panel, its line.
unit::valet_unit_t* push_join_valet_orders(system_t& system, order_list& orders, std::int32_t valet_id,
                                           std::int32_t successor_list, horizontal_t<int> cell,
                                           std::int32_t fallen_valet);

// A successor of the fallen ally, picked on the floor state's summon stream, joins where it fell
// with the fallen ally's level when it is a guest and carries the successor mark; null when the
// list names nobody else.
unit::valet_unit_t* join_requested_valet(system_t& system, order_list& orders, const join_request_t& request);

// Takes the floor state's join request, when it holds one, and answers it with
// `join_requested_valet`: the successor that joined, or null (no request, or nobody to call).
// The request is gone either way.
unit::valet_unit_t* answer_join_request(system_t& system, order_list& orders);

}  // namespace tovrane::battle::logic
