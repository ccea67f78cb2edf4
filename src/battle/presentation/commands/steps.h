// Short moves that stage attacks, dodges and knock-backs: a hop out and back (`step_t`, with an
// optional warp), a step backwards facing away (`stepback_t`), a straight or hopping move with an
// optional glow trail (`move2_t`), a go, hold and return lunge (`recipro_t`) and a hop onto a
// point of another actor that follows that point while it moves (`dynamic_t`). Each travels
// with the actor's model and sets the actor's standing point; cells are 5 world units wide.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "battle/presentation/actor/warp.h"
#include "battle/presentation/commands/moves.h"
#include "battle/stratum/grid_types.h"
#include "core/node/advancer.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/locaters/locater.h"
#include "tlib/text/basic_string.h"

namespace tovrane::Interface {

// Where a step ends instead of its origin: a cell position and the direction to turn to there
// (-1: no turn).
struct step_return_t {
  stratum::grid_fpoint cell{0.0f, 0.0f};
  std::int32_t direction = -1;
};

// A point not yet known.
inline const D3DXVECTOR3 unknown_point{std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       std::numeric_limits<float>::quiet_NaN()};

// Hops out toward a direction (or onto a cell), holds there until the delay runs out, and hops
// back onto its origin or its return target. A warp given is executed for the length of the
// step. A first hop longer than the delay is cut short.
class step_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  // NaN times, delay and heights take their defaults: no first hop, a 0.1 s hop back, a back
  // height of three quarters of the out height.
  step_t(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> origin, std::int32_t direction,
         const step_return_t* return_target, float height_out, float height_back, double time_out,
         double time_back, float distance, std::shared_ptr<warp_t> warp, const horizontal_t<int>* out_cell,
         double delay);

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  std::optional<step_return_t> return_target;
  D3DXVECTOR3 start = unknown_point;
  D3DXVECTOR3 out_point;
  D3DXVECTOR3 back_point;
  double elapsed_out = 0.0;
  double time_out;
  double elapsed_back = 0.0;
  double time_back;
  double delay;
  float height_out;
  float height_back;
  arc_t arc_out;
  arc_t arc_back;
  std::shared_ptr<warp_t> warp;
  std::shared_ptr<warp_t::executor_t> warp_executor;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// Steps backwards onto a point along an arc, facing away from it, then turns to a direction.
class stepback_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  stepback_t(implement_t& owner, gameid::UNIT_ID unit, stratum::grid_fpoint target, std::int32_t direction,
             float height, double duration);

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  D3DXVECTOR3 start = unknown_point;
  D3DXVECTOR3 target;
  float final_facing;
  double duration;
  double elapsed = 0.0;
  arc_t arc;  // over seconds

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// A move onto a cell, hopping when it has a height; with the glow a white glow marks its way (at
// both ends of a hop, every 0.025 s along a straight move).
class move2_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  move2_t(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> target, std::int32_t direction,
          double duration, bool glow, float hop_height);

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  D3DXVECTOR3 start = unknown_point;
  D3DXVECTOR3 target;
  double elapsed = 0.0;
  double duration;
  arc_t arc;
  bool hop;
  bool glow;
  double glow_timer = 0.025;
  std::int32_t direction;
  bool face_first = true;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// Goes to point one, holds there, goes on to point two: over time one, until time two, until
// time three (each counted from the start).
class recipro_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  recipro_t(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> point_two,
            stratum::grid_fpoint point_one, double go, double stay, double back);

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  D3DXVECTOR3 start = unknown_point;
  double time_one;
  D3DXVECTOR3 point_one;
  double time_two;
  D3DXVECTOR3 point_two;
  double time_three;
  std::int32_t phase = 0;
  double elapsed = 0.0;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// Hops onto a point of another actor's figure (or onto that actor without one) over the
// duration, following the point while it moves, so that the actor's own point meets it.
class dynamic_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  dynamic_t(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<actor_t> target_actor,
            std::shared_ptr<puppet::locater_t> target_point, float height, double duration);

  void on_actor_start(actor_t& actor) override;
  void advance(const advancer::state_t& state) override { advance_actor(state); }
  // The arc through the start height, the end height plus the hop height, and the end height.
  void compute_arc();

  std::weak_ptr<actor_t> target_actor;
  std::shared_ptr<puppet::locater_t> target_point;
  std::shared_ptr<puppet::locater_t> own_point;
  double elapsed = 0.0;
  double duration;
  float height;
  D3DXVECTOR3 start = unknown_point;
  D3DXVECTOR3 end = unknown_point;
  D3DXVECTOR3 offset = unknown_point;
  arc_t arc;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// The factories, in the argument order the facade passes on.
std::shared_ptr<step_t> make_step(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> origin,
                                  std::int32_t direction, const step_return_t* return_target, float height_out,
                                  double time_out, double time_back, float distance, float height_back,
                                  std::shared_ptr<warp_t> warp, const horizontal_t<int>* out_cell,
                                  double delay);
std::shared_ptr<step_t> make_step_plain(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> origin,
                                        std::int32_t direction, float height_out, double time_out, double time_back,
                                        float distance, float height_back, const horizontal_t<int>* out_cell,
                                        double delay);
std::shared_ptr<step_t> make_step_warp(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> origin,
                                       std::int32_t direction, float height_out, double time_out, double time_back,
                                       float distance, float height_back, std::shared_ptr<warp_t> warp,
                                       const horizontal_t<int>* out_cell, double delay);
std::shared_ptr<stepback_t> make_stepback(implement_t& owner, gameid::UNIT_ID unit, stratum::grid_fpoint target,
                                          std::int32_t direction, float height, double duration);
std::shared_ptr<move2_t> make_move2(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> target,
                                    std::int32_t direction, double duration, bool glow, float hop_height);
std::shared_ptr<recipro_t> make_recipro(implement_t& owner, gameid::UNIT_ID unit, horizontal_t<int> point_two,
                                        stratum::grid_fpoint point_one, double go, double stay, double back);
// The three integers play no part in the motion. A target unit without actor, or a point name
// its figure does not have, aims at the target's standing point (or stays put without target).
std::shared_ptr<dynamic_t> make_dynamic(implement_t& owner, gameid::UNIT_ID unit, std::int32_t kind,
                                        std::int32_t direction, std::int32_t second_direction,
                                        gameid::UNIT_ID target, const wstring_t& point, float height,
                                        double duration);

// The white glow a move leaves, of `size`, spawned into effect group 2; nothing when no maker
// of that name is registered.
void spawn_white_glow(const D3DXVECTOR3& position, float size);

}  // namespace tovrane::Interface
