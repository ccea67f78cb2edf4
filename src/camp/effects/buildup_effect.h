// The build-up effect the allies menus play when a valet grows: a white flash over the screen
// and, in the camp, two rising columns at the lower right corner of the screen (in the dungeon
// its sounds only). Outside a 3D scene the columns live in the camp effect holder `effects_t`,
// which advances and draws the effect table under its own camera while effects remain and then
// ends itself. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "core/node/suicider.h"

namespace tovrane::camp {

class system_t;

// What a menu that plays the build-up effect is: `requests` are panel requests kept shown while
// the menu lives (the chosen row's description when the menu shows only a refusal).
class buildup_effect_t {
 public:
  virtual ~buildup_effect_t() = default;

  std::vector<std::shared_ptr<void>> requests;
};

// Plays the build-up effect over the camp.
void play_buildup_effect(system_t& system);

// The camera the camp's effects are seen through: for the scope's life the device's viewport,
// view and projection are saved and a perspective camera looks at the world origin from the
// distance of configuration entry 71 (25.0 by default); the world matrix is set to identity.
class effect_camera_scope_t {
 public:
  effect_camera_scope_t();
  ~effect_camera_scope_t();
  effect_camera_scope_t(const effect_camera_scope_t&) = delete;
  effect_camera_scope_t& operator=(const effect_camera_scope_t&) = delete;

 private:
  struct scopes_t;
  std::unique_ptr<scopes_t> scopes_;
};

// The camera distance of the camp's effects (entry 71, 25.0 by default), read once.
float effect_camera_distance();

// The camp's holder of the effect table: advances and draws every effect while it lives.
class effects_t final : public advancer::node_t, public draw::node_t, public suicider::node_t {
 public:
  explicit effects_t(double time_to_live) : time_to_live(time_to_live) {}

  void advance(const advancer::state_t& state) override;
  void draw(const draw::state_t& state) override;

  // The time to live becomes at least `seconds`.
  void keep_for(double seconds);

  double time_to_live;
};

// The live holder of the camp, made when none lives; it lives at least `seconds` more.
std::shared_ptr<effects_t> make_effects(system_t& system, double seconds);
// The live holder, or null.
std::shared_ptr<effects_t> current_effects();

}  // namespace tovrane::camp
