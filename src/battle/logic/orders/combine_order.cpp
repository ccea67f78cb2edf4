// The combination's suborder.
#include "battle/logic/orders/combine_order.h"

#include <utility>

#include "battle/stratum/grid.h"

namespace tovrane::battle::logic {

// The vector runs from the joining unit to the acting one, so swapping the arguments turns the
// result around. A joining area centred at (2, 5) and an acting one centred at (2, 3) give the
// vector (0, -2).
std::int32_t combine_direction(const h_rect_t<int>& joining, const h_rect_t<int>& acting) {
  const stratum::grid_fpoint from = stratum::grid_rect_center(joining);
  const stratum::grid_fpoint to = stratum::grid_rect_center(acting);
  return stratum::float_vector_direction(to.x - from.x, to.y - from.y);
}

// Several neighbouring parameters share a type, so swapped arguments still compile; check the
// order at each call. The facing is the acting unit's and goes to `partner_facing`, while `toward`
// takes the joining unit's direction.
std::unique_ptr<act::combine_t> make_combine(const gameid::UNIT_ID joining, const std::int32_t joining_info,
                                             const std::int32_t direction, const std::int32_t facing,
                                             const gameid::UNIT_ID acting, const std::int32_t acting_info,
                                             const std::int32_t value, std::shared_ptr<void>&& held,
                                             std::unique_ptr<act::combine_ends_t>&& ends) {
  auto made = std::make_unique<act::combine_t>();
  made->unit = joining;
  made->kind = joining_info;
  made->toward = direction;
  made->partner_facing = facing;
  made->partner = acting;
  made->partner_kind = acting_info;
  made->point = value;
  made->held = std::move(held);
  made->ends = std::move(ends);
  return made;
}

}  // namespace tovrane::battle::logic
