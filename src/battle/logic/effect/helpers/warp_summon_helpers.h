// Helpers of the warp and of the effects that bring units onto the floor or change the allied
// party: the warp's widening and ordering of its targets; the summons' candidate cells, their
// order and shuffle, the angle-ordered ring around a unit, the shuffle of the kinds to summon;
// the ready allies, the weight sum, the cell difference and the valet record of a called ally.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <span>
#include <vector>

#include "battle/logic/draws/shuffles.h"
#include "battle/logic/status_snapshot.h"
#include "battle/stratum/grid_types.h"
#include "data/random/xorshift.h"
#include "data/state/tables/game_tables.h"
#include "data/weighted_pick.h"

namespace tovrane::info {
struct unitinf_t;
}

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::logic {

// ---- The warp ----

// The warp's targets before it computes: when some target's unit has a non-zero first side byte,
// every living unit of the floor (the player first) that is not yet a target is appended, in
// address order; then the list is sorted stably by the units' order numbers (the player 1, the
// others in registry order, units without a number last). Nothing changes when no target has
// that byte or the widening finds nobody new.
void widen_and_order_targets(snapshot_list_t& targets, system_t& system);

// ---- The summons ----

// (y, x, facing), each compared signed.
bool cell_facing_less(const candidate_cell_t& a, const candidate_cell_t& b);

using candidate_placement_test = std::function<bool(const candidate_cell_t&)>;
// The cells a called unit may take around the anchors: for each anchor and each of the eight
// directions d the cells `reach` and `reach` + 1 steps from its top-left cell, facing back
// ((d + 4) mod 8); sorted by `cell_facing_less`, repeats removed, kept when `placeable` accepts
// them (all of them when it accepts none). Without anchors the cells of `own_area` are taken,
// each facing 4. The list is shuffled on `stream`; while it is shorter than `units_to_place`, a
// further shuffled copy of the kept cells is appended. Cells beyond the 32-bit range are never
// made; an empty list draws nothing.
std::vector<candidate_cell_t> e_summon_candidates(std::span<const std::shared_ptr<unit::unit_t>> anchors,
                                                  std::int32_t reach, std::size_t units_to_place,
                                                  const candidate_placement_test& placeable,
                                                  const h_rect_t<int>& own_area, Xorshift::xorshift_t<32>& stream);

// The records' unit ids (first word), signed.
bool unit_record_less(const info::unitinf_t* a, const info::unitinf_t* b);
// Sorts the kinds to summon by `unit_record_less` (ties keep their order), then shuffles them on
// a copy of the controller's generator taken before that generator moves one step, so the
// controller moves exactly one step whatever the list's length. Answers the copy as the shuffle
// left it, for the further draws of the same use. The records must not be null.
Xorshift::xorshift_t<64> shuffle_summon_records(std::vector<const info::unitinf_t*>& records,
                                                Xorshift::xorshift_t<64>& controller_generator);

// a - b wrapped into [-period/2, period/2): both wrapped into [0, period) first, a raised by a
// period when below b. 0 for a period of 0 or less (or NaN).
float angle_delta(float a, float b, float period);

// The direction of a cell offset seen from a point: atan2 in double precision on the
// single-precision differences, rounded to single precision, plus a quarter turn; NaN for (0, 0).
float cell_angle(float dx, float dy);

// Ring cells by their angular distance from the unit's facing, ascending; equal keys (and NaN
// keys, for a unit without a facing) keep the scan order.
using angle_ordered_cells = std::vector<std::pair<float, horizontal_t<int>>>;
// Every cell one outside the area's edges, scanned row by row, keyed by the distance |d| of its
// angle from the area's centre (`cell_angle`) to the facing's angle, moved one float step down
// when d < 0 and one up otherwise: the cells in front first, and of two cells at the same
// distance the one to the negative side first. A facing of 8 or more has no angle: every key is
// NaN. An area off the floor has no ring.
angle_ordered_cells ring_cells_by_angle(const h_rect_t<int>& area, std::int32_t facing);

using unit_ref_list = std::vector<std::shared_ptr<unit::unit_t>>;
// Moves the ready allies (at least 1.0 HP, and an ally its master marks so or a unit holding
// passive 0x86) to the front in their order and answers the new end; the caller erases the rest.
unit_ref_list::iterator remove_unready_allies(unit_ref_list::iterator first, unit_ref_list::iterator last);

// The weights summed in order, from 0.0.
template <class Value>
double sum_weights(std::span<const data::weighted_t<Value>> entries) {
  double sum = 0.0;
  for (const data::weighted_t<Value>& entry : entries) sum += entry.weight;
  return sum;
}
template <class Value>
double sum_weights(const std::vector<data::weighted_t<Value>>& entries) {
  return sum_weights(std::span<const data::weighted_t<Value>>(entries));
}

// Appends to `out` the cells of `first` not in `second`, both sorted by row (y, then x): a cell
// k times in the first and m times in the second is appended max(k - m, 0) times.
void cell_set_difference(std::span<const horizontal_t<int>> first, std::span<const horizontal_t<int>> second,
                         std::vector<horizontal_t<int>>& out);

// The valet record of a called ally, given the summoner's level state: 0 when the unit can have
// no valet record (id 0, no master record); -1 when its kind may not join (bit 2 of byte 73 of
// its master record clear), and then no record is added; else the record (found, or made at the
// master's level) takes the level state and the answer is 1.
std::int32_t add_valet_record(std::int32_t id, const data::level_state_t& summoner_level);

}  // namespace tovrane::battle::logic
