// The parts that start visible effects: the effect that travels toward its aim, the hit marks
// on the subjects, a single effect on the user and the screen shake.
#include "battle/act/motion/parts/effect_parts.h"

#include <algorithm>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/motion/parts.h"
#include "battle/act/motion/parts/movement_parts.h"
#include "battle/act/timing.h"
#include "battle/act/views.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/effects/play_effect.h"
#include "battle/presentation/effects/trajectory.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/commands/actor_command.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "battle/system/effect_range_hook.h"
#include "puppet/locaters/locater.h"

namespace tovrane::battle::act {

namespace {

constexpr std::int32_t mark_plain_hit = 50;
constexpr std::int32_t mark_critical_hit = 51;

bool graded_mark(const std::int32_t mark) { return mark == 52 || mark == 53; }

// What an effect aims at, by the part's `aim`; every other value is a range id.
constexpr std::int32_t aim_every_subject = 0x220000F3;
constexpr std::int32_t aim_origin = 0x220000F1;
constexpr std::uint32_t flagged_subject_display = 0x02;  // subjects the flagged aims pick

// Aims that go straight at the hit subjects, never attached to the user's figure.
bool aims_at_hits_only(const std::int32_t aim) {
  switch (static_cast<std::uint32_t>(aim)) {
    case 0x220000F4u: case 0x220000F6u: case 0x220000F7u: case 0x220000FDu: return true;
    default: return false;
  }
}
bool aims_at_flagged_hits(const std::int32_t aim) {
  return static_cast<std::uint32_t>(aim) == 0x220000F8u || static_cast<std::uint32_t>(aim) == 0x220000FCu;
}

// The user as the effect sees it: its area before the action, its kind and the flag byte.
Interface::effect_origin_t effect_origin_of(const action_t& action) {
  Interface::effect_origin_t origin;
  origin.rect = action.user.area_before;
  origin.race = static_cast<gameid::RACE_ID>(action.user.kind);
  origin.status = {action.user_flag, 0};
  return origin;
}

const h_rect_t<int>& effect_origin_area(const action_t& action, const bool from_area) {
  return from_area ? action.target_area : action.user.area_before;
}

using point_list = std::vector<stratum::grid_fpoint>;

std::vector<const stratum::grid_fpoint*> pointers_to(const point_list& points) {
  std::vector<const stratum::grid_fpoint*> pointers;
  pointers.reserve(points.size());
  for (const stratum::grid_fpoint& point : points) pointers.push_back(&point);
  return pointers;
}

// The cells of range `range_id` around the origin, as points (an unset coordinate: no number).
point_list range_aim_points(action_t& action, const std::int32_t range_id, const h_rect_t<int>& origin) {
  point_list points;
  const effect_range_cells_t& cells_of = effect_range_cells_hook();
  if (!cells_of) return points;
  for (const horizontal_t<int>& cell :
       cells_of(action.system, range_id, unit_size(action.user), action.direction, origin, action.cell_filter))
    points.push_back(stratum::grid_point_to_float(cell));
  return points;
}

// Keeps the effect's user-side point on the first named point of the user's figure; nothing
// when the user has no figure or its puppet names no point.
Interface::trajectory_adjust_t follow_user_point(Interface::interface_t& iface, const gameid::UNIT_ID user) {
  const std::shared_ptr<Interface::actor_t> actor = iface.impl->find_actor(user);
  if (!actor || !actor->puppet || actor->puppet->get() == nullptr) return {};
  std::shared_ptr<puppet::locater_t> point = actor->puppet->get()->get_locater_by_index(0);
  if (!point) return {};
  return [point = std::move(point)](D3DXVECTOR3& at) {
    if (const D3DXVECTOR3* const now = point->position()) at = *now;
  };
}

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
  apply_effect_times(timing, moment,
                     Interface::effect_timing(effect, effect_origin_of(action),
                                              stratum::grid_rect_center(effect_origin_area(action, from_area))));
}

void effect_t::emit(const heads_t& heads, Interface::interface_t& iface, action_t& action, double /*moment*/,
                    timing_t& /*timing*/, const motion_t& /*motion*/, bool /*companion*/) const {
  if (action.item_record != nullptr && action.item_record->effect_type() != 1) return;
  // Centres are taken from the subjects' end areas as they stand now.
  point_list hits;
  hits.reserve(action.effective.size());
  for (const subject_t* const subject : action.effective) hits.push_back(stratum::grid_rect_center(subject->area_after));
  const Interface::effect_origin_t origin = effect_origin_of(action);
  if (aims_at_hits_only(aim)) {
    heads.show_head->push(iface.effect_to_targets(effect, origin, action.direction, pointers_to(hits),
                                                  pointers_to(hits), action.effect_extra, {}));
    return;
  }
  point_list aims;
  if (aim == aim_every_subject) {
    for (const subject_t& subject : action.subjects) aims.push_back(stratum::grid_rect_center(subject.area_after));
  } else if (aims_at_flagged_hits(aim)) {
    for (const subject_t* const subject : action.effective)
      if ((subject->display & flagged_subject_display) != 0) aims.push_back(stratum::grid_rect_center(subject->area_after));
  } else if (aim == 0 || aim == aim_origin) {
    aims.push_back(stratum::grid_rect_center(effect_origin_area(action, from_area)));
  } else {
    aims = range_aim_points(action, aim, effect_origin_area(action, from_area));
  }
  const Interface::trajectory_adjust_t follow = attach ? follow_user_point(iface, action.user.unit) : Interface::trajectory_adjust_t{};
  heads.show_head->push(iface.effect_to_targets(effect, origin, action.direction, pointers_to(aims),
                                                pointers_to(hits), action.effect_extra, follow));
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
