// The battle logic's placement helpers: the ally order, the blocking-unit search behind the swap
// test of the player's side, the room-state test and the floor-object predicate.
#include "battle/logic/placement/placement_helpers.h"

#include <algorithm>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::logic {
namespace {

// Decides which units keep another from standing on an area, whether an area lies in a room, and
// which floor objects obstruct. Unless other helpers are installed, placement_helpers() returns an
// object that forwards to the free functions here, so both routes give the same answer. The
// blocking search first passes over allies that may swap, judged by ally_free_to_swap and the keys
// of ally_order_key, and only then tests for overlap. Rectangles are half-open, so two that merely
// share an edge do not overlap.
bool areas_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// An ally the acting unit of the player's side may swap with, whatever the order: free of holds
// and still to act this turn.
bool ally_free_to_swap(unit::unit_t& acting, unit::unit_t& other) {
  // An acting unit with party byte 0 stops here, so for it the search passes over nobody and every
  // overlap can block.
  if ((party_byte(other) & 0x02u) == 0 || party_byte(acting) == 0) return false;
  if (other.hold != nullptr || !other.held_by.expired()) return false;
  if (get_unit_log(other).acted) return false;
  auto* const computer = dynamic_cast<unit::npc_unit_t*>(&other);
  return computer == nullptr || !get_ai(*computer).turn_flags[0];
}

class battle_placement_helpers_t final : public placement_helpers_t {
 public:
  std::shared_ptr<unit::unit_t> swap_blocker(unit::unit_t& unit, const h_rect_t<int>& area) override {
    return find_blocking_unit(unit, area, nullptr);
  }
  bool rect_in_room(const system_t& battle, const h_rect_t<int>& area) override {
    return logic::rect_in_room(battle, area);
  }
};

placement_helpers_t*& installed_placement_helpers() {
  static placement_helpers_t* installed = nullptr;
  return installed;
}

}  // namespace

placement_helpers_t& placement_helpers() {
  static battle_placement_helpers_t own;
  placement_helpers_t* installed = installed_placement_helpers();
  return installed != nullptr ? *installed : own;
}

void set_placement_helpers(placement_helpers_t* helpers) { installed_placement_helpers() = helpers; }

ally_order_key_t ally_order_key(const unit::unit_t& unit) {
  const std::uint8_t party = party_byte(unit);
  // Tested before the ally cast, so a unit with this bit gets the leading key whatever its other
  // bits are.
  if ((party & 0x01u) != 0) return {-1, 0};
  if (party == 0) return {};
  const auto* const ally = dynamic_cast<const unit::valet_unit_t*>(&unit);
  if (ally == nullptr) return {};
  return {ally->order, static_cast<std::uint8_t>(ally->order_flag ? 1 : 0)};
}

bool ally_order_before(const ally_order_key_t& a, const ally_order_key_t& b) {
  // The flag outweighs the value: keys (5, 0), (9, 0) and (2, 1) stand in that order.
  if (a.flag == b.flag) return a.value < b.value;
  return a.flag == 0;
}

std::shared_ptr<unit::unit_t> find_blocking_unit(unit::unit_t& acting, const h_rect_t<int>& area,
                                                 const blocking_unit_test& counts) {
  if (acting.system == nullptr) return nullptr;
  const ally_order_key_t acting_key = ally_order_key(acting);
  for (const auto& [id, other] : acting.system->units) {
    if (other == nullptr || other.get() == &acting) continue;
    // With an acting key of (5, 0), a free ally at (9, 0) is passed over, while one at (3, 0)
    // still blocks if it overlaps.
    if (ally_free_to_swap(acting, *other) && ally_order_before(acting_key, ally_order_key(*other))) continue;
    if (areas_overlap(other->area(), area) && (!counts || counts(*other))) return other;
  }
  return nullptr;
}

bool rect_in_room(const system_t& battle, const h_rect_t<int>& area) {
  const stratum::floor_t* floor = battle.floor.floor.get();
  if (floor == nullptr) return false;
  // A single room must hold the whole area; one that spans two adjoining rooms fails. Touching the
  // room's edges is allowed.
  return std::any_of(floor->roomRects.begin(), floor->roomRects.end(), [&area](const h_rect_t<int>& room) {
    return room.left <= area.left && area.right <= room.right && room.top <= area.top && area.bottom <= room.bottom;
  });
}

unit::lower_predicate placement_obstacle(std::int32_t object_id) {
  return [object_id](const unit::lower_t& object) {
    // An object without a record reads as kind 0 and so stays an obstacle, even when its id
    // matches.
    const std::int32_t kind = object.info != nullptr ? object.info->type() : 0;
    return !(kind >= 6 && kind <= 11 && object.id == object_id);
  };
}

}  // namespace tovrane::battle::logic
