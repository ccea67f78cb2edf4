// Small helpers on battle units that live beside the act views (the battle logic calls them).
// The eight-direction helper is `stratum::direction8_from_vector`, the global generator step
// `xorshift128_next`.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"

namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::battle::act {

// A 32-bit member of an object, directly or through one of its pointers (0 through a null one).
template <class Object>
std::int32_t get_int32(const Object& object, std::int32_t Object::*member) {
  return object.*member;
}
template <class Object, class Pointee, class Pointer>
std::int32_t get_int32_indirect(const Object& object, Pointer Object::*pointer, std::int32_t Pointee::*member) {
  const auto& held = object.*pointer;
  return held ? (*held).*member : 0;
}

// Whether the unit's HP share (its present HP over its maximum) is at least 1.0.
bool is_ratio_full(const battle::unit::unit_t& unit);

// Whether two grid rectangles overlap (touching edges do not).
constexpr bool rects_overlap(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds a signed amount to a streak; an amount against the streak's sign starts it again at 0.
// The sum saturates at the 32-bit ends.
void add_streak(std::int32_t& counter, std::int32_t amount);

// (State flag or the stop test) and no held object.
bool is_unit_free(const battle::unit::unit_t& unit);
// True unless the unit's stop test is.
bool can_act(const battle::unit::unit_t& unit);

// The plan key of the unit's controller, which chains consecutive actions of one plan (0 none).
std::int32_t controller_plan_key(const battle::unit::unit_t& unit);

// A shared pointer to the battle object (std::bad_weak_ptr without an owner), and as `T` (empty
// when the object is no `T`).
std::shared_ptr<battle::unit::object_t> shared_from_this(battle::unit::object_t& object);
template <class T>
std::shared_ptr<T> shared_from_this_as(battle::unit::object_t& object) {
  return std::dynamic_pointer_cast<T>(shared_from_this(object));
}

// Whether the floor cell at (x, y) has the value 1 in its flag; outside the grid the default cell.
bool cell_flag_is_one(const stratum::floor_t& floor, std::int32_t x, std::int32_t y);

// Puts the battle unit on the cell and facing of an entry for as long as it lives, then gives
// back what it had (also when the appearance throws).
class unit_placement_swap_t {
 public:
  unit_placement_swap_t(battle::unit::unit_t& unit, const std::int32_t x, const std::int32_t y, const std::int32_t facing)
      : unit_(unit), area_(unit.has_area_t::area), dir_(unit.dir) {
    unit.has_area_t::area = {x, y, x + unit.size, y + unit.size};
    unit.dir = facing;
  }
  ~unit_placement_swap_t() {
    unit_.has_area_t::area = area_;
    unit_.dir = dir_;
  }
  unit_placement_swap_t(const unit_placement_swap_t&) = delete;
  unit_placement_swap_t& operator=(const unit_placement_swap_t&) = delete;

 private:
  battle::unit::unit_t& unit_;
  const h_rect_t<int> area_;
  const std::int32_t dir_;
};

}  // namespace tovrane::battle::act
