// Figures the presentation flies itself along a trajectory, in place of an effect of the
// factory: an item picture that arcs from the start point to the end point, swelling at half
// way (`fly_appearance_t`, effect id 65537), and a ball weapon that goes out in a straight line
// and comes back along an arc (`fly_temari_t`, 65538). The effect request gives the flight: its
// position is the start A, its target the end B, `value` (a float) the flight time in seconds
// and `extra` the height of the arc above the middle of the flight. Both are self-owned nodes of
// the scene core (its advance list and holder list) that remove themselves on arrival; without
// a puppet they keep their timing and move nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/presentation/commands/moves.h"
#include "core/node/advancer.h"
#include "core/node/suicider.h"
#include "effect/factory/effect_request.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/puppet.h"
#include "tlib/text/basic_string.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::Interface {

// The flight time of a request: never below the smallest normal float, so that a flight of 0,
// less, NaN or infinity arrives on its first frame.
double flight_time(const EffectRequest& request);
// The arc's highest point over a flight from height `from_y` to `to_y` with an arc of `arc`.
double arc_peak(float from_y, float to_y, float arc);

// What both figures take from the request: A, B, the angle (kept) and the flight time.
class flight_t : public suicider::node_t, public advancer::node_t {
 public:
  D3DXVECTOR3 from, to;
  float angle;
  double duration;
  double elapsed = 0.0;

 protected:
  explicit flight_t(const EffectRequest& request);
};

class fly_appearance_t : public flight_t {
 public:
  // Makes the sprite "BATTLE\ITEM" at the request's scale playing `name`, at A.
  fly_appearance_t(core::core_t& core, const EffectRequest& request, const wstring_t& name);

  void advance(const advancer::state_t& state) override;

  arc_t rise;   // height over the flight
  arc_t swell;  // size factor over the flight: 1, 1.25 at half way, 1
  std::shared_ptr<puppet::puppet_t> puppet;
  std::shared_ptr<puppet::implement_t::passive_t> anime;  // keeps the picture's animation playing

 private:
  void place(const D3DXVECTOR3& point, float size);
};

class fly_temari_t : public flight_t {
 public:
  // Makes the ball's model at the request's scale times the size factor of the thrower's two
  // status flag bytes, at A.
  fly_temari_t(core::core_t& core, const EffectRequest& request, std::uint8_t status0, std::uint8_t status1);

  void advance(const advancer::state_t& state) override;

  arc_t rise;  // height over the way back, from B.y over the peak to A.y
  std::shared_ptr<puppet::puppet_t> puppet;
  bool outbound = true;

 private:
  void place(const D3DXVECTOR3& point);
};

// The ball's model, the project's own.
const wstring_t& ball_weapon_model();
// The size factor of a thrower's status flag bytes: configuration entry 117 when the first has
// bit 2 or 3 set, else entry 118 when the second has, else 1.0; a missing entry gives 1.0.
float ball_size_factor(std::uint8_t status0, std::uint8_t status1);

// Flies the item picture `name` along the request's flight; the core's holder list keeps it.
std::shared_ptr<fly_appearance_t> make_fly_appearance(core::core_t& core, const EffectRequest& request,
                                                      const wstring_t& name);
// Throws the ball weapon along the request's flight and back.
void start_fly_temari(core::core_t& core, const EffectRequest& request, std::uint8_t status0, std::uint8_t status1);

}  // namespace tovrane::Interface
