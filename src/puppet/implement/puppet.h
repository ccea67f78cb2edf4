// The handle of a puppet that the battle presentation keeps and passes around. A handle whose
// kind and name have no definition has no implementation, and then every operation does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "puppet/implement/implement.h"

namespace tovrane::puppet {

class puppet_t : noncopyable {
 public:
  // Makes the puppet of `name` of `kind`; unless `unlisted`, it joins the scene core's advance
  // and render lists.
  puppet_t(core::core_t* core, std::int32_t kind, const wstring_t& name, float scale, bool holder_option,
           bool unlisted = false);
  // Takes over an implementation made elsewhere (an effect puppet, a clone).
  explicit puppet_t(std::shared_ptr<implement_t> implementation);
  ~puppet_t();

  // An afterimage that plays on what this puppet plays; empty when the holder has no copy.
  std::shared_ptr<puppet_t> clone() const;

  implement_t* get() const { return raw_; }
  const std::shared_ptr<implement_t>& implementation() const { return implementation_; }
  explicit operator bool() const { return raw_ != nullptr; }

  std::shared_ptr<implement_t::passive_t> set_anime(const string_t& key, std::int32_t priority, bool loop,
                                                    bool force_new, std::int32_t face = -1, bool face_fixed = false);
  // The direct play: once, ahead of the requests. Returns whether it started and the
  // animation's timing values.
  std::pair<bool, const double*> play(const string_t& key, std::int32_t face = -1, bool face_fixed = false,
                                      double minimum_length = 0.0);
  double anime_length(const string_t& key);

  std::shared_ptr<double> push_factor(double initial);
  void add_colour_factors(const std::vector<std::shared_ptr<colour_factors_t>>& colours);
  void add_brightness_factors(const std::vector<std::shared_ptr<float>>& factors);
  void step_now(double step);
  void set_render_callback(implement_t::render_callback_t callback);
  // Puts the model on the slot's accessory point, or empties the slot.
  void set_accessory(std::int32_t slot, const wstring_t& model_name, bool animated);

 private:
  // Lists the implementation with its advance owner and, with a 3D part, its render list.
  void list_in_scene() const;

  std::shared_ptr<implement_t> implementation_;
  implement_t* raw_ = nullptr;
};

}  // namespace tovrane::puppet
