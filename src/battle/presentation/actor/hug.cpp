/*
 * Moves one actor's figure onto another, keeps it there and brings it back. actor_t::hug() makes
 * the hug, whose constructor records the starting point and enters it in the scene's lists. From
 * then on advance() counts the time of the phase, while place(), called before drawing, computes
 * the position and moves the state from approaching to holding and from releasing to finished.
 * end() starts the release or cuts the hug off, and advance() tidies up once the state is
 * finished. The shared override vector carries each computed position to the hugger.
 */
#include "battle/presentation/actor/hug.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"
#include "data/config/bt_config.h"
#include "puppet/holders/holder.h"

namespace tovrane::Interface {
namespace {

constexpr float cell = 5.0f;  // world units of a floor cell
constexpr float degree = 0.017453292f;
constexpr std::int32_t hug_off_face = 5;
// Before the puppets prepare their drawing (priority 0), so that the frame shows the new place.
constexpr std::int32_t place_priority = -1;

// The hop's height at `t` of the way: 12 t (1 - t), 3 units half-way.
float hop(const double t) {
  const double u = t + 1.0;
  // Both ends give 0 (t = 0: 12 - 4 - 8, t = 1: 24 - 16 - 8), so the hop starts and lands exactly
  // on the straight path.
  return static_cast<float>(((12.0 * u - 4.0 * u * u) - 8.0) * 3.0);
}

// A hug float at the target's scale: `at_one` at scale 1, `at_two` at scale 2 (`fallback` when
// NaN), on the line between them otherwise.
float at_scale(const float at_one, const float at_two, const float fallback, const float scale) {
  if (scale == 1.0f) return at_one;
  const float q = std::isnan(at_two) ? fallback : at_two;
  // The scale is not clamped, so the line runs on past both points: with 1 at scale 1 and 2 at
  // scale 2, scale 3 gives 3.
  return at_one + (q - at_one) * (scale - 1.0f);
}

}  // namespace

double hug_approach_seconds() {
  static const double seconds = btconfig_double(233, 0.3);
  return seconds;
}

double hug_release_seconds() {
  static const double seconds = btconfig_double(234, 0.3);
  return seconds;
}

float hug_tilt() {
  static const float tilt = btconfig_float(235, 0.0f);
  return tilt;
}

// With `at_once` the clock starts at 10 seconds, past the default approach of 0.3, so the first
// place() puts the hugger straight on the target and goes to holding.
actor_t::hug_t::hug_t(const std::weak_ptr<hug_t>& self, core::core_t* const core, core::has_3d_t* const scene3d,
                      actor_t& target, actor_t& hugger, const bool at_once)
    : render::node_t(place_priority, 1.0f),
      advancer::node_t(0),
      target(&target),
      hugger(&hugger),
      target_ref(target.weak_from_this()),
      hugger_ref(hugger.weak_from_this()),
      puppet_ref(hugger.puppet),
      time(at_once ? 10.0 : 0.0) {
  for (std::size_t i = 0; i < params.size(); ++i) params[i] = target.info->hug(static_cast<int>(i));
  target_snapshot = actor_snapshot(target);
  if (hugger.puppet && hugger.puppet->get() != nullptr) {
    const motion_entry_t& motion = motion_code_name(motion_hug);
    hug_request = hugger.puppet->set_anime(motion.name, motion_hug, true, false, motion.option, motion.fixed);
    start = hugger.puppet->get()->base_position;
    // The hop starts from floor level, whatever height the figure had.
    start.y = 0.0f;
    if (hugger.motion_requests) hugger.motion_requests->clear();
    hugger.pose_keep.clear();
    // The hug owns this vector and the hugger's list refers to it weakly, so the entry expires by
    // itself when the hug lets it go. Until then place() changes the position through it.
    override = std::make_shared<D3DXVECTOR3>(hugger.position);
    std::vector<std::weak_ptr<D3DXVECTOR3>>& overrides = hugger.position_overrides;
    while (!overrides.empty() && overrides.back().expired()) overrides.pop_back();
    overrides.push_back(override);
  }
  // `self` has to lock here already, before the object's making has returned, because the lists
  // below take a shared pointer to the hug.
  const std::shared_ptr<hug_t> shared = self.lock();
  if (scene3d != nullptr) scene3d->part().render_nodes().add(shared);
  if (core != nullptr) {
    core->advance_list().add(shared);
    suicider::adopt(core->holder_list(), shared);
  }
}

void actor_t::hug_t::place() {
  const std::shared_ptr<actor_t> embracing = hugger_ref.lock();
  if (!embracing) return;
  const std::shared_ptr<puppet::puppet_t> figure = puppet_ref.lock();
  puppet::implement_t* const body = figure ? figure->get() : nullptr;
  // The look gives the lean in degrees and the figure takes radians of the opposite sign: 10
  // becomes about -0.1745.
  const float lean = -(params[4] * degree);
  if (state == approaching || state == holding) {
    // Once the target has gone, the last snapshot stays in use and the hugger clings to the
    // target's last known place.
    if (const std::shared_ptr<actor_t> embraced = target_ref.lock()) target_snapshot = actor_snapshot(*embraced);
    const actor_t::snapshot_t& at = target_snapshot;
    const float pi = std::numbers::pi_v<float>;
    // The hugger faces opposite to the target. Choosing the sign of the half turn keeps a facing
    // from -pi to pi within that range: 0 becomes -pi, and -1 becomes about 2.14.
    const float facing = at.facing + (at.facing >= 0.0f ? -pi : pi);
    const float distance = at_scale(params[0], params[2], std::numbers::sqrt2_v<float> * params[0], at.scale_x);
    const float height = at_scale(params[1], params[3], 2.0f * params[1], at.scale_y);
    // The point lies ahead of the target along its facing, past its footprint offset. At scale 1 a
    // distance of 1 cell gives 5 units plus the footprint's |x|.
    const D3DXVECTOR3 point =
        at.base_position + at.footprint_offset +
        polar_point(D3DXVECTOR3(at.facing, 0.0f, distance * cell + std::fabs(at.footprint_offset.x))) +
        D3DXVECTOR3(0.0f, height * cell, 0.0f);
    D3DXVECTOR3 placed = point;
    float leaning = lean;
    if (state == approaching) {
      const double approach = hug_approach_seconds();
      double t = 1.0;
      // A configured length of 0 takes this branch at once, so the division below is not reached
      // with 0. t stays 1 in the landing frame, which puts the figure exactly on the point at full
      // lean.
      if (time >= approach) {
        state = holding;
      } else {
        t = time / approach;
      }
      placed = start + (point - start) * static_cast<float>(t);
      placed.y += hop(t);
      leaning = lean * static_cast<float>(t);
    }
    if (body != nullptr) {
      body->set_pull(0.0f, 0.0f);
      body->base_position = placed;
      if (puppet::holder_t* const holder = body->holder()) {
        holder->facing = facing;
        holder->last_facing = std::numeric_limits<float>::max();  // forget the cached turn
      }
      body->tilt = leaning;
      body->tilt_pivot = -hug_tilt();
    }
    if (override) *override = placed;
    return;
  }
  if (state == releasing) {
    const double release = hug_release_seconds();
    double t = 1.0;
    if (time >= release) {
      state = finished;
      hug_request.reset();
    } else {
      t = time / release;
    }
    // The way back ends at the hugger's own position, read afresh every frame, so the hop lands
    // correctly even if that position changes meanwhile.
    D3DXVECTOR3 placed = start + (embracing->position - start) * static_cast<float>(t);
    placed.y += hop(t);
    if (body != nullptr) {
      body->base_position = placed;
      // The lean goes back to 0 as the hop advances: a quarter of the way in, three quarters of it
      // are left.
      body->tilt = static_cast<float>(1.0 - t) * lean;
      body->tilt_pivot = -hug_tilt();
    }
    if (override) *override = placed;
  }
}

void actor_t::hug_t::prepare(const render::state_t& /*pass*/) { place(); }

void actor_t::hug_t::render(const render::state_t& /*pass*/) {}

void actor_t::hug_t::advance(const advancer::state_t& frame) {
  // Only running frames count, so during a pause place() keeps computing the same stage of the
  // hop.
  if (frame.running) time += frame.delta;
  // A hug whose hugger has gone places nothing any more, and leaves.
  if (state != finished && !hugger_ref.expired()) return;
  // After the hop back the figure returns to the hugger's own position and rest yaw, and its pull
  // is set from its own extent again in place of the zeros that place() gave it.
  if (const std::shared_ptr<actor_t> embracing = hugger_ref.lock(); embracing && embracing->puppet) {
    puppet::implement_t& body = *embracing->puppet->get();
    body.base_position = embracing->position;
    if (puppet::holder_t* const holder = body.holder()) holder->facing = embracing->rest_yaw;
    body.holder_parameter = 0.01f;
    body.set_pull(embracing->info->extent(), 1.0f);
  }
  puppet_ref.reset();
  hug_request.reset();
  hugger_ref.reset();
  suicide();
}

void actor_t::hug_t::end(const bool immediately) {
  if (immediately) {
    // Dropping the vector expires its entry in the hugger's override list at once, without waiting
    // for the hug to be destroyed.
    override.reset();
    puppet_ref.reset();
    hug_request.reset();
    state = finished;
    suicide();
    return;
  }
  // A hug already on its way back or finished is left alone; otherwise a second call would restart
  // the hop.
  if (state != approaching && state != holding) return;
  if (const std::shared_ptr<puppet::puppet_t> figure = puppet_ref.lock(); figure && figure->get() != nullptr) {
    figure->play(string_t("HUG_OFF"), hug_off_face);
    // `start` is reused for the hop back, which begins where the figure clings now, height
    // included.
    start = figure->get()->base_position;
  }
  state = releasing;
  time = 0.0;
  hug_request.reset();
}

void actor_t::hug(actor_t& embraced, const bool at_once) {
  if (const std::shared_ptr<hug_t> running = current_hug.lock()) {
    // Only the addresses are compared, so this holds even if the old target has been destroyed.
    if (running->target == &embraced) return;
    current_hug.reset();
    running->end(true);
  }
  // `current_hug` does not own the hug; the lists joined in the constructor keep it alive after
  // this statement.
  current_hug = pre_shared::make<hug_t>(facade != nullptr ? facade->core : nullptr,
                                        facade != nullptr ? facade->scene3d : nullptr, embraced, *this, at_once);
}

void actor_t::hug_at_once(actor_t& embraced) {
  if (const std::shared_ptr<hug_t> running = current_hug.lock()) {
    // Unlike hug(), this also cuts off a hug on the same target. With the reference emptied, hug()
    // cannot return early and makes a new one.
    current_hug.reset();
    running->end(true);
  }
  hug(embraced, true);
}

}  // namespace tovrane::Interface
