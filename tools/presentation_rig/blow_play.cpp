// The rig's blow play: the lancer's blow drives the walker beside it three cells along the row
// into a second walker, which the pile sends one cell further at the impact. The play's motion
// sets fixed moments (3 = 0.6 s, 5 = 0.9 s, 6 = 1 s, 7 = 1.2 s) and blows at moment 3, 0.2 s a
// cell.
#include <algorithm>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/batch.h"
#include "battle/act/motion/motion.h"
#include "battle/act/motion/parts.h"
#include "battle/act/timing.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {

namespace {

namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;

constexpr std::int32_t blow_play_motion = 0x22000102;
constexpr std::int32_t blow_east = 2;
constexpr std::int32_t blow_west = 6;
constexpr double blow_cell_time = 0.2;

// Fixed moments, so that the blow's preparation runs.
class blow_play_moments_t : public act::part_t {
 public:
  bool needs_prepare() const override { return true; }
  void prepare(tovrane::Interface::interface_t&, const act::action_t&, double, act::timing_t& timing) const override {
    set_play_moments(timing);
  }
  void emit(const act::heads_t&, tovrane::Interface::interface_t&, act::action_t&, double, act::timing_t&,
            const act::motion_t&, bool) const override {}
};

void set_blow_play_motion() {
  act::motion_t motion;
  motion.name = tovrane::string_t("ATTACK0");
  act::arg_cursor no_arguments(nullptr, nullptr, 0);
  auto blow = std::make_shared<act::blow_t>(no_arguments);
  blow->cell_time = blow_cell_time;
  blow->turn = true;
  blow->cube_root = false;
  motion.parts[act::mark_moment3][0.0].push_back(std::make_shared<blow_play_moments_t>());
  motion.parts[act::mark_moment3][0.0].push_back(std::move(blow));
  motion.needs_prepare = true;
  act::motion_map_t motions;
  motions[{blow_play_motion, 0}] = std::move(motion);
  act::test::set_motions(std::move(motions));
}

tovrane::h_rect_t<int> blow_cell(const std::int32_t x, const std::int32_t y) { return {x, y, x + 1, y + 1}; }

}  // namespace

// The lancer (unit 1) on the largest room's left edge, the walker (unit 2) east of it, driven to
// the fourth cell, and the second walker (unit 3) on the fifth, piled one cell further.
double play_blow(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const std::int32_t y = middle_cell(room).y;
  const std::int32_t x = room.left;
  const auto last = [&room](std::int32_t cell_x) { return std::min(room.right - 1, cell_x); };
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  add_play_actor(impl, 1, 1, x, y, blow_east);
  add_play_actor(impl, 2, 2, last(x + 1), y, blow_west);
  add_play_actor(impl, 3, 2, last(x + 5), y, blow_west);
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  rig.core().keep_list().push_back(light);
  set_blow_play_motion();

  act::action_t action;
  action.motion_id = blow_play_motion;
  action.result = 2;
  action.direction = blow_east;
  action.user.unit = UNIT_ID{1};
  action.user.facing = blow_east;
  action.user.area_before = action.user.area_after = blow_cell(x, y);
  action.user_area = action.user.area_before;
  auto piled = std::make_shared<act::pileup_t>();
  piled->unit = UNIT_ID{3};
  piled->area_before = blow_cell(last(x + 5), y);
  piled->area_after = blow_cell(last(x + 6), y);
  act::subject_t walker;
  walker.unit = UNIT_ID{2};
  walker.display = 0x02;
  walker.area_before = blow_cell(last(x + 1), y);
  walker.area_after = blow_cell(last(x + 4), y);
  walker.result = 2;
  walker.turn_to = blow_west;
  walker.chain = piled;
  action.subjects.push_back(std::move(walker));
  {
    act::act_batch_t batch(facade);
    act::build_action(action, batch);
  }
  return 2.5;
}

}  // namespace presentation_rig
