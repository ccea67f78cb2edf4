// The steps, back-steps, two-stage moves, lunges and hops onto a point, their factories and the
// facade's.
#include "battle/presentation/commands/steps.h"

#include <algorithm>
#include <cmath>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "effect/factory/effect_makers.h"

namespace tovrane::Interface {

namespace {

// The least time a step's phases take: a phase of no time ends in its first frame.
constexpr double least_step_time = 2.2250738585072014e-308;
// The least back-step duration.
constexpr double least_duration = 2.220446049250313e-16;
constexpr double two_pi = 6.283185307179586;
constexpr double half_pi = 1.5707963267948966;
// The glow a move leaves at its ends, and the time between glows along a straight move.
constexpr float end_glow_size = 6.0f;
// move2_t's glow_timer starts at this same value, written out separately in the header. Because
// the two are equal, a straight move drops its first glow in its first frame; a longer interval
// here alone would delay that glow.
constexpr double glow_interval = 0.025;

// NaN stands for "not given" and takes the fallback. It has to be tested before the clamp, because
// std::max(NaN, x) returns NaN. Zero and negative times rise to the smallest positive value, so
// step_t can divide by its times without a check of its own.
double time_or(const double value, const double fallback) {
  return std::isnan(value) ? fallback : std::max(value, least_step_time);
}

// Puts a grid position at height 0 in world space. Heights are therefore measured from the ground
// plane unless a command changes y afterwards, as step_t does with its out point.
D3DXVECTOR3 cell_point(const stratum::grid_fpoint point) { return stratum::fpoint_to_world_at_height(point, 0.0f); }
D3DXVECTOR3 cell_point(const horizontal_t<int> cell) { return cell_point(stratum::grid_point_to_float(cell)); }

// Blends all three components, height included, so callers add a hop's arc on top of the result.
// The share is not clamped: keeping it within 0 to 1 is up to the caller.
D3DXVECTOR3 lerp(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const double share) {
  const auto f = static_cast<float>(share);
  return from + (to - from) * f;
}

// The arc of a hop of `height` over the share 0 to 1.
arc_t hop_arc(const float height) { return arc_t::through(0.0, 0.0, 0.5, height, 1.0, 0.0); }

}  // namespace

// The maker is looked up by its name at run time, so this string has to match the registered name;
// a mismatch shows up as a missing glow and not as a build error.
void spawn_white_glow(const D3DXVECTOR3& position, const float size) {
  efEffect::SpawnNamedInGroup2("efEffect::SpawnWhiteGlow", position, size);
}

// Fixes both end points and both arcs before the actor is known; the starting point waits for the
// first frame. The back height's default reads this->height_out, the already clamped member, so
// height_out must stay declared before height_back in the class. With an out height of 4 and a NaN
// back height, the hop back rises 3.
step_t::step_t(implement_t& owner, const gameid::UNIT_ID unit, const horizontal_t<int> origin,
               const std::int32_t direction, const step_return_t* return_target, const float height_out,
               const float height_back, const double time_out, const double time_back, float distance,
               std::shared_ptr<warp_t> warp, const horizontal_t<int>* out_cell, const double delay)
    : sustained_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      back_point(cell_point(origin)),
      time_out(time_or(time_out, least_step_time)),
      time_back(time_or(time_back, 0.1)),
      delay(time_or(delay, least_step_time)),
      height_out(std::isnan(height_out) ? 0.0f : std::max(height_out, 0.0f)),
      height_back(std::isnan(height_back) ? 0.75f * this->height_out : std::max(height_back, 0.0f)),
      warp(std::move(warp)) {
  // Copied, so the caller's return target need only live until the constructor ends. The same
  // holds for out_cell, which is read here and not kept.
  if (return_target != nullptr) this->return_target = *return_target;
  // Odd directions are the diagonals. Lengthening them by the square root of 2 makes a distance of
  // 1 reach the centre of the diagonal neighbour and not stop short of it. An explicit out_cell
  // ignores the distance altogether.
  if ((direction & 1) != 0) distance *= 1.4142135f;
  if (out_cell != nullptr) {
    out_point = cell_point(*out_cell);
  } else {
    // No direction steps nowhere: the figure stays on its origin.
    const double angle = static_cast<std::uint32_t>(direction) <= 7u ? direction * two_pi / 8.0 : 0.0;
    // The unsigned cast turns negative directions such as -1 into huge numbers, so one comparison
    // rejects both ends of the range. Directions count in eighths of a turn, and the quarter turn
    // taken off below makes 0 point towards negative y. From cell (4, 4) with distance 1,
    // direction 0 gives (4, 3), direction 1 gives (5, 3) and direction 2 gives (5, 4).
    const double reach = static_cast<std::uint32_t>(direction) <= 7u ? distance : 0.0;
    const stratum::grid_fpoint from = stratum::grid_point_to_float(origin);
    out_point = cell_point(stratum::grid_fpoint{static_cast<float>(from.x + reach * std::cos(angle - half_pi)),
                                                static_cast<float>(from.y + reach * std::sin(angle - half_pi))});
  }
  // Both arcs run over a share from 0 to 1, not over seconds, so they do not depend on the phase
  // times.
  arc_out = hop_arc(this->height_out);
  arc_back = hop_arc(this->height_back);
}

// Runs in two phases chosen by the remaining delay: while it lasts, the figure hops out and then
// holds at the out point; once it is used up, the hop back runs on its own clock. Returns true in
// the frame that lands.
bool step_t::step(actor_t& actor, const double seconds) {
  // A NaN start marks the first frame. The start is read here and not in the constructor, so the
  // hop leaves from wherever the actor stands when the command begins, which need not be the
  // origin cell.
  if (std::isnan(start.x)) {
    if (warp) warp_executor = warp->executor(actor);
    start = actor.base_position;
    // Must come before the return target replaces back_point: the out point lies halfway between
    // the start's height and the origin's. A start at height 2 with an origin at 0 gives 1.
    out_point.y = start.y + (back_point.y - start.y) / 2.0f;
    if (return_target) back_point = cell_point(return_target->cell);
  }
  // The frame that uses up the delay goes straight on to the hop back and counts its full length
  // there. With a delay of 0.05 and frames of 0.03, the second frame leaves -0.01 and the hop back
  // already stands at 0.03 seconds. A delay raised from zero is gone after the first frame of any
  // normal length, so the hop out is not seen.
  delay -= seconds;
  if (delay > 0.0) {
    // The out point is the default, so the hold needs no state of its own: once the hop out has
    // used its time, this value stands.
    D3DXVECTOR3 at = out_point;
    if (elapsed_out < time_out) {
      elapsed_out += seconds;
      if (elapsed_out < time_out) {
        // The square root starts the hop fast and slows it towards the end. After a quarter of the
        // time the share is 0.5, so the figure is already halfway and at the top of its arc.
        const double f = std::sqrt(elapsed_out / time_out);
        at = lerp(start, out_point, f);
        at.y += static_cast<float>(arc_out.at(f));
      }
    }
    actor.set_base_position(at);
    return false;
  }
  elapsed_back += seconds;
  if (elapsed_back < time_back) {
    const double f = elapsed_back / time_back;
    // Works out to 3f² - 2f³, a slow start and a slow end: a quarter of the time covers about
    // 0.156 of the way, half the time covers half. The height below uses the plain f, so the arc
    // rises and falls evenly in time.
    const double e = f * (1.0 - (1.0 - f) * (1.0 - f)) + f * f * (1.0 - f);
    D3DXVECTOR3 at = lerp(out_point, back_point, e);
    at.y += static_cast<float>(arc_back.at(f));
    actor.set_base_position(at);
    return false;
  }
  // Sets the exact end point, since the last frame usually oversteps the time and no blend hits
  // the share 1. The executor is let go here, so this step holds the warp's execution from its
  // first frame to its landing.
  actor.set_base_position(back_point);
  warp_executor.reset();
  if (return_target && return_target->direction != -1) actor.turn_to(direction_angle(return_target->direction));
  return true;
}

// The arc is laid over seconds, with its top at half the duration, and reads the clamped
// this->duration; duration must therefore stay declared before arc. The lower limit keeps the
// arc's three times apart even when a duration of 0 is passed.
stepback_t::stepback_t(implement_t& owner, const gameid::UNIT_ID unit, const stratum::grid_fpoint target,
                       const std::int32_t direction, const float height, const double duration)
    : sustained_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      target(cell_point(target)),
      final_facing(direction_angle(direction)),
      duration(std::max(duration, least_duration)),
      arc(arc_t::through(0.0, 0.0, this->duration / 2.0, height, this->duration, 0.0)) {}

// Turns the figure once, in the first frame, then moves it at an even pace until the duration is
// over. The final facing is applied only on landing.
bool stepback_t::step(actor_t& actor, const double seconds) {
  if (std::isnan(start.x)) {
    elapsed = 0.0;
    start = actor.base_position;
    // The vector points from the target back to the start, so the figure looks at the place it
    // leaves while it travels the other way.
    actor.turn_to(stratum::yaw_of_vector(start - target));
  }
  elapsed += seconds;
  if (elapsed < duration) {
    D3DXVECTOR3 at = lerp(start, target, elapsed / duration);
    // Takes seconds, unlike the arcs of step_t and move2_t, which take a share. Passing elapsed /
    // duration here would flatten or distort the hop.
    at.y += static_cast<float>(arc.at(elapsed));
    actor.set_base_position(at);
    return false;
  }
  actor.set_base_position(target);
  actor.turn_to(final_facing);
  return true;
}

// A hop height of zero, below zero or NaN fails the comparison and gives a straight move. The arc
// is then left unset, so step() may read it only when hop is true.
move2_t::move2_t(implement_t& owner, const gameid::UNIT_ID unit, const horizontal_t<int> target,
                 const std::int32_t direction, const double duration, const bool glow, const float hop_height)
    : sustained_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      target(cell_point(target)),
      duration(duration),
      hop(hop_height > 0.0f),
      glow(glow),
      direction(direction) {
  if (hop) arc = hop_arc(hop_height);
}

// Turns the figure to its direction both in the first frame and on arrival, so a facing changed
// along the way is put right at the end. A direction of -1 leaves the facing alone both times.
bool move2_t::step(actor_t& actor, const double seconds) {
  if (face_first) {
    face_first = false;
    if (direction != -1) actor.turn_to(direction_angle(direction));
  }
  if (std::isnan(start.x)) {
    start = actor.base_position;
    if (hop && glow) spawn_white_glow(start, end_glow_size);
  }
  elapsed += seconds;
  if (elapsed < duration) {
    // The lower bound of 0 also guards the square root used for the glow size below.
    const double t = duration > 0.0 ? std::max(elapsed / duration, 0.0) : 1.0;
    D3DXVECTOR3 at = lerp(start, target, t);
    if (hop) {
      at.y += static_cast<float>(arc.at(t));
    } else if (glow) {
      // Taking the interval off, and not resetting to 0, carries the remainder over and keeps the
      // average spacing. With frames of 0.016 the timer reads 0.041 (glow), 0.032 (glow), 0.023
      // (none), 0.039 (glow). A frame spawns at most one glow, however long it is.
      glow_timer += seconds;
      if (glow_timer > glow_interval) {
        glow_timer -= glow_interval;
        // The trail shrinks along the way: size 6 at the start, 3.5 after a quarter of the move,
        // close to 1 at the end.
        spawn_white_glow(at, static_cast<float>(6.0 - 5.0 * std::sqrt(t)));
      }
    }
    actor.set_base_position(at);
    return false;
  }
  if (hop && glow) spawn_white_glow(target, end_glow_size);
  actor.set_base_position(target);
  if (direction != -1) actor.turn_to(direction_angle(direction));
  return true;
}

// Turns the three lengths into end times on one clock: go 0.2, stay 0.3 and back 0.4 become 0.2,
// 0.5 and 0.9. Point two comes first in the arguments although it is reached last.
recipro_t::recipro_t(implement_t& owner, const gameid::UNIT_ID unit, const horizontal_t<int> point_two,
                     const stratum::grid_fpoint point_one, const double go, const double stay, const double back)
    : sustained_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      time_one(go),
      point_one(cell_point(point_one)),
      time_two(go + stay),
      point_two(cell_point(point_two)),
      time_three(go + stay + back) {}

// Picks the phase from the elapsed time alone, testing the end times in rising order. A long frame
// can thus skip a phase, and a length of zero drops its phase, without upsetting the ones after
// it.
bool recipro_t::step(actor_t& actor, const double seconds) {
  if (std::isnan(start.x)) start = actor.base_position;
  elapsed += seconds;
  if (elapsed < time_one) {
    phase = 1;
    actor.set_base_position(lerp(start, point_one, time_one != 0.0 ? elapsed / time_one : 1.0));
    return false;
  }
  if (elapsed < time_two) {
    // The hold places the actor only in its first frame. The phase number remembers that, so later
    // frames of the hold leave the standing point untouched.
    if (phase != 2) {
      phase = 2;
      actor.set_base_position(point_one);
    }
    return false;
  }
  if (elapsed < time_three) {
    phase = 3;
    const double span = time_three - time_two;
    // The share counts from the end of the hold. With end times 0.2, 0.5 and 0.9, an elapsed time
    // of 0.6 is 0.1 of 0.4, a quarter of the way from point one to point two.
    actor.set_base_position(lerp(point_one, point_two, span != 0.0 ? (elapsed - time_two) / span : 1.0));
    return false;
  }
  if (phase != 4) {
    phase = 4;
    actor.set_base_position(point_two);
  }
  return true;
}

// The target actor is held weakly, so a waiting hop does not keep it alive, while the target point
// is shared. The arc is not built until on_actor_start().
dynamic_t::dynamic_t(implement_t& owner, const gameid::UNIT_ID unit, std::weak_ptr<actor_t> target_actor,
                     std::shared_ptr<puppet::locater_t> target_point, const float height, const double duration)
    : sustained_actor_command_t(owner, unit, true),
      advancer::node_t(0),
      target_actor(std::move(target_actor)),
      target_point(std::move(target_point)),
      duration(duration),
      height(height) {}

// Has to run before the first step(): start, end and offset are NaN until then. The end is chosen
// in the order target point, target actor's standing point, own start; the last makes the figure
// hop on the spot. The standing point is read only here, so a target without a point is not
// followed when it walks on.
void dynamic_t::on_actor_start(actor_t& actor) {
  start = actor.base_position;
  if (actor.puppet && *actor.puppet) own_point = std::shared_ptr<puppet::locater_t>(actor.puppet->get()->get_locater({}));
  // Without a point of its own the actor's standing point is what lands.
  offset = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  if (target_point) {
    end = *target_point->position();
  } else if (const std::shared_ptr<actor_t> target = target_actor.lock()) {
    end = target->base_position;
  } else {
    end = start;
  }
  compute_arc();
}

// Heights here are absolute, and the middle is measured from the landing, not from the start. With
// a start at 0, a landing at 2 and a hop height of 3, the arc passes 0, 5 and 2. Call it again
// whenever end or offset changes.
void dynamic_t::compute_arc() {
  const double landing = static_cast<double>(end.y) + offset.y;
  arc = arc_t::through(0.0, start.y, 0.5, landing + height, 1.0, landing);
}

// Refreshes the target and the actor's own point each frame, then blends from the fixed start to
// the current goal. A target that moves sideways by 2 halfway through the hop thus shifts the
// figure by 1 at that moment.
bool dynamic_t::step(actor_t& actor, const double seconds) {
  if (target_point) {
    const D3DXVECTOR3 now = *target_point->position();
    if (now != end) {
      end = now;
      compute_arc();
    }
  }
  if (own_point) {
    // The way from the own point to the standing point. Adding it to the end places the own point,
    // not the feet, on the target: an own point 1.5 above the standing point gives -1.5, so a
    // target at height 4 puts the standing point at 2.5.
    const D3DXVECTOR3 now = actor.base_position - *own_point->position();
    if (now != offset) {
      offset = now;
      compute_arc();
    }
  }
  elapsed += seconds;
  const D3DXVECTOR3 goal = end + offset;
  if (elapsed < duration) {
    const double u = std::min(elapsed / duration, 1.0);
    D3DXVECTOR3 at = lerp(start, goal, u);
    // Assigned and not added, because this arc already holds absolute heights.
    at.y = static_cast<float>(arc.at(u));
    actor.set_base_position(at);
    return false;
  }
  actor.set_base_position(goal);
  return true;
}

std::shared_ptr<step_t> make_step(implement_t& owner, const gameid::UNIT_ID unit, const horizontal_t<int> origin,
                                  const std::int32_t direction, const step_return_t* return_target,
                                  const float height_out, const double time_out, const double time_back,
                                  const float distance, const float height_back, std::shared_ptr<warp_t> warp,
                                  const horizontal_t<int>* out_cell, const double delay) {
  // The back height moves from behind the distance to just after the out height. Floats and
  // doubles convert into each other silently, so a mix-up in this order would still compile.
  return std::make_shared<step_t>(owner, unit, origin, direction, return_target, height_out, height_back, time_out,
                                  time_back, distance, std::move(warp), out_cell, delay);
}

// No warp and no return target: the step ends on its origin and does not turn the actor.
std::shared_ptr<step_t> make_step_plain(implement_t& owner, const gameid::UNIT_ID unit,
                                        const horizontal_t<int> origin, const std::int32_t direction,
                                        const float height_out, const double time_out, const double time_back,
                                        const float distance, const float height_back,
                                        const horizontal_t<int>* out_cell, const double delay) {
  return make_step(owner, unit, origin, direction, nullptr, height_out, time_out, time_back, distance, height_back,
                   nullptr, out_cell, delay);
}

// Like make_step_plain() but with a warp; it too lands on the origin without a turn.
std::shared_ptr<step_t> make_step_warp(implement_t& owner, const gameid::UNIT_ID unit,
                                       const horizontal_t<int> origin, const std::int32_t direction,
                                       const float height_out, const double time_out, const double time_back,
                                       const float distance, const float height_back, std::shared_ptr<warp_t> warp,
                                       const horizontal_t<int>* out_cell, const double delay) {
  return make_step(owner, unit, origin, direction, nullptr, height_out, time_out, time_back, distance, height_back,
                   std::move(warp), out_cell, delay);
}

std::shared_ptr<stepback_t> make_stepback(implement_t& owner, const gameid::UNIT_ID unit,
                                          const stratum::grid_fpoint target, const std::int32_t direction,
                                          const float height, const double duration) {
  return std::make_shared<stepback_t>(owner, unit, target, direction, height, duration);
}

std::shared_ptr<move2_t> make_move2(implement_t& owner, const gameid::UNIT_ID unit, const horizontal_t<int> target,
                                    const std::int32_t direction, const double duration, const bool glow,
                                    const float hop_height) {
  return std::make_shared<move2_t>(owner, unit, target, direction, duration, glow, hop_height);
}

std::shared_ptr<recipro_t> make_recipro(implement_t& owner, const gameid::UNIT_ID unit,
                                        const horizontal_t<int> point_two, const stratum::grid_fpoint point_one,
                                        const double go, const double stay, const double back) {
  return std::make_shared<recipro_t>(owner, unit, point_two, point_one, go, stay, back);
}

std::shared_ptr<dynamic_t> make_dynamic(implement_t& owner, const gameid::UNIT_ID unit, std::int32_t /*kind*/,
                                        std::int32_t /*direction*/, std::int32_t /*second_direction*/,
                                        const gameid::UNIT_ID target, const wstring_t& point, const float height,
                                        const double duration) {
  // Actor and point are looked up when the command is made, not when it starts. If the lookup
  // fails, target_point stays null and dynamic_t falls back to a standing point.
  const std::shared_ptr<actor_t> target_actor = owner.find_actor(target);
  std::shared_ptr<puppet::locater_t> target_point;
  if (target_actor && target_actor->puppet && *target_actor->puppet)
    target_point = std::shared_ptr<puppet::locater_t>(target_actor->puppet->get()->get_locater(point));
  return std::make_shared<dynamic_t>(owner, unit, target_actor, std::move(target_point), height, duration);
}

// Here `last` is the height of the hop back, and the delay is fixed at 0. The visible motion
// therefore begins at the out point, and the out height matters only when `last` is NaN and the
// back height is derived from it.
std::shared_ptr<driver::node_t> interface_t::step(const gameid::UNIT_ID unit, const horizontal_t<int> origin,
                                                  const std::int32_t direction, const step_return_t* return_target,
                                                  const float height_out, const double time_out,
                                                  const double time_back, const float distance,
                                                  std::shared_ptr<warp_t> warp, const horizontal_t<int>* out_cell,
                                                  const float last) const {
  return make_step(*impl, unit, origin, direction, return_target, height_out, time_out, time_back, distance, last,
                   std::move(warp), out_cell, 0.0);
}

// Takes the same arguments as step(), but `last` is the delay in seconds, and the hop back has a
// fixed height of 1. Swapping the two calls compiles and changes the meaning of that number.
std::shared_ptr<driver::node_t> interface_t::step_delayed(const gameid::UNIT_ID unit, const horizontal_t<int> origin,
                                                          const std::int32_t direction,
                                                          const step_return_t* return_target, const float height_out,
                                                          const double time_out, const double time_back,
                                                          const float distance, std::shared_ptr<warp_t> warp,
                                                          const horizontal_t<int>* out_cell, const float last) const {
  return make_step(*impl, unit, origin, direction, return_target, height_out, time_out, time_back, distance, 1.0f,
                   std::move(warp), out_cell, last);
}

// Leaves both the back height and the delay to the caller, where step() and step_delayed() each
// fix one of them. There is no return target, so the step lands on its origin.
std::shared_ptr<driver::node_t> interface_t::step_warp(const gameid::UNIT_ID unit, const horizontal_t<int> origin,
                                                       const std::int32_t direction, const float height_out,
                                                       const double time_out, const double time_back,
                                                       const float distance, const float height_back,
                                                       std::shared_ptr<warp_t> warp,
                                                       const horizontal_t<int>* out_cell, const double delay) const {
  return make_step_warp(*impl, unit, origin, direction, height_out, time_out, time_back, distance, height_back,
                        std::move(warp), out_cell, delay);
}

std::shared_ptr<driver::node_t> interface_t::step_plain(const gameid::UNIT_ID unit, const horizontal_t<int> origin,
                                                        const std::int32_t direction, const float height_out,
                                                        const double time_out, const double time_back,
                                                        const float distance, const float height_back,
                                                        const horizontal_t<int>* out_cell, const double delay) const {
  return make_step_plain(*impl, unit, origin, direction, height_out, time_out, time_back, distance, height_back,
                         out_cell, delay);
}

std::shared_ptr<driver::node_t> interface_t::stepback(const gameid::UNIT_ID unit, const stratum::grid_fpoint target,
                                                      const std::int32_t direction, const float height,
                                                      const double duration) const {
  return make_stepback(*impl, unit, target, direction, height, duration);
}

std::shared_ptr<driver::node_t> interface_t::move2(const gameid::UNIT_ID unit, const horizontal_t<int> target,
                                                   const std::int32_t direction, const double duration,
                                                   const bool glow, const float hop_height) const {
  return make_move2(*impl, unit, target, direction, duration, glow, hop_height);
}

// Keeps the order of recipro_t's constructor: the final cell first, then the point of the lunge,
// which may lie between cells.
std::shared_ptr<driver::node_t> interface_t::recipro(const gameid::UNIT_ID unit, const horizontal_t<int> point_two,
                                                     const stratum::grid_fpoint point_one, const double go,
                                                     const double stay, const double back) const {
  return make_recipro(*impl, unit, point_two, point_one, go, stay, back);
}

std::shared_ptr<driver::node_t> interface_t::dynamic(const gameid::UNIT_ID unit, const std::int32_t kind,
                                                     const std::int32_t direction,
                                                     const std::int32_t second_direction,
                                                     const gameid::UNIT_ID target, const wstring_t& point,
                                                     const float height, const double duration) const {
  return make_dynamic(*impl, unit, kind, direction, second_direction, target, point, height, duration);
}

}  // namespace tovrane::Interface
