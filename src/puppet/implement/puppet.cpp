/*
 * Forwards each operation on a puppet handle to one shared implementation, and answers with a
 * neutral value when there is none. The constructors settle the raw pointer that the other methods
 * test before use, and both make the handle the implementation's owner. Joining the scene's
 * advance and render lists is a separate last step, so an implementation is complete before the
 * scene is given it.
 */
#include "puppet/implement/puppet.h"

#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"

namespace tovrane::puppet {

// The implementation is built first and then asked for its definition. Without one it is dropped
// again while the raw pointer is still null, which marks the handle as empty.
puppet_t::puppet_t(core::core_t* core, const std::int32_t kind, const wstring_t& name, const float scale,
                   const bool holder_option, const bool unlisted)
    : implementation_(std::make_shared<implement_t>(this, core, kind, name, scale, holder_option)) {
  if (implementation_->definition() == nullptr) {
    implementation_.reset();
    return;
  }
  raw_ = implementation_.get();
  // Must follow the assignment of `raw_`, which `list_in_scene` dereferences without a test.
  if (!unlisted) list_in_scene();
}

// Moves the ownership to this handle but lists nothing; `clone` does the listing itself. `raw_`
// can read `implementation_` here because that member is declared, and so initialised, first.
puppet_t::puppet_t(std::shared_ptr<implement_t> implementation)
    : implementation_(std::move(implementation)), raw_(implementation_.get()) {
  if (raw_ != nullptr) raw_->set_owner(this);
}

// The implementation is shared and may outlive the handle, so its back pointer is cleared. If
// another handle has taken it over since, the owner is no longer this one and must stay.
puppet_t::~puppet_t() {
  if (raw_ != nullptr && raw_->owner() == this) raw_->set_owner(nullptr);
}

void puppet_t::list_in_scene() const {
  if (raw_->advance_owner() != nullptr) raw_->advance_owner()->add(std::shared_ptr<advancer::node_t>(implementation_));
  if (raw_->core() != nullptr && raw_->core()->part_3d() != nullptr) {
    raw_->core()->part_3d()->part().render_nodes().add(std::shared_ptr<render::node_t>(implementation_));
  }
}

std::shared_ptr<puppet_t> puppet_t::clone() const {
  if (raw_ == nullptr || raw_->holder() == nullptr) return nullptr;
  // The holder is copied before anything else is made, so a holder without a copy ends the call
  // with nothing to undo.
  auto copy = raw_->holder()->clone();
  if (!copy) return nullptr;
  auto clone = std::make_shared<puppet_t>(std::make_shared<implement_t>(*raw_, std::move(copy)));
  clone->raw_->copy_attachments_from(*raw_);
  // Comes after the attachments are copied, so the scene receives the copy with them in place.
  clone->list_in_scene();
  return clone;
}

std::shared_ptr<implement_t::passive_t> puppet_t::set_anime(const string_t& key, const std::int32_t priority,
                                                            const bool loop, const bool force_new,
                                                            const std::int32_t face, const bool face_fixed) {
  // An empty handle still returns a real object, so the caller need not test for null.
  if (raw_ == nullptr) return std::make_shared<implement_t::passive_t>();
  return raw_->set_anime(key, nullptr, priority, loop, force_new, face, face_fixed);
}

std::pair<bool, const double*> puppet_t::play(const string_t& key, const std::int32_t face, const bool face_fixed,
                                              const double minimum_length) {
  if (raw_ == nullptr) return {false, nullptr};
  return raw_->play(key, face, face_fixed, minimum_length);
}

double puppet_t::anime_length(const string_t& key) { return raw_ != nullptr ? raw_->anime_length(key) : 0.0; }

std::shared_ptr<double> puppet_t::push_factor(const double initial) {
  // The caller gets a value it can read and write as usual, though no puppet is tied to it.
  if (raw_ == nullptr) return std::make_shared<double>(initial);
  return raw_->push_factor(initial);
}

void puppet_t::add_colour_factors(const std::vector<std::shared_ptr<colour_factors_t>>& colours) {
  if (raw_ != nullptr) raw_->add_colour_factors(colours);
}

void puppet_t::add_brightness_factors(const std::vector<std::shared_ptr<float>>& factors) {
  if (raw_ != nullptr) raw_->add_brightness_factors(factors);
}

void puppet_t::step_now(const double step) {
  if (raw_ != nullptr) raw_->step_now(step);
}

void puppet_t::set_accessory(const std::int32_t slot, const wstring_t& model_name, const bool animated) {
  if (raw_ != nullptr) raw_->set_accessory(slot, model_name, animated);
}

void puppet_t::set_render_callback(implement_t::render_callback_t callback) {
  if (raw_ != nullptr) raw_->set_render_callback(std::move(callback));
}

}  // namespace tovrane::puppet
