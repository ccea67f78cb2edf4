// The parts that start visible effects: the effect that travels toward its aim, the hit marks
// on the subjects, a single effect on the user and the screen shake.
#include "battle/act/motion/parts/effect_parts.h"

#include <algorithm>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/effects/play_effect.h"
#include "battle/presentation/effects/trajectory.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"

namespace tovrane::battle::act {

namespace {

constexpr std::int32_t mark_plain_hit = 50;
constexpr std::int32_t mark_critical_hit = 51;

bool graded_mark(const std::int32_t mark) { return mark == 52 || mark == 53; }

// One unit a mark is drawn on, laid out for the several-units effect.
struct mark_target_t {
  gameid::UNIT_ID unit;
  h_rect_t<int> area;
};

Interface::node_handle_t push_marks(const Interface::node_handle_t& head, Interface::interface_t& iface,
                                    const std::int32_t mark, const h_rect_t<int>& origin,
                                    const std::vector<mark_target_t>& targets) {
  return head->push(Interface::play_effect(*iface.impl, mark, &origin, targets.size(), &targets.front().unit,
                                           sizeof(mark_target_t), &targets.front().area, sizeof(mark_target_t),
                                           Interface::make_size_predicate(*iface.impl)));
}

}  // namespace

void apply_effect_times(timing_t& timing, const double moment, const Interface::effect_timing_t& times) {
  timing.moment3 = moment + times.time1;
  const double started = moment + (times.time2 < 0.0 ? 1.0 : 0.0);
  timing.moment5 = started == 0.0 ? times.time2 + 0.5 : -times.time2;
  timing.moment6 = std::max(timing.moment6, moment + times.time3);
  timing.moment7 = std::max(timing.moment7, timing.moment6);
}

void effect_t::prepare(Interface::interface_t& /*iface*/, const action_t& action, const double moment,
                       timing_t& timing) const {
  if (!timed) return;
  const h_rect_t<int>& origin_area = from_area ? action.target_area : action.user.area_before;
  Interface::effect_origin_t origin;
  origin.rect = action.user.area_before;
  origin.race = static_cast<gameid::RACE_ID>(action.user.kind);
  origin.status = {action.user_flag, 0};
  apply_effect_times(timing, moment,
                     Interface::effect_timing(effect, origin, stratum::grid_rect_center(origin_area)));
}

void hitmark_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                     timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  if (mark == 0) return;
  const bool marks_at_user = at_user || action.hits_at_user;
  const bool graded = graded_mark(mark);
  const user_t& user = action.user;
  if (action.effective.size() == 1 && !marks_at_user) {
    const subject_t& subject = *action.effective.front();
    std::int32_t shown = mark;
    if (graded && subject.critical) {
      shown = mark_critical_hit;
    } else if (graded && subject.strong()) {
      shown = mark_plain_hit;
    }
    heads.show_head->push(iface.effect(shown, user.area_before, subject.unit, subject.area_before));
    return;
  }
  std::vector<mark_target_t> weak;
  std::vector<mark_target_t> strong;
  for (const subject_t* const subject : action.effective) {
    const mark_target_t target{subject->unit, marks_at_user ? user.area_after : subject->area_after};
    (graded && subject->strong() ? strong : weak).push_back(target);
  }
  if (!weak.empty()) push_marks(heads.show_head, iface, mark, user.area_before, weak);
  if (!strong.empty()) push_marks(heads.show_head, iface, mark_plain_hit, user.area_before, strong);
}

void singly_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                    timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  if (effect == 0) return;
  const user_t& user = action.user;
  heads.show_head->push(iface.effect(effect, user.area_before, user.unit, user.area_before));
}

void shake_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& /*action*/, double /*moment*/,
                   timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  heads.show_head->push(Interface::make_shake_callback(*iface.impl, amplitude, duration));
}

}  // namespace tovrane::battle::act
