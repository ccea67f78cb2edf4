// Accessories: extra models (a weapon, a shield) fixed to a named point of the puppet, shown
// while a show request lives (the playing animation's, normally), animated by the animation's
// events with an optional follow-up animation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3dx/d3dx9_math.h"
#include "puppet/implement/implement.h"
#include "puppet/locaters/locater.h"
#include "tlib/text/basic_string.h"

namespace tovrane {
class CModel;
class D3DObject;
}  // namespace tovrane

namespace tovrane::puppet {

struct implement_t::accessory_t {
  struct transform_t {
    D3DXMATRIX translation, rotation, scaling;
  };

  // Loads the model: its own copy with mesh options 0x110 when animated, else shared.
  accessory_t(std::int32_t slot, wstring_t model_name, bool animated, std::unique_ptr<locater_t> point);
  ~accessory_t();
  accessory_t(const accessory_t&) = delete;
  accessory_t& operator=(const accessory_t&) = delete;

  // Shown while `requester` lives; an identity transform (0, 0, scale 1) drops the transform.
  void show(const float position[3], const float rotation[3], const float scale[3],
            const std::shared_ptr<void>& requester);
  // Places the model at the point (through the transform).
  void update();
  // Places it and shows or hides it for the draw alpha.
  void prepare(std::int32_t draw_alpha);
  // Plays `animation` on the model (blend 0.1 s), then `follow_up` each time it ends; an empty
  // animation goes to the follow-up at once.
  void animate(const string_t& animation, const string_t& follow_up);
  // The same accessory for an afterimage: a copy of the point, a model of its own, nothing shown.
  std::shared_ptr<accessory_t> copy() const;

  const std::int32_t slot;
  const wstring_t model_name;
  const bool animated;
  std::unique_ptr<locater_t> point;
  std::unique_ptr<transform_t> transform;
  std::shared_ptr<CModel> model;
  string_t follow_up;
  std::vector<std::weak_ptr<void>> show_requests;
  double alpha = -1.0;
  bool shown = false;
  bool placed = false;

 private:
  D3DObject* object() const;
  void clear_end_callback();
  // Sets the named animation; logs and answers false when it cannot be set.
  bool set_animation(const string_t& name);
  // The model's animation ended: the follow-up plays, else the callback goes and the
  // animation is reset.
  void ended();
  static void end_callback(D3DObject* object, const char* set, const void* datum, void* user);
};

}  // namespace tovrane::puppet
