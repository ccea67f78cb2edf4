// Commands that work on copies and alpha factors of an actor's figure rather than on its place:
// a trail of fading bluish afterimages while some object lives (`blur_t`; only a sprite figure
// can be copied, so a model actor leaves none), and a swing of the figure half round a small
// circle while it fades out or in (`swap_t`, the two halves of an exchange of places).
#pragma once

#include <memory>

#include "battle/presentation/commands/actor_command.h"
#include "battle/stratum/grid_types.h"
#include "core/node/advancer.h"
#include "core/node/suicider.h"
#include "puppet/implement/puppet.h"

namespace tovrane::Interface {

// Leaves an afterimage of the actor every 0.025 s of running time while the watched object
// lives (at most one a frame); ends when it goes, or when the actor or a copy of its figure
// cannot be had.
class blur_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  class fadeout_t;

  blur_t(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> watched)
      : sustained_actor_command_t(owner, unit, false), advancer::node_t(0), watched(std::move(watched)) {}

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  std::weak_ptr<const void> watched;
  double interval = 0.025;
  double countdown = 2.2250738585072014e-308;  // the first afterimage comes in the first frame

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// One afterimage: the copy fades from three quarters to nothing over 0.3 s while its tint goes
// from grey-blue to dark blue; then it lets the copy go and removes itself.
class blur_t::fadeout_t : public advancer::node_t, public suicider::node_t {
 public:
  explicit fadeout_t(std::shared_ptr<puppet::puppet_t> copy);
  void advance(const advancer::state_t& state) override;
  // The look at the share `t` of the fade.
  void look(double t);

  std::shared_ptr<puppet::puppet_t> copy;
  std::shared_ptr<double> alpha;
  std::shared_ptr<puppet::colour_factors_t> tint;
  double elapsed = 0.0;
  double duration = 0.3;
};

// Swings the actor's figure half round the centre, from the end point away (fading out) or onto
// the end point (fading in), once the watched object has gone; the actor's standing point stays.
class swap_t : public sustained_command_t, public advancer::node_t {
 public:
  swap_t(implement_t& owner, gameid::UNIT_ID unit, bool fade_in, stratum::grid_fpoint centre,
         stratum::grid_fpoint end, double duration, std::weak_ptr<const void> watched);

  void advance(const advancer::state_t& state) override;

  std::weak_ptr<const void> watched;
  std::weak_ptr<actor_t> actor;
  gameid::UNIT_ID unit;
  float radius;
  stratum::grid_fpoint end;
  stratum::grid_fpoint centre;
  double elapsed = 0.0;
  double duration;
  double alpha_from, alpha_to;
  std::shared_ptr<double> alpha;
  float angle_from, angle_to, angle = 0.0f;
  bool pending = true;
};

std::shared_ptr<blur_t> make_blur(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> watched);

}  // namespace tovrane::Interface
