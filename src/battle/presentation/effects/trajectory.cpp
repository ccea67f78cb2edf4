/*
 * Turns an effect record and a set of grid points into a callback that launches one effect per
 * trajectory. `effect_to_targets` does the first half at once: it works out the timing, builds the
 * start and end points in world space and fills a request template shared by them all. The second
 * half runs with the callback: `launch` takes the list from the provider, picks the order and the
 * muting, and `launch_one` completes a copy of the template for each trajectory. The record's flag
 * bytes steer both halves. The list is handed out once, so a second launch finds it empty and does
 * nothing.
 */
#include "battle/presentation/effects/trajectory.h"

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "battle/presentation/callbacks/effect_callbacks.h"
#include "battle/presentation/callbacks/play_routines.h"
#include "battle/presentation/callbacks/screen_flash.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/effects/fly.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "core/graphic/camera_pull.h"
#include "core/scene3d/effect_runtime.h"
#include "data/config/bt_config.h"
#include "device/d3d/d3d_application.h"
#include "effect/factory/effect_factory.h"
#include "tlib/rounding.h"

namespace tovrane::Interface {
namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float pi_f = std::numbers::pi_v<float>;
// World units per grid cell: heights in a record are multiplied by it, and world distances are
// divided by it to count cells.
constexpr float cell_units = 5.0f;

bool bit(const std::uint8_t flags, const int index) { return ((flags >> index) & 1u) != 0; }

// A NaN coordinate makes the result NaN, and comparisons with that are false; `nearest_target` and
// `trajectory_base_angle` rely on this for null points.
float distance_squared(const stratum::grid_fpoint& a, const stratum::grid_fpoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}

stratum::grid_fpoint point_or_none(const stratum::grid_fpoint* const point) {
  return point != nullptr ? *point : stratum::grid_fpoint{nan_f, nan_f};
}

// Angles here are in the grid plane, with 0 along x. The yaw in `launch_one` is measured from z
// instead, so the two cannot be mixed.
stratum::grid_fpoint moved(const stratum::grid_fpoint& point, const float angle, const float distance) {
  return {point.x + std::cos(angle) * distance, point.y + std::sin(angle) * distance};
}

// The unit of a trajectory value: the player's id, cut down to a multiple of ten when asked.
std::int32_t player_value(const std::int32_t player_id, const bool tens) {
  // Integer division cuts toward zero: 27 becomes 20, and 7 becomes 0.
  return tens ? player_id / 10 * 10 : player_id;
}

// Stores a value as the request's first or second value: an integer (truncated, saturated) or a
// float.
std::uint32_t value_bits(const double value, const bool as_integer) {
  if (as_integer) return static_cast<std::uint32_t>(saturate_to_int32(value));
  return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

// A value's bits negated as an integer or by its float's sign.
std::uint32_t negated_bits(const std::uint32_t bits, const bool as_integer) {
  // Unsigned subtraction gives the two's complement without signed overflow: 5 becomes the bits of
  // -5. For a float, flipping the top bit turns 1.5 into -1.5.
  return as_integer ? 0u - bits : bits ^ 0x80000000u;
}

// The camera eye, or null without an application.
const D3DXVECTOR3* camera_eye() {
  const D3DApplication* const app = GetD3DApplication();
  return app != nullptr ? &app->eye : nullptr;
}

// The start height factor of an origin: its look's height, else configuration entry 77.
float origin_height_factor(const effect_origin_t& origin) {
  if (const actorinf_t* const look = find_actorinf(static_cast<std::int32_t>(origin.race))) return look->height();
  return btconfig_float(77, 1.0f);
}

// Offsets are applied in the grid plane, relative to the base angle `a`, then both points are
// lifted into world space. The swap comes last, so each offset and height is worked out for its
// own side before the direction is reversed.
trajectory_t one_trajectory(const effectinf_t& record, const effect_origin_t& origin, const std::int32_t direction,
                            const stratum::grid_fpoint& from, const stratum::grid_fpoint& to, const bool in_place) {
  const float a = trajectory_base_angle(from, to, in_place, direction);
  stratum::grid_fpoint start = from;
  // The zero test matters when `a` is NaN, as for an invalid direction in place: NaN times 0 is
  // still NaN and would spoil a start point that needs no offset.
  if (record.start_offset() != 0.0f) start = moved(start, a + record.start_angle(), record.start_offset());
  stratum::grid_fpoint end = to;
  if (record.end_offset() != 0.0f) end = moved(end, a + record.end_angle(), record.end_offset());
  // A start height of 0.5 cells is 2.5 units; with the flag set and a factor of 1.2 it becomes 3.
  float start_height = record.start_height() * cell_units;
  if (bit(record.flags2(), 4)) start_height *= origin_height_factor(origin);
  const float end_height = record.end_height() * cell_units;
  trajectory_t made{stratum::fpoint_to_world_at_height(start, start_height),
                    stratum::fpoint_to_world_at_height(end, end_height)};
  if (bit(record.flags1(), 3)) {
    // The end on the square of half side `end_offset` around the start.
    const float reach = record.end_offset() / std::max(std::abs(std::cos(a)), std::abs(std::sin(a)));
    made.end = stratum::fpoint_to_world(moved(start, a + record.end_angle(), reach));
    // In this mode the end height counts from the start point's height.
    made.end.y = made.start.y + end_height;
  }
  if (bit(record.flags0(), 1)) std::swap(made.start, made.end);
  return made;
}

}  // namespace

effect_timing_t effect_timing(const std::int32_t effect_def_id, const effect_origin_t& origin,
                              const stratum::grid_fpoint& target) {
  const effectinf_t* const record = find_effect(effect_def_id);
  if (record == nullptr) return {};
  effect_timing_t timing{record->delay(), record->time1(), record->time2(), record->time3()};
  if (!bit(record->flags0(), 0)) return timing;
  const D3DXVECTOR3 from = stratum::fpoint_to_world(stratum::grid_rect_center(origin.rect));
  const D3DXVECTOR3 to = stratum::fpoint_to_world(target);
  const D3DXVECTOR3 between = to - from;
  const double cells = static_cast<double>(D3DXVec3Length(&between)) / cell_units;
  timing.delay = cells * record->delay();
  timing.time1 += timing.delay;
  timing.time2 += timing.delay;
  timing.time3 += timing.delay;
  return timing;
}

// Without targets the origin's own centre is returned, which makes the distance zero. A tie keeps
// the earlier target, and a null after the first entry never wins.
stratum::grid_fpoint nearest_target(const effect_origin_t& origin,
                                    const std::vector<const stratum::grid_fpoint*>& targets) {
  const stratum::grid_fpoint centre = stratum::grid_rect_center(origin.rect);
  if (targets.empty()) return centre;
  stratum::grid_fpoint nearest = point_or_none(targets.front());
  float best = distance_squared(centre, nearest);
  for (std::size_t i = 1; i < targets.size(); ++i) {
    const stratum::grid_fpoint candidate = point_or_none(targets[i]);
    const float distance = distance_squared(centre, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

// The result is not normalised and can lie between -pi/2 and 3 pi/2; `launch_one` wraps it before
// testing its sign. Directions outside 0 to 7 give NaN.
float facing_angle(const std::int32_t direction) {
  if (direction < 0 || direction > 7) return nan_f;
  const stratum::grid_offset step = stratum::dir_offset(direction);
  return std::atan2(static_cast<float>(step.dy), static_cast<float>(step.dx)) + pi_f / 2.0f;
}

// Points no more than 0.1 apart are too close to give a usable heading, so the direction decides:
// 0 gives -pi/2 and 2 gives 0. A null target, being NaN, fails the distance test and also takes
// the direction.
float trajectory_base_angle(const stratum::grid_fpoint& from, const stratum::grid_fpoint& to, const bool in_place,
                            const std::int32_t direction) {
  constexpr float near = 0.1f;
  if (!in_place && distance_squared(from, to) > near * near) return std::atan2(to.y - from.y, to.x - from.x);
  if (direction < 0 || direction > 7) return nan_f;
  return static_cast<float>(direction) * 2.0f * pi_f / 8.0f - pi_f / 2.0f;
}

// The flags are tested in a fixed order: in place first, then cells, then the alternative or
// normal targets. The in-place case makes exactly one trajectory whatever the lists hold; the
// others make one per entry, so an empty list makes none.
std::vector<trajectory_t> build_trajectories(const effectinf_t& record, const effect_origin_t& origin,
                                             const std::int32_t direction,
                                             const std::vector<const stratum::grid_fpoint*>& targets,
                                             const std::vector<const stratum::grid_fpoint*>& alt_targets,
                                             const std::vector<horizontal_t<int>>& cells) {
  const stratum::grid_fpoint from = stratum::grid_rect_center(origin.rect);
  std::vector<trajectory_t> made;
  if (bit(record.flags0(), 4)) {
    made.push_back(one_trajectory(record, origin, direction, from, from, true));
    return made;
  }
  if (bit(record.flags1(), 4)) {
    made.reserve(cells.size());
    for (const horizontal_t<int>& cell : cells)
      made.push_back(one_trajectory(record, origin, direction, from, stratum::grid_point_to_float(cell), false));
    return made;
  }
  const std::vector<const stratum::grid_fpoint*>& points = bit(record.flags1(), 5) ? alt_targets : targets;
  made.reserve(points.size());
  for (const stratum::grid_fpoint* const point : points)
    made.push_back(one_trajectory(record, origin, direction, from, point_or_none(point), false));
  return made;
}

// Returns 0 when a link on the way to the player is absent, so callers need no checks of their
// own.
std::int32_t trajectory_player_id(const interface_t* const facade) {
  if (facade == nullptr || facade->impl == nullptr || facade->impl->system == nullptr) return 0;
  const std::shared_ptr<battle::unit::unit_t> player = facade->impl->system->player();
  return player ? player->id : 0;
}

// The first matching flag decides the first value, so zero beats the full player id, which beats
// the id that may be cut to tens, then the delay, then the record's value. For player 27 with
// `tens` set, the full id gives 27 and the cut one 20.
void set_trajectory_values(EffectRequest& request, const effectinf_t& record, const std::int32_t player_id,
                           const effect_timing_t& timing) {
  const bool tens = bit(record.flags2(), 3);
  double first = 0.0;
  if (bit(record.flags1(), 2)) {
    first = 0.0;
  } else if (bit(record.flags2(), 1)) {
    first = player_id;
  } else if (bit(record.flags1(), 1)) {
    first = player_value(player_id, tens);
  } else if (bit(record.flags0(), 3)) {
    first = timing.delay;
  } else {
    first = record.value1();
  }
  request.value = value_bits(first, bit(record.flags0(), 6));
  double second = record.value2();
  if (bit(record.flags2(), 2)) {
    const std::int32_t v = player_value(player_id, tens);
    // Exchanges 10 and 20 and turns other ids into 0. With `tens`, player 13 counts as 10 and
    // gives 20; without it, 13 gives 0.
    second = v == 10 ? 20.0 : v == 20 ? 10.0 : 0.0;
  }
  // `extra` is a float field, so an integer travels in it as raw bits. Converting it numerically
  // instead of by `bit_cast` would change them.
  request.extra = std::bit_cast<float>(value_bits(second, bit(record.flags0(), 7)));
}

trajectory_record_t make_trajectory_record(const effectinf_t& record, const interface_t& facade,
                                           const effect_origin_t& origin, const std::int32_t direction,
                                           const effect_timing_t& timing) {
  trajectory_record_t made;
  // The record and the facade are kept as plain pointers and are used again at launch, so both
  // must outlive the callback.
  made.record = &record;
  made.request.id = record.effect();
  set_trajectory_values(made.request, record, trajectory_player_id(&facade), timing);
  made.height = record.height();
  made.scale = record.scale();
  if (bit(record.flags0(), 2)) {
    // Scales by the width of the origin's rectangle: left 2 and right 4 double it. The 64-bit
    // subtraction cannot overflow for extreme coordinates.
    made.scale *= static_cast<float>(std::int64_t{origin.rect.right} - std::int64_t{origin.rect.left});
  }
  made.default_angle = facing_angle(direction);
  made.angle_offset = bit(record.flags1(), 0) ? pi_f : 0.0f;
  made.facade = &facade;
  made.origin = origin;
  return made;
}

void trajectory_record_t::launch_one(const trajectory_t& trajectory) const {
  const D3DXVECTOR3& s = trajectory.start;
  const D3DXVECTOR3& e = trajectory.end;
  // Each trajectory works on its own copy, so the pulled scale and the negated values do not carry
  // over to the next one.
  EffectRequest shown = request;
  shown.position = D3DXVECTOR3(e.x, e.y + height, e.z);
  shown.target = D3DXVECTOR3(s.x, s.y + height, s.z);
  shown.scale = scale;
  // The heading is undefined when both points share x and z, so the facing angle stands in.
  // Otherwise 0 looks along z, and an end straight along positive x gives pi/2.
  const float angle = s.x == e.x && s.z == e.z ? default_angle : std::atan2(e.x - s.x, e.z - s.z);
  shown.param.x = angle + angle_offset;
  if (const D3DXVECTOR3* const eye = camera_eye()) {
    float unused = 1.0f;
    // The target is pulled with a throwaway scale, so that only the pull of the position can touch
    // the effect's real scale.
    graphic::pull_toward_camera(shown.target, unused, 0.5f, *eye);
    graphic::pull_toward_camera(shown.position, shown.scale, 0.5f, *eye);
  }
  const std::uint8_t flags0 = record->flags0(), flags1 = record->flags1(), flags2 = record->flags2();
  if (bit(flags1, 7) || bit(flags2, 0)) {
    // Wraps the angle to between -pi and pi, so 3 pi/2 becomes -pi/2 and counts as negative. The
    // angle offset is already included, and a NaN angle negates nothing.
    const float w = std::remainder(shown.param.x, 2.0f * pi_f);
    if (w < 0.0f && bit(flags1, 7)) shown.value = negated_bits(shown.value, bit(flags0, 6));
    if (w < 0.0f && bit(flags2, 0))
      shown.extra = std::bit_cast<float>(negated_bits(std::bit_cast<std::uint32_t>(shown.extra), bit(flags0, 7)));
  }
  core::core_t& core = *facade->core;
  switch (shown.id) {
    case effect_white_flash: {
      const float speed = shown.ValueAsFloat();
      // The sign of the value picks the speed, with a dead zone of 0.01 around zero: -1 is slow, 0
      // normal and 1 fast.
      playScreenFlash(core,
                      speed < -0.01f  ? ScreenFlashSpeed::slow
                      : speed > 0.01f ? ScreenFlashSpeed::fast
                                      : ScreenFlashSpeed::normal,
                      shown.extra);
      break;
    }
    case effect_flying_item:
      make_fly_appearance(core, shown, wstring_t(u"ITEM005"));
      break;
    case effect_flying_ball:
      start_fly_temari(core, shown, origin.status[0], origin.status[1]);
      break;
    default: {
      // Muted when the record asks, with the effect step of no time before the levels return.
      std::optional<effect_volume_guard_t> muted;
      // The optional lets a conditional guard live to the end of the case, past the creation of
      // the effect; a guard declared inside the `if` would end before it.
      if (bit(record->flags2(), 5)) muted.emplace(0.0);
      const core::join_group_2_scope_t group2;
      CreateEffectById(shown);
      break;
    }
  }
}

// With three trajectories the normal order is 1, 2, 0 and the flagged order 2, 1, 0. In both, the
// one launched outside the guard's block keeps its sounds.
void trajectory_record_t::launch() const {
  if (!provider) return;
  const std::vector<trajectory_t> trajectories = provider();
  if (trajectories.empty()) return;
  const std::size_t n = trajectories.size();
  if (!bit(record->flags1(), 6)) {
    // The others silently first, then the first one with its sounds.
    if (n >= 2) {
      // The guard must end with this block, before the first trajectory is launched.
      const effect_volume_guard_t muted(0.0);
      for (std::size_t i = 1; i < n; ++i) launch_one(trajectories[i]);
    }
    launch_one(trajectories.front());
  } else {
    // The last one with its sounds first, then the others silently, backwards.
    launch_one(trajectories.back());
    if (n >= 2) {
      const effect_volume_guard_t muted(0.0);
      // The test runs before the decrement, so the loop visits n - 2 down to 0 and stops without
      // the unsigned index wrapping round.
      for (std::size_t i = n - 1; i-- > 0;) launch_one(trajectories[i]);
    }
  }
}

std::shared_ptr<callback_t> make_trajectory_callback(implement_t& owner, trajectory_record_t record) {
  return std::make_shared<callback_t>(owner, [record = std::move(record)]() { record.launch(); });
}

std::shared_ptr<callback_t> interface_t::effect_to_targets(
    const std::int32_t effect_def_id, const effect_origin_t& origin, const std::int32_t direction,
    const std::vector<const stratum::grid_fpoint*>& targets,
    const std::vector<const stratum::grid_fpoint*>& alt_targets, const std::vector<horizontal_t<int>>& cells,
    const std::function<void(D3DXVECTOR3&)>& adjust) const {
  // The timing uses the nearest of `targets` even when the record draws its trajectories from the
  // cells or the alternative targets.
  const effect_timing_t timing = effect_timing(effect_def_id, origin, nearest_target(origin, targets));
  const effectinf_t* const record = find_effect(effect_def_id);
  if (record == nullptr) return make_idle_callback(*impl);
  auto trajectories = std::make_shared<std::vector<trajectory_t>>(
      build_trajectories(*record, origin, direction, targets, alt_targets, cells));
  trajectory_record_t carried = make_trajectory_record(*record, *this, origin, direction, timing);
  // The list is handed out once; the origin-side point is the first, or the second when swapped.
  const bool swapped = bit(record->flags0(), 1);
  // The list sits behind a shared pointer because a `std::function` can be copied: all copies
  // share one list, and whichever runs first empties it. `adjust` runs at launch, not when the
  // callback is made, so it can move the origin-side point at the last moment.
  carried.provider = [trajectories, adjust, swapped]() {
    std::vector<trajectory_t> handed = std::move(*trajectories);
    trajectories->clear();
    if (adjust) {
      for (trajectory_t& trajectory : handed) adjust(swapped ? trajectory.end : trajectory.start);
    }
    return handed;
  };
  return make_trajectory_callback(*impl, std::move(carried));
}

}  // namespace tovrane::Interface
