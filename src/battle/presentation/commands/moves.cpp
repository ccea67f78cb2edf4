// The moves, rises, tosses, falls, height scale and unit wait, their factories and the facade's.
#include "battle/presentation/commands/moves.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/chains/factories.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/stratum/grid.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "puppet/animation/player.h"

namespace tovrane::Interface {

namespace {

// The smallest speed a rise or fall accepts.
constexpr double least_speed = 2.220446049250313e-16;

// A rise's or fall's time factor: NaN (not given) is 1; at least the smallest speed, and finite,
// so a frame's time times the speed never makes a NaN.
double speed_or_default(const double speed) {
  if (std::isnan(speed)) return 1.0;
  return std::clamp(speed, least_speed, std::numeric_limits<double>::max());
}

// The largest toss height and portion taken: every height on such an arc is a finite double.
constexpr double most_toss_height = std::numeric_limits<float>::max();
constexpr double most_toss_portion = 1.0e6;

// A height within the range of the actor's coordinates (NaN stays NaN).
float height_within_range(const double y) {
  constexpr double most = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(y, -most, most));
}
// The longest step a move takes at once for the time its predecessor left over.
constexpr double carry_limit = 1.0 / 30.0;
// The share of the way a move has gone after `elapsed` of `duration` (all of it for a move of
// no time).
double share(const double elapsed, const double duration) {
  return duration > 0.0 ? std::min(elapsed / duration, 1.0) : 1.0;
}

// The eased share (linear moves skip the power).
double eased(const double u, const double exponent) { return exponent == 1.0 ? u : std::pow(u, exponent); }

// The actor's standing point with the height changed; a NaN height is never written.
void set_height(actor_t& actor, const float y) {
  if (std::isnan(y)) return;
  D3DXVECTOR3 base = actor.base_position;
  base.y = y;
  actor.set_base_position(base);
}

}  // namespace

horizontal_move_t::horizontal_move_t(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t cell_x,
                                     const std::int32_t cell_y, const double duration, const double exponent)
    : sustained_move_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      cell_x(cell_x),
      cell_y(cell_y),
      notice(std::abs(duration) * 0.5),
      duration(duration),
      exponent(exponent) {}

void horizontal_move_t::on_actor_start(actor_t& actor) {
  sustained_move_actor_command_t::on_actor_start(actor);
  if (cell_x != unset_cell && cell_y != unset_cell) actor.set_cell(cell_x, cell_y);
  start = actor.base_position;
  target = cell_to_world(cell_x, cell_y);
  target.y = 0.0f;
  if (duration < 0.0) {
    const double dx = static_cast<double>(target.x) - start.x, dz = static_cast<double>(target.z) - start.z;
    duration = -duration * std::sqrt(dx * dx + dz * dz) / 5.0;
  }
  notice = std::min(std::nextafter(duration, -std::numeric_limits<double>::infinity()),
                    std::max(duration - 0.1, duration * 0.5));
  if (actor.move_phase > 0.0) {
    const double carry = std::min(carry_limit, actor.move_phase);
    actor.move_phase = 0.0;
    if (step(actor, carry)) lock_and_finish();
    owner->core->request_rerun();
  }
}

bool horizontal_move_t::step(actor_t& actor, const double seconds) {
  elapsed += seconds;
  const double e = eased(share(elapsed, duration), exponent);
  D3DXVECTOR3 base = actor.base_position;
  // A coordinate the move does not change (or a target coordinate not given) stays as it is.
  if (start.x != target.x && !std::isnan(target.x)) base.x = static_cast<float>(start.x + (target.x - start.x) * e);
  if (start.z != target.z && !std::isnan(target.z)) base.z = static_cast<float>(start.z + (target.z - start.z) * e);
  actor.set_base_position(base);
  if (elapsed >= notice) {
    owner->core->boost(std::max(duration - elapsed, 0.0) + 0.2);
    notice = std::numeric_limits<double>::infinity();
  }
  if (elapsed < duration) return false;
  actor.move_phase = std::max(actor.move_phase, elapsed - duration);
  return true;
}

