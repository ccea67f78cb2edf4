// A teleport of an actor to another cell: a copy of its figure shrinks away where it stood, the
// actor grows out of nothing at the destination facing the given direction, and "sb036" plays.
// The act playback attaches a `warp_t` to a step or a callback; the first user asks it for its
// executor, which jumps when it is made and, once its last user lets it go, jumps the actor
// back. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/gameid.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"
#include "core/node/suicider.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/puppet.h"

namespace tovrane::Interface {

class actor_t;

// Where a warp goes from and to (directions 0 to 7); the leading field is the act playback's.
struct warp_places_t {
  std::int32_t lead = 0;
  std::int32_t origin_x = 0, origin_y = 0, origin_direction = 4;
  std::int32_t destination_x = 0, destination_y = 0, destination_direction = 4;
};

class warp_t {
 public:
  class executor_t;

  warp_t(std::int32_t context, gameid::UNIT_ID unit, std::shared_ptr<const warp_places_t> places)
      : context(context), unit(unit), places(std::move(places)) {}

  // The live executor for `actor`, or a new one (which jumps at once); empty for another unit's
  // actor. The caller keeps it as long as the warp shall last.
  std::shared_ptr<executor_t> executor(actor_t& actor);

  std::int32_t context;
  gameid::UNIT_ID unit;
  std::shared_ptr<const warp_places_t> places;
  std::weak_ptr<executor_t> live;
  bool return_flag = true;
};

class warp_t::executor_t : public pre_shared::enable_pre_shared_from_this<executor_t> {
 public:
  class scale_down_t;
  class scale_up_t;

  // Jumps the actor to the destination; an actor that is being faded leaves no visible copy and
  // is shown while the executor lives.
  executor_t(const std::weak_ptr<executor_t>& self, actor_t& actor, std::shared_ptr<const warp_places_t> places,
             bool return_flag);
  // Jumps the actor back to the origin when the return flag is set and the actor lives.
  virtual ~executor_t();
  executor_t(const executor_t&) = delete;
  executor_t& operator=(const executor_t&) = delete;

  // Places the actor at `position` facing `direction`, growing from nothing (or from the scale a
  // running grow has reached), and leaves a shrinking copy where it stood; the top clip becomes
  // `k` plus the look's extent. The copy, or empty when none could be loaded.
  std::shared_ptr<puppet::puppet_t> jump(actor_t& actor, const D3DXVECTOR3& position, std::int32_t direction,
                                         float k);

  std::weak_ptr<actor_t> actor;
  std::shared_ptr<const warp_places_t> places;
  std::weak_ptr<scale_up_t> grow;
  std::shared_ptr<double> keep_visible;  // the owner of the request that shows a fading actor
  bool return_flag;
};

// Shrinks the copy left behind from `from` to nothing over 0.2 s, then lets it go.
class warp_t::executor_t::scale_down_t : public suicider::node_t, public advancer::node_t {
 public:
  scale_down_t(std::shared_ptr<puppet::puppet_t> copy, float from);
  void advance(const advancer::state_t& state) override;

  std::shared_ptr<puppet::puppet_t> copy;
  double elapsed = 0.0;
  double duration = 0.2;
  float from;
  float to = 0.0f;
  float base_x = 1.0f, base_y = 1.0f;
};

// Grows the actor from nothing to its scale over 0.2 s through a scale factor of its own.
class warp_t::executor_t::scale_up_t : public suicider::node_t,
                                       public suicider::has_on_suicide,
                                       public advancer::node_t {
 public:
  explicit scale_up_t(actor_t& actor);
  void advance(const advancer::state_t& state) override;
  // Lets the factor go and applies the actor's scale factors once more.
  void on_suicide(bool owner_gone) override;

  std::weak_ptr<actor_t> actor;
  double elapsed = 0.0;
  double duration = 0.2;
  float from = 0.0f;
  float to = 1.0f;
  float current = 0.0f;
  std::shared_ptr<float> factor;
};

// The sound of a warp's jump.
inline constexpr char16_t warp_sound[] = u"sb036";

}  // namespace tovrane::Interface
