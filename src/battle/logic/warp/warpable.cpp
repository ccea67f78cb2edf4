/*
 * Lets a unit that follows another act for a while from a recorded place, then sets it down again.
 * A request fixes both ends of the move when it is built, `may_warp` tests whether the mover can
 * use it now, and `get_warping` makes the warp and puts the mover on the borrowed place. Request
 * and mover refer to that warp weakly, so it lasts only while a caller holds it. `locate`, called
 * directly or by the destructor, picks the final place.
 */
#include "battle/logic/warp/warpable.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t kWarpRefusedA = 0x24000003;
constexpr std::int32_t kWarpRefusedB = 0x24000006;
constexpr std::int32_t kWarpRefusedC = 0x24000007;

warp_place_t place_of(const unit::unit_t& unit) { return {unit.area().left, unit.area().top, unit.dir}; }

std::int32_t unit_record_id(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

// A foe skill (byte 84 bit 5) without byte 81 bit 1.
bool is_warp_skill(const info::skillinf_t& row) {
  return (row.skill_flags5() & 0x20u) != 0 && (row.skill_flags3() & 0x02u) == 0;
}

// The mover's controller, when it has one.
const ai_t* controller_of(unit::unit_t& unit) {
  if (unit.ai != nullptr) return unit.ai.get();
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) return &get_ai(*npc);
  return nullptr;
}

// The facing from a cell toward the centre of a rectangle, in single precision; -1 for a zero
// or unknown offset.
std::int32_t facing_toward(const warp_place_t& from, const h_rect_t<int>& area) {
  const stratum::grid_fpoint centre = stratum::grid_rect_center(area);
  const stratum::grid_fpoint start = stratum::grid_point_to_float({from.x, from.y});
  return stratum::float_vector_direction(centre.x - start.x, centre.y - start.y);
}

// The cell of the mover's link record: the last live carrier's.
bool link_record_cell(const unit::unit_t& unit, warp_place_t& out) {
  // Searched from the back, past carriers that are gone. Only the cell is written, so the facing
  // the caller put in `out` stays.
  for (auto at = unit.carriers.rbegin(); at != unit.carriers.rend(); ++at) {
    if (const std::shared_ptr<const unit::carrier_t> carrier = at->lock()) {
      out.x = carrier->x;
      out.y = carrier->z;
      return true;
    }
  }
  return false;
}

}  // namespace

warp_place_t recorded_place(const std::uint32_t cell_index, const std::int32_t facing) {
  const horizontal_t<int> cell = stratum::grid_cell_from_index(static_cast<std::int32_t>(cell_index));
  return {cell.x, cell.y, facing};
}

warping_t::warping_t(const warp_locate_t& edges, std::weak_ptr<unit::unit_t> target, std::weak_ptr<unit::unit_t> mover)
    : target_(std::move(target)), mover_(std::move(mover)) {
  from_edge = edges.from_edge;
  to_edge = edges.to_edge;
}

warping_t::~warping_t() {
  // Does nothing after an earlier `locate`, so a mover that has moved on since is not pulled back.
  locate();
  target_.reset();
}

void warping_t::place(const warp_place_t& where) {
  const std::shared_ptr<unit::unit_t> mover = mover_.lock();
  if (!mover) return;
  // The far corner is rebuilt from the mover's own size: size 2 on cell (4, 7) gives {4, 7, 6, 9}.
  mover->has_area_t::area = {where.x, where.y, where.x + mover->size, where.y + mover->size};
  mover->dir = where.facing;
}

void warping_t::locate() {
  const std::shared_ptr<unit::unit_t> mover = mover_.lock();
  if (mover) {
    if (const std::shared_ptr<unit::unit_t> link = linked_unit(*mover)) {
      const h_rect_t<int> area = link->area();
      // Measured from the starting cell, not from the borrowed one the mover may still stand on;
      // -1 keeps the starting facing.
      const std::int32_t facing = facing_toward(from_edge, area);
      place({area.left, area.top, facing < 0 ? from_edge.facing : facing});
    } else if (warp_place_t cell{.facing = from_edge.facing}; link_record_cell(*mover, cell)) {
      place(cell);
    } else {
      place(from_edge);
    }
  }
  mover_.reset();
}

warpable_t::warpable_t() : tracking(data::global_object()) {}