void run_t::on_actor_start(actor_t& actor) {
  animated_horizontal_move_t::on_actor_start(actor);
  // A run that ended in its first step (the time left by the move before it) has no animation.
  if (finished() || !actor.puppet || !*actor.puppet) return;
  puppet::puppet_t& puppet = *actor.puppet;
  const motion_entry_t& entry = motion_code_name(motion);
  const puppet::implement_t::player_t* const playing = puppet.get()->player();
  const bool timed = actor.info != nullptr && (actor.info->flags() & 0x02u) != 0;
  if (timed && !(playing != nullptr && playing->direct)) {
    const double length = puppet.anime_length(entry.name);
    if (length < 10.0 && puppet.play(entry.name, entry.option, entry.fixed, std::min(length, duration)).first) {
      actor.pose_keep.clear();
      return;
    }
  }
  holder = puppet.set_anime(entry.name, motion, true, false, entry.option, entry.fixed);
  actor.pose_keep.clear();
}

void run_t::on_actor_end(actor_t* actor) {
  if (holder) make_unsell(*owner->core, 0.1, std::move(holder));
  holder.reset();
  animated_horizontal_move_t::on_actor_end(actor);
}

void height_command_t::on_height(actor_t& /*actor*/, float /*y*/) {}

bool vertical_move_t::step(actor_t& actor, const double seconds) {
  elapsed += seconds * speed;
  const double e = eased(share(elapsed, duration), exponent);
  const float y = start_height == end_height
                      ? start_height
                      : height_within_range(start_height + (static_cast<double>(end_height) - start_height) * e);
  set_height(actor, y);
  on_height(actor, y);
  return elapsed >= duration;
}

arc_t arc_t::through(const double x0, const double y0, const double x1, const double y1, const double x2,
                     const double y2) {
  arc_t arc;
  while (x0 + arc.m == 0.0 || x1 + arc.m == 0.0) arc.m += 1.0;
  const double xs[3] = {x0, x1, x2};
  const double ys[3] = {y0, y1, y2};
  double matrix[12];
  for (int r = 0; r < 3; ++r) {
    const double x = xs[r] + arc.m;
    matrix[r] = x * x;
    matrix[3 + r] = x;
    matrix[6 + r] = 1.0;
    matrix[9 + r] = ys[r];
  }
  gauss_jordan_3x4(matrix);
  arc.a = matrix[9];
  arc.b = matrix[10];
  arc.c = matrix[11];
  return arc;
}

// A toss's values not given (NaN) read as: no arc, done at once, the whole arc. The height and
// the portion stay within the range that keeps every height on the arc finite.
toss_t::toss_t(implement_t& owner, const gameid::UNIT_ID unit, const float height, const double duration,
               const double portion)
    : height_command_t(owner, unit, true),
      advancer::node_t(0),
      duration(std::isnan(duration) ? 0.0 : duration),
      portion(std::isnan(portion) ? 1.0 : std::clamp(portion, -most_toss_portion, most_toss_portion)),
      arc(arc_t::through(0.0, 0.0, 0.5,
                         std::isnan(height) ? 0.0 : std::clamp<double>(height, -most_toss_height, most_toss_height), 1.0,
                         0.0)) {}

double toss_t::height_at(const double s) const { return arc.at(s); }

bool toss_t::step(actor_t& actor, const double seconds) {
  elapsed += seconds;
  const float y = height_within_range(height_at(share(elapsed, duration) * portion));
  set_height(actor, y);
  on_height(actor, y);
  return elapsed >= duration;
}

bool fall_t::step(actor_t& actor, const double seconds) {
  const double tick = speed / 120.0;
  accumulator += speed * seconds;
  double y = actor.base_position.y;
  // An actor at no height at all is on the floor at once.
  bool landed = std::isnan(y);
  if (landed) y = floor;
  while (!landed && accumulator >= tick) {
    accumulator -= tick;
    velocity += tick * gravity;
    y -= velocity;
    if (y <= floor) {
      y = floor;
      landed = true;
      break;
    }
  }
  set_height(actor, static_cast<float>(y));
  on_height(actor, static_cast<float>(y));
  return landed;
}

void drop_t::on_height(actor_t& actor, const float y) {
  if (clip || y > 0.0f || !actor.puppet || !*actor.puppet) return;
  puppet::implement_t& puppet = *actor.puppet->get();
  puppet.holder_parameter = std::numeric_limits<float>::quiet_NaN();
  clip = std::make_shared<float>(0.0f);
  puppet.add_pull_request(clip);
  puppet.update_pull();
}

void drop_t::on_actor_end(actor_t* actor) {
  clip.reset();
  fall_t::on_actor_end(actor);
}

