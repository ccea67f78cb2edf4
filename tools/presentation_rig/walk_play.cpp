// The rig's walk play: two figures walked by the act playback's move orders, as the battle plays
// a turn's moves, and stood still by its run on the spot.
#include <algorithm>
#include <memory>
#include <vector>

#include "battle/act/batch.h"
#include "battle/act/orders/orders.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {

namespace {

namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;

constexpr std::int32_t walk_east = 2;
constexpr std::int32_t walk_north_east = 1;
constexpr std::int32_t face_south = 4;

std::shared_ptr<act::move_t> walk_step(UNIT_ID figure, tovrane::horizontal_t<int> to, std::int32_t direction,
                                       bool setter) {
  auto step = std::make_shared<act::move_t>();
  step->figure = figure;
  step->target = to;
  step->direction = direction;
  step->pace_setter = setter;
  step->hold_battle = setter;
  return step;
}

std::shared_ptr<act::still_t> stand_still(UNIT_ID figure) {
  auto still = std::make_shared<act::still_t>();
  still->figure = figure;
  still->direction = face_south;
  still->animated = true;
  return still;
}

}  // namespace

// The lancer (unit 1) walks three cells east along the largest room's middle row from two cells
// left of its middle, setting the pace, with the camera following it from its first step; the
// walker (unit 2), two cells behind it on the row below, follows in step: a diagonal step onto
// the row and two straight ones; then both run on the spot facing south. The steps go in one list in turn order,
// as the battle logic records a turn's moves; the move pace starts again for the play.
double play_walk(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [middle_x, y] = middle_cell(room);
  const std::int32_t from = std::max(room.left + 2, middle_x - 2);
  const std::int32_t below = std::min(room.bottom - 1, y + 1);
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  const auto add = [&impl](std::int32_t unit, std::int32_t look, std::int32_t cx, std::int32_t cy) {
    auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(UNIT_ID{unit}, look, 0, cx, cy, 100.0, false);
    init->direction = walk_east;
    return impl.add_actor(init);
  };
  add(1, 1, from, y);
  add(2, 2, from - 2, below);
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  rig.core().keep_list().push_back(light);

  constexpr UNIT_ID lancer{1}, walker{2};
  act::move_pace() = 0;
  std::vector<std::shared_ptr<act::order_t>> turn;
  for (std::int32_t step = 1; step <= 3; ++step) {
    auto lead = walk_step(lancer, {from + step, y}, walk_east, true);
    if (step == 1) lead->regard_unit = lancer;
    turn.push_back(lead);
    turn.push_back(walk_step(walker, {from + step - 2, y}, step == 1 ? walk_north_east : walk_east, false));
  }
  turn.push_back(stand_still(lancer));
  turn.push_back(stand_still(walker));
  act::play_orders(facade, turn);
  return 1.5;
}

}  // namespace presentation_rig