warpable_t::warpable_t(const std::shared_ptr<unit::unit_t>& target_unit, const std::shared_ptr<unit::unit_t>& mover_unit)
    : tracking(data::global_object()), target(target_unit), mover(mover_unit), free(false), active(true) {
  // Read when the request is built, so a later move of the mover does not change where the warp
  // returns it.
  from_edge = place_of(*mover_unit);
  // Without a record the target's present place is borrowed instead; `may_warp` refuses a
  // non-player target in that case.
  const auto recorded = tracking.step_map.find(unit_record_id(*target_unit));
  to_edge = recorded != tracking.step_map.end() ? recorded_place(recorded->second.v, recorded->second.w)
                                                : place_of(*target_unit);
}

warpable_t::warpable_t(player_place_t, const std::shared_ptr<unit::unit_t>& player,
                       const std::shared_ptr<unit::unit_t>& mover_unit)
    : tracking(data::global_object()), target(player), mover(mover_unit), free(false), active(true) {
  from_edge = place_of(*mover_unit);
  to_edge = recorded_place(tracking.ref_id, tracking.ref_value);
}

std::shared_ptr<warping_t> warpable_t::get_warping() {
  if (!active) return nullptr;
  // While the warp lives, a repeated call shares it and does not place the mover again.
  if (std::shared_ptr<warping_t> live = warping.lock()) return live;
  auto made = std::make_shared<warping_t>(*this, target, mover);
  made->place(to_edge);
  warping = made;
  if (const std::shared_ptr<unit::unit_t> moved = mover.lock()) {
    // Only expired entries at the back are dropped. One beneath a live warp stays, so a reader
    // must still lock each entry.
    std::vector<std::weak_ptr<warping_t>>& list = moved->warp_list;
    while (!list.empty() && list.back().expired()) list.pop_back();
    list.push_back(made);
  }
  return made;
}

unit::unit_t* warpable_t::is_mover(unit::unit_t& unit) const {
  const std::shared_ptr<unit::unit_t> live = mover.lock();
  return live.get() == &unit ? &unit : nullptr;
}

bool warpable_t::may_warp(unit::unit_t& unit) const {
  if (is_mover(unit) == nullptr) return false;
  const std::shared_ptr<unit::unit_t> followed = target.lock();
  if (!followed) return false;
  const ai_t* const controller = controller_of(unit);
  if (controller == nullptr) return false;
  // The player is tracked by one flag and count, other units by an entry under their record id and
  // a second count. A count equal to the controller's mark refuses the warp.
  if ((party_byte(*followed) & 0x01u) != 0) {
    if (!tracking.step_flag || tracking.step_count == controller->tracking_mark_a) return false;
  } else if (!tracking.step_map.contains(unit_record_id(*followed)) ||
             tracking.step_count_b == controller->tracking_mark_b) {
    return false;
  }
  const h_rect_t<int> from = followed->area();
  const h_rect_t<int> to = unit.area();
  // The larger axis distance between the top-left cells: (5, 9) and (2, 8) give max(3, 1) = 3,
  // which needs a chain count of at least 3. The 64-bit difference keeps extreme coordinates from
  // overflowing. Without a system the count is 0, so only the same cell passes.
  const std::int64_t distance = std::max(std::llabs(std::int64_t{from.left} - to.left),
                                         std::llabs(std::int64_t{from.top} - to.top));
  const std::size_t chain = unit.system != nullptr ? unit.system->chain_living_count() : 0;
  if (distance > static_cast<std::int64_t>(chain)) return false;
  if (unit.has_condition(kWarpRefusedA) || unit.has_condition(kWarpRefusedB)) return false;
  return !unit.has_condition(kWarpRefusedC);
}

bool warpable_t::allows_skill(const unit::unit_t&, const info::skillinf_t& row) const {
  return free || is_warp_skill(row);
}

void filter_warp_skills(const warpable_t&, std::vector<warp_skill_candidate_t>& candidates) {
  // Judges the table's row for the id, not the candidate's own record. The request plays no part,
  // so a free one is filtered the same way.
  std::erase_if(candidates, [](const warp_skill_candidate_t& candidate) {
    if (candidate.record == nullptr) return true;
    const info::skillinf_t* const row = info::skillinf_find(candidate.record->id());
    return row == nullptr || !is_warp_skill(*row);
  });
}

}  // namespace tovrane::battle::logic
