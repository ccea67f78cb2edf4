/*
 * Supplies the do-nothing behaviour that holders inherit, and the factory that picks a holder by
 * kind. A concrete holder overrides what it supports; the rest ignores its input and returns a
 * neutral value, so callers can treat holders alike. Nodes attached to an owner's list are put
 * back when their record is destroyed.
 */
#include "puppet/holders/holder.h"

#include "field/model/model.h"
#include "puppet/holders/model_holder.h"
#include "puppet/holders/sprite_holder.h"
#include "puppet/implement/implement.h"
#include "puppet/locaters/locater.h"

namespace tovrane::puppet {

// One value shared by the whole program. A holder copies it when constructed, so a later change
// reaches new holders and leaves existing ones as they are.
float& default_view_angle() {
  static float angle = 0.0f;
  return angle;
}

// Both the list and the nodes are held weakly: if the list is gone nothing happens, and nodes that
// have died are passed over.
attached_nodes_t::~attached_nodes_t() {
  const std::shared_ptr<advancer::container_t> list = owner.lock();
  if (!list) return;
  for (const std::weak_ptr<advancer::node_t>& node : nodes)
    if (std::shared_ptr<advancer::node_t> live = node.lock()) list->add(std::move(live));
}

holder_t::holder_t() : view_angle(default_view_angle()) {}
holder_t::~holder_t() = default;

void holder_t::keep_resources(std::vector<std::shared_ptr<void>>&) {}
void holder_t::snap_direction() {}
void holder_t::set_option(bool) {}
float holder_t::displayed_direction() const { return facing; }
bool holder_t::late_draw() const { return false; }
void holder_t::set_late_draw(bool) {}
void holder_t::set_render_callback(implement_t*, std::function<bool(void*)>) {}
// Null means this holder cannot be cloned, so callers have to check the result.
std::unique_ptr<holder_t> holder_t::clone() const { return nullptr; }
std::unique_ptr<locater_t> holder_t::get_locater(std::weak_ptr<const void>, const char*) { return nullptr; }
void holder_t::set_alpha(CModel*) {}
void holder_t::add_lights_off(const std::shared_ptr<void>&) {}
void holder_t::switch_lights(bool) {}
void holder_t::set_fog_fade(bool) {}
bool holder_t::fog_fade() const { return true; }
double holder_t::anime_length(const string_t&) { return 0.0; }
double holder_t::anime_length_exact(const string_t&) { return 0.0; }
// The play functions answer false here, telling the caller that no animation was started.
bool holder_t::play(const string_t&, double, bool) { return false; }
bool holder_t::play_range(const string_t&, double, double) { return false; }
bool holder_t::play_repeat(const string_t&, double, double, std::int32_t) { return false; }
void holder_t::stop() {}
std::int32_t holder_t::frame_rate() const { return 0; }
void holder_t::update(double) {}
void holder_t::place(const render::state_t*, const D3DXVECTOR3&, const D3DXVECTOR2&, float, float, float,
                     std::uint32_t) {}
void holder_t::draw(const render::state_t*, std::int32_t, const render_param_t*) {}
void holder_t::skip(const render::state_t*, std::int32_t, const render_param_t*) {}

// The result is never null. A kind other than 'S' or 'M' gives a default sprite holder, and the
// name and variants are ignored.
std::unique_ptr<holder_t> make_holder(const std::int32_t kind, const wstring_t& name, const bool option,
                                      const std::int32_t model_variant, const std::int32_t sprite_variant,
                                      implement_t* implement) {
  if (kind == 'S') return std::make_unique<sprite_t>(name, sprite_variant);
  if (kind != 'M') return std::make_unique<sprite_t>();
  CModel* const model = load_puppet_model(name, model_variant);
  if (model) {
    // The hook gets the implement as a plain pointer, so the implement must live as long as the
    // model can still call it. A model that failed to load skips this and is wrapped as null.
    model->draw_hook = implement_t::model_render_callback;
    model->draw_user = implement;
  }
  return std::make_unique<model_t>(model, option, model_variant);
}

}  // namespace tovrane::puppet
