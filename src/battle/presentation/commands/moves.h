// The timed actor commands that carry an actor across the floor or up and down: a straight move
// to a cell (`fly_t`, and `run_t` with the run animation), a straight rise (`launch_t`), a toss
// in place along a parabola (`toss_t`), a fall under gravity (`subside_t` to the floor,
// `drop_t` into a hole), a scale that follows the height (`hiscale_t`) and a wait on an object
// of the actor's chain (`unit_wait_t`). A cell is 5 world units wide; heights are world units.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "battle/presentation/commands/actor_command.h"
#include "core/node/advancer.h"
#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/implement.h"

namespace tovrane::Interface {

// A target cell coordinate that is not given.
inline constexpr std::int32_t unset_cell = std::numeric_limits<std::int32_t>::min();

// A straight move to the middle of a cell over `duration` seconds (a negative duration is
// seconds per cell, turned into seconds at the start). Chained moves hand on the time left over
// in the frame the previous one ended.
class horizontal_move_t : public sustained_move_actor_command_t, public advancer::node_t {
 public:
  horizontal_move_t(implement_t& owner, gameid::UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y,
                    double duration, double exponent);

  void on_actor_start(actor_t& actor) override;
  void advance(const advancer::state_t& state) override { advance_actor(state); }

  std::int32_t cell_x, cell_y;
  D3DXVECTOR3 start{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 target{0.0f, 0.0f, 0.0f};
  double elapsed = 0.0;
  double notice;
  double duration;
  double exponent;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

class fly_t : public horizontal_move_t {
 public:
  using horizontal_move_t::horizontal_move_t;
};

class animated_horizontal_move_t : public horizontal_move_t {
 public:
  using horizontal_move_t::horizontal_move_t;
};

// A move that plays the run animation while it runs, and 0.1 s past its end.
class run_t : public animated_horizontal_move_t {
 public:
  run_t(implement_t& owner, gameid::UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y, double duration,
        double exponent, std::int32_t motion)
      : animated_horizontal_move_t(owner, unit, cell_x, cell_y, duration, exponent), motion(motion) {}

  void on_actor_start(actor_t& actor) override;
  void on_actor_end(actor_t* actor) override;

  std::int32_t motion;
  std::shared_ptr<puppet::implement_t::passive_t> holder;
};

// Commands that report each new height to `on_height`.
class height_command_t : public sustained_actor_command_t {
 public:
  using sustained_actor_command_t::sustained_actor_command_t;
  virtual void on_height(actor_t& actor, float y);
};

// A straight rise from one height to another; `speed` scales the time (the factories read a
// NaN speed as 1).
class vertical_move_t : public height_command_t, public advancer::node_t {
 public:
  vertical_move_t(implement_t& owner, gameid::UNIT_ID unit, double duration, double exponent, double speed,
                  float from, float to)
      : height_command_t(owner, unit, true),
        duration(duration),
        exponent(exponent),
        speed(speed),
        start_height(from),
        end_height(to) {}

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  double elapsed = 0.0;
  double duration;
  double exponent;
  double speed;
  float start_height;
  float end_height;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

class launch_t : public vertical_move_t {
 public:
  using vertical_move_t::vertical_move_t;
};

// The parabola through three points, y(x) = a (x + m)^2 + b (x + m) + c, where m is the smallest
// whole number from 0 that keeps x0 + m and x1 + m off 0 (the solver does not pivot).
struct arc_t {
  double a = 0.0, b = 0.0, c = 0.0, m = 0.0;

  static arc_t through(double x0, double y0, double x1, double y1, double x2, double y2);
  double at(double x) const {
    const double shifted = x + m;
    return a * shifted * shifted + b * shifted + c;
  }
};

// A toss in place: the height follows the parabola through (0, 0), (0.5, h), (1, 0) of the
// share s of the arc, s running from 0 to `portion` over `duration`. Values not given (NaN):
// height 0, duration 0 (done in the first step), portion 1.
class toss_t : public height_command_t, public advancer::node_t {
 public:
  toss_t(implement_t& owner, gameid::UNIT_ID unit, float height, double duration, double portion);

  void advance(const advancer::state_t& state) override { advance_actor(state); }
  // The height at share s of the arc.
  double height_at(double s) const;

  double elapsed = 0.0;
  double duration;
  double portion;
  arc_t arc;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// A fall under gravity to a floor height, integrated at 120 ticks a second; `speed` scales the
// acceleration.
class fall_t : public height_command_t, public advancer::node_t {
 public:
  fall_t(implement_t& owner, gameid::UNIT_ID unit, float floor, double gravity, double speed)
      : height_command_t(owner, unit, false), floor(floor), gravity(gravity), speed(speed) {}

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  float floor;
  double gravity;
  double velocity = 0.0;
  double accumulator = 0.0;
  double speed;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

class subside_t : public fall_t {
 public:
  using fall_t::fall_t;
};

// A fall into a hole: once below the ground the puppet hides what lies below ground level.
class drop_t : public fall_t {
 public:
  using fall_t::fall_t;

  void on_actor_end(actor_t* actor) override;
  void on_height(actor_t& actor, float y) override;

  std::shared_ptr<float> clip;
};

// While the watched object lives, scales the actor with its height: 1 on the ground, `peak` at
// the reach height (the square root of the height given); back to 1 when the object goes.
class hiscale_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  hiscale_t(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> watched, float height, float peak);

  void advance(const advancer::state_t& state) override { advance_actor(state); }

  std::weak_ptr<const void> watched;
  float reach;
  float peak;

 protected:
  bool step(actor_t& actor, double seconds) override;
};

// Holds the unit's joins until the watched object goes; checked every frame, frozen or not.
class unit_wait_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  unit_wait_t(implement_t& owner, const gameid::UNIT_ID unit, std::weak_ptr<const void> watched)
      : sustained_actor_command_t(owner, unit, false), advancer::node_t(0), watched(std::move(watched)) {}

  void advance(const advancer::state_t& state) override;

  std::weak_ptr<const void> watched;
};

// The gravity of the falls, in world units per second squared.
inline constexpr double fall_gravity = 9.80665;
// The floor of a drop into a hole.
inline constexpr float drop_floor = -52.5f;
// A launch rises 60 units in 0.1 × √60 / √25 seconds.
inline constexpr float launch_height = 60.0f;
inline constexpr double launch_duration = 0.15491933384829668;

std::shared_ptr<fly_t> make_fly(implement_t& owner, gameid::UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y,
                                double seconds);
std::shared_ptr<run_t> make_run(implement_t& owner, gameid::UNIT_ID unit, std::int32_t cell_x, std::int32_t cell_y,
                                double seconds_per_cell);
std::shared_ptr<launch_t> make_launch(implement_t& owner, gameid::UNIT_ID unit, double speed);
std::shared_ptr<toss_t> make_toss(implement_t& owner, gameid::UNIT_ID unit, float height, double duration,
                                  double portion);
std::shared_ptr<subside_t> make_subside(implement_t& owner, gameid::UNIT_ID unit, double speed);
std::shared_ptr<drop_t> make_drop(implement_t& owner, gameid::UNIT_ID unit, double speed);
std::shared_ptr<hiscale_t> make_hiscale(implement_t& owner, gameid::UNIT_ID unit, std::weak_ptr<const void> watched,
                                        float height, float peak);
std::shared_ptr<unit_wait_t> make_unit_wait(implement_t& owner, gameid::UNIT_ID unit,
                                            std::weak_ptr<const void>&& watched);

// Solves three linear equations in place: `m` is 3 × 4, column by column (row r, column c at
// 3c + r), the right-hand sides in column 3, which holds the solution afterwards. No pivoting:
// a zero pivot gives non-finite values.
double* gauss_jordan_3x4(double* m);

}  // namespace tovrane::Interface
