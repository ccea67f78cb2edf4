// The rig's act play: one action of the lancer on the walker, built by the action builder with a
// motion of the play's own whose part sets fixed moments (3 = 0.6 s, 4 and 5 = 0.9 s, 6 = 1 s,
// 7 = 1.2 s) and plays a sound at moment 3; the walker's HP falls from 40 to 0 (footer gauge and
// number at moment 4) and it dies: its line, the dead pose and the fade-out after moment 7.
#include <algorithm>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/batch.h"
#include "battle/act/motion/motion.h"
#include "battle/act/timing.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "presentation_rig/plays.h"

namespace presentation_rig {

namespace {

namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;

constexpr std::int32_t act_play_motion = 0x22000101;
constexpr std::int32_t footer_gauge_marker = 8;
constexpr std::int32_t face_east = 2;
constexpr std::int32_t face_west = 6;

// The play's motion part: fixed moments, and a sound where it is reached.
class act_play_part_t : public act::part_t {
 public:
  bool needs_prepare() const override { return true; }
  void prepare(tovrane::Interface::interface_t&, const act::action_t&, double, act::timing_t& timing) const override {
    set_play_moments(timing);
  }
  void emit(const act::heads_t& heads, tovrane::Interface::interface_t& iface, act::action_t&, double,
            act::timing_t&, const act::motion_t&, bool) const override {
    heads.show_head->push(tovrane::Interface::se(*iface.impl, u"sa001", 1.0f));
  }
};

void set_act_play_motion() {
  act::motion_t motion;
  motion.name = tovrane::string_t("ATTACK0");
  motion.parts[act::mark_moment3][0.0].push_back(std::make_shared<act_play_part_t>());
  motion.needs_prepare = true;
  act::motion_map_t motions;
  motions[{act_play_motion, 0}] = std::move(motion);
  act::test::set_motions(std::move(motions));
}

}  // namespace

std::shared_ptr<tovrane::Interface::actor_t> add_play_actor(tovrane::Interface::implement_t& impl,
                                                            const std::int32_t unit, const std::int32_t look,
                                                            const std::int32_t x, const std::int32_t y,
                                                            const std::int32_t direction) {
  auto init = std::make_shared<tovrane::Interface::unit_actor_init_t>(UNIT_ID{unit}, look, footer_gauge_marker, x, y,
                                                                      100.0, false);
  init->direction = direction;
  return impl.add_actor(init);
}

void set_play_moments(act::timing_t& timing) {
  timing.moment1 = 0.2;
  timing.moment3 = 0.6;
  timing.moment5 = 0.9;
  timing.moment6 = 1.0;
  timing.moment7 = 1.2;
}

// The lancer (unit 1) on the largest room's middle cell attacks the walker (unit 2) east of it;
// the camera looks at the room.
double play_act(rig_t& rig) {
  D3DXVECTOR3 middle;
  if (!look_at_largest_room(rig, middle)) return -1.0;
  const tovrane::h_rect_t<int>& room = *largest_room(rig);
  const auto [x, y] = middle_cell(room);
  const std::int32_t target_x = std::min(room.right - 1, x + 1);
  tovrane::Interface::interface_t& facade = rig.make_interface();
  tovrane::Interface::implement_t& impl = *facade.impl;
  add_play_actor(impl, 1, 1, x, y, face_east);
  add_play_actor(impl, 2, 2, target_x, y, face_west);
  auto light = std::make_shared<int>(0);
  impl.light(light, room_light(middle), 0.0, 0.0);
  rig.core().keep_list().push_back(light);
  set_act_play_motion();

  act::action_t action;
  action.motion_id = act_play_motion;
  action.result = 2;
  action.user.unit = UNIT_ID{1};
  action.user.facing = face_east;
  action.user.area_before = action.user.area_after = {x, y, x + 1, y + 1};
  action.user_area = action.user.area_before;
  act::subject_t walker;
  walker.unit = UNIT_ID{2};
  walker.display = 0x02;  // an ally: its own line, no script hook
  walker.area_before = walker.area_after = {target_x, y, target_x + 1, y + 1};
  walker.result = 2;
  walker.doa = act::doa_felled;
  act::accumulate_hp_ex(walker, 40.0, 0.0, 40.0, -40.0, 0);
  action.subjects.push_back(std::move(walker));
  {
    act::act_batch_t batch(facade);
    act::build_action(action, batch);
  }
  return 2.5;
}

}  // namespace presentation_rig