hiscale_t::hiscale_t(implement_t& owner, const gameid::UNIT_ID unit, std::weak_ptr<const void> watched,
                     const float height, const float peak)
    : sustained_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      watched(std::move(watched)),
      reach(std::sqrt(height)),
      peak(peak) {}

bool hiscale_t::step(actor_t& actor, double /*seconds*/) {
  const bool alive = !watched.expired();
  float scale = 1.0f;
  if (alive && peak != 1.0f) {
    // Below the ground (a unit dropping into a hole) counts as the ground.
    const float r = reach == 0.0f ? 1.0f : std::sqrt(std::max(actor.base_position.y, 0.0f)) / reach;
    scale = 1.0f + (peak - 1.0f) * r;
  }
  if (actor.base_scale_factor != scale) {
    actor.base_scale_factor = scale;
    actor.apply_scale_factors();
  }
  return !alive;
}

void unit_wait_t::advance(const advancer::state_t& /*state*/) {
  if (!finished() && watched.expired()) lock_and_finish();
}

std::shared_ptr<fly_t> make_fly(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t cell_x,
                                const std::int32_t cell_y, const double seconds) {
  return std::make_shared<fly_t>(owner, unit, cell_x, cell_y, std::max(seconds, 0.0), 1.0);
}

std::shared_ptr<run_t> make_run(implement_t& owner, const gameid::UNIT_ID unit, const std::int32_t cell_x,
                                const std::int32_t cell_y, const double seconds_per_cell) {
  return std::make_shared<run_t>(owner, unit, cell_x, cell_y, -std::max(seconds_per_cell, 0.0), 1.0, motion_run);
}

std::shared_ptr<launch_t> make_launch(implement_t& owner, const gameid::UNIT_ID unit, const double speed) {
  return std::make_shared<launch_t>(owner, unit, launch_duration, 1.0, speed_or_default(speed), 0.0f,
                                    launch_height);
}

std::shared_ptr<toss_t> make_toss(implement_t& owner, const gameid::UNIT_ID unit, const float height,
                                  const double duration, const double portion) {
  return std::make_shared<toss_t>(owner, unit, height, duration, portion);
}

std::shared_ptr<subside_t> make_subside(implement_t& owner, const gameid::UNIT_ID unit, const double speed) {
  return std::make_shared<subside_t>(owner, unit, 0.0f, fall_gravity, speed_or_default(speed));
}

std::shared_ptr<drop_t> make_drop(implement_t& owner, const gameid::UNIT_ID unit, const double speed) {
  return std::make_shared<drop_t>(owner, unit, drop_floor, fall_gravity, speed_or_default(speed));
}

std::shared_ptr<hiscale_t> make_hiscale(implement_t& owner, const gameid::UNIT_ID unit,
                                        std::weak_ptr<const void> watched, const float height, const float peak) {
  return std::make_shared<hiscale_t>(owner, unit, std::move(watched), std::max(height, 0.0f), peak);
}

std::shared_ptr<unit_wait_t> make_unit_wait(implement_t& owner, const gameid::UNIT_ID unit,
                                            std::weak_ptr<const void>&& watched) {
  return std::make_shared<unit_wait_t>(owner, unit, std::move(watched));
}

double* gauss_jordan_3x4(double* m) {
  const auto at = [m](const int row, const int column) -> double& { return m[3 * column + row]; };
  for (int i = 0; i < 3; ++i) {
    const double pivot = at(i, i);
    for (int c = i; c < 4; ++c) at(i, c) /= pivot;
    for (int k = 0; k < 3; ++k) {
      if (k == i) continue;
      const double f = at(k, i);
      for (int c = i; c < 4; ++c) at(k, c) -= f * at(i, c);
    }
  }
  return m;
}

std::shared_ptr<driver::node_t> interface_t::fly(const gameid::UNIT_ID unit, const std::int32_t cell_x,
                                                 const std::int32_t cell_y, const double seconds) const {
  return make_fly(*impl, unit, cell_x, cell_y, seconds);
}

std::shared_ptr<driver::node_t> interface_t::toss(const gameid::UNIT_ID unit, const float scale, float /*spread*/,
                                                  const double time, const double hold, float /*height*/) const {
  return make_toss(*impl, unit, scale, time, hold);
}

}  // namespace tovrane::Interface
