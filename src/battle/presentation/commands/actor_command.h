// Commands that concern one actor, named by its unit. A sustained actor command looks its actor
// up when it starts (finishing at once when the unit has none), keeps a weak reference to it,
// advances frame by frame and reports the end to its hook with the actor it had (or null). The
// predicates let a caller join after everything still running on some units while commands on
// other units go on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/chains/waits.h"
#include "core/node/advancer.h"

namespace tovrane::Interface {

class actor_t;

// The unit a command concerns (0: none).
class has_actor_t {
 public:
  explicit has_actor_t(const gameid::UNIT_ID unit) : unit(unit) {}
  virtual ~has_actor_t() = default;

  gameid::UNIT_ID unit;
};

// The units a command concerns, in ascending order.
class has_actors_t {
 public:
  explicit has_actors_t(std::vector<gameid::UNIT_ID> units) : units(std::move(units)) {}
  virtual ~has_actors_t() = default;

  std::vector<gameid::UNIT_ID> units;
};

class moment_actor_command_t : public moment_command_t, public has_actor_t {
 public:
  moment_actor_command_t(implement_t& owner, const gameid::UNIT_ID unit) : moment_command_t(owner), has_actor_t(unit) {}
};

// Calls its action with the unit's actor when it is reached; nothing without an actor.
class actor_callback_t : public moment_actor_command_t {
 public:
  using action_t = std::function<void(actor_t&)>;

  actor_callback_t(implement_t& owner, const gameid::UNIT_ID unit, action_t action)
      : moment_actor_command_t(owner, unit), action_fn(std::move(action)) {}

  // Finds the actor and invokes the action with it.
  virtual void run();
  virtual void invoke(actor_t& actor);

  action_t action_fn;

 protected:
  void action() override { run(); }
};

// The one way an actor callback is made.
std::shared_ptr<actor_callback_t> make_actor_callback(implement_t& owner, gameid::UNIT_ID unit,
                                                      actor_callback_t::action_t action);

class sustained_actor_command_t : public sustained_command_t, public has_actor_t {
 public:
  sustained_actor_command_t(implement_t& owner, const gameid::UNIT_ID unit, const bool take_along)
      : sustained_command_t(owner), has_actor_t(unit), take_along(take_along) {}

  // Registers the command's parts (the advance part with the actor's model when it travels
  // along), keeps the actor and calls `on_actor_start`; without an actor it finishes at once.
  void on_start() override;
  // Calls `on_actor_end` with the actor it had, or with the unit's actor when it never started.
  // The lists hold weak references, so nothing is unregistered.
  void on_finish() override;

  virtual void on_actor_start(actor_t& actor);
  virtual void on_actor_end(actor_t* actor);

  // The stored actor once started, else the unit's actor.
  std::shared_ptr<actor_t> current_actor() const;

  std::weak_ptr<actor_t> actor;
  bool take_along;

 protected:
  // One frame: only running frames count; a vanished actor finishes the command, else `step`
  // runs with the frame's time and finishes the command when it answers true.
  void advance_actor(const advancer::state_t& state);
  virtual bool step(actor_t& actor, double seconds);

 private:
  // The stored actor while the weak reference lives: a frame tests the reference instead of
  // locking it (no step lets go of its actor).
  actor_t* started_actor_ = nullptr;
};

// A command that moves its actor: while it runs the actor holds a weak reference to its token.
class sustained_move_actor_command_t : public sustained_actor_command_t {
 public:
  using sustained_actor_command_t::sustained_actor_command_t;

  void on_actor_start(actor_t& actor) override;
  void on_actor_end(actor_t* actor) override;

  std::shared_ptr<int> token;
};

// A wait on a watched object that holds up every actor join whatever units it names.
class odd_t : public wait_watch_t {
 public:
  using wait_watch_t::wait_watch_t;
};

// Accepts the unfinished nodes that concern one unit, and every `odd_t`.
class is_actor_t {
 public:
  explicit is_actor_t(const gameid::UNIT_ID unit) : unit(unit) {}
  bool operator()(const driver::node_t& node) const;

  gameid::UNIT_ID unit;
};

// Accepts the unfinished nodes that concern any of a set of units, and every `odd_t`.
class is_actors_t {
 public:
  // A copy of `units`, sorted.
  explicit is_actors_t(std::vector<gameid::UNIT_ID> units);
  // `first` and `second` when not 0, then `count` units read `stride` bytes apart from `array`,
  // sorted; repeats stay.
  is_actors_t(gameid::UNIT_ID first, gameid::UNIT_ID second, const void* array = nullptr, std::size_t count = 0,
              std::size_t stride = sizeof(gameid::UNIT_ID));

  bool operator()(const driver::node_t& node) const;

  std::vector<gameid::UNIT_ID> units;
};

}  // namespace tovrane::Interface
