// What the 3D part of a scene and the story scene need of the effect runtime, which lives in a
// library above the core: the effect view's update and its two change flags, the effect
// lights, the update of every effect, the drawing of one effect layer and the clearing of them
// all, a random value between two bounds for the story's page animations, and the effect
// table's running-group mask and join-group-2 flag, which the 3D part saves, sets and restores
// around its calls. The effect library installs its services at
// start-up; until then there are no effects. Main thread only.
#pragma once

#include <cstdint>

namespace tovrane::core {

// The state the effect runtime reads and the 3D part changes.
struct effect_table_state_t {
  std::int32_t running_group_mask = -1;  // effects of a group outside it do not advance
  std::uint8_t join_group_2 = 0;         // while set, new effects join group 2
  std::uint8_t view_changed[2] = {0, 0};  // the effect view's two change flags
};
effect_table_state_t& effect_table_state();

class effect_runtime_t {
 public:
  virtual ~effect_runtime_t() = default;
  // Refreshes the effect projection from the device camera (view x projection, half the back
  // buffer's size, scale).
  virtual void update_view() = 0;
  // Applies every live effect light to the device.
  virtual void apply_lights() = 0;
  // Updates every registered effect and the timed lists.
  virtual void update_all(double seconds) = 0;
  // Draws the effects of one layer whose draw mask meets `mask`.
  virtual void draw_layer(std::int32_t layer, std::uint32_t mask) = 0;
  // Deletes every effect and empties the table. Runtimes without a table have nothing to clear.
  virtual void clear_all() {}
  // Plays an effect sound by name at a percentage of the sound-effect volume after a delay in
  // seconds. Runtimes without sounds play nothing.
  virtual void play_sound(const char16_t* /*name*/, std::int32_t /*percent*/, double /*delay*/) {}
  // A value from the effects' random draw between the bounds (in either order); equal bounds
  // give that bound. Runtimes without a generator answer the lower bound.
  virtual double random_between(const double low, const double high) { return high < low ? high : low; }
};

// The installed effect runtime, or null.
effect_runtime_t* effect_runtime();
// Installs the effect runtime (null removes it); the caller keeps it alive.
void install_effect_runtime(effect_runtime_t* runtime);

// Each call does nothing while no runtime is installed.
void update_effect_view();
void apply_effect_lights();
void update_all_effects(double seconds);
void draw_effect_layer(std::int32_t layer, std::uint32_t mask = 0xFFFFFFFFu);
void clear_all_effects();
void play_effect_sound(const char16_t* name, std::int32_t percent, double delay);
// The installed runtime's random_between; the lower of the bounds, without a draw, while none
// is installed.
double effect_random_between(double low, double high);

// Sets the running-group mask and the join-group-2 flag for its lifetime and restores both.
class effect_group_scope_t {
 public:
  effect_group_scope_t(std::int32_t mask, bool join_group_2);
  ~effect_group_scope_t();
  effect_group_scope_t(const effect_group_scope_t&) = delete;
  effect_group_scope_t& operator=(const effect_group_scope_t&) = delete;

 private:
  effect_table_state_t saved_;
};

// Sets the join-group-2 flag (or sets it to `on`) for its lifetime and restores it.
class join_group_2_scope_t {
 public:
  join_group_2_scope_t() : join_group_2_scope_t(true) {}
  explicit join_group_2_scope_t(bool on);
  ~join_group_2_scope_t();
  join_group_2_scope_t(const join_group_2_scope_t&) = delete;
  join_group_2_scope_t& operator=(const join_group_2_scope_t&) = delete;

 private:
  std::uint8_t saved_;
};

}  // namespace tovrane::core
