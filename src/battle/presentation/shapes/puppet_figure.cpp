// Shapes made and made into figures: `make_shape`, `puppet_ex`, `interface_t::load_puppet` and
// the look query `interface_t::actor_variant_flag`.
#include <cmath>

#include "app/shell_state.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/hud_link.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/shapes/shapes.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "core/scene3d/has_3d.h"
#include "device/d3d/shell_globals.h"

namespace tovrane::Interface {

namespace {

// Makes sprite and model shapes, lists them for drawing and wraps them into figures. A shape
// enters the core's draw list or the 3D part's render list as soon as it is made. `make_shape`
// hands it out bare, while `load_puppet` also turns logical coordinates into device pixels and
// lets the `puppet_ex` constructor apply position, size and alpha. Figures whose record carries
// the bobbing flag also join the advance list, which moves them from then on.
constexpr std::uint8_t kFloats = 0x04;  // the look's figure bobs

std::shared_ptr<sprite_shape_t> make_sprite_shape(core::core_t& core, const actorinf_t& record,
                                                  const draw::priority_id priority) {
  std::shared_ptr<sprite_shape_t> shape = pre_shared::make<sprite_shape_t>(record, priority);
  core.draw_list().add(shape);
  return shape;
}

template <class Shape>
void list_model_shape(core::has_3d_t& scene3d, const std::shared_ptr<Shape>& shape) {
  scene3d.part().render_nodes().add(std::shared_ptr<render::node_t>(shape));
}

std::shared_ptr<model_shape_t> make_model_shape(core::has_3d_t& scene3d, const actorinf_t& record,
                                                const shape_from from) {
  std::shared_ptr<model_shape_t> shape = pre_shared::make<model_shape_t>(record, from);
  scene3d.part().render_nodes().add(std::shared_ptr<render::node_t>(shape));
  return shape;
}

// A model figure: while it lives, a radar in mode 2 shows mode 1.
class model_t : public puppet_ex {
 public:
  model_t(core::has_3d_t& scene3d, interface_t* const facade, const actorinf_t& record, const shape_from from,
          const D3DXVECTOR2& position, const float size, const double alpha)
      : puppet_ex(make_model_shape(scene3d, record, from), position, size, alpha), facade(facade) {
    cockpit_t* const cockpit = find_cockpit();
    if (cockpit == nullptr) return;
    // A cockpit that reports no mode counts as mode 1, which leaves the radar untouched.
    saved_mode = radar_mode(*cockpit).value_or(1);
    if (saved_mode == 2) {
      // Remembers that this figure made the switch; otherwise its destructor must not touch the
      // radar.
      switched = true;
      switch_radar_mode(*cockpit, 1);
    }
  }
  ~model_t() override {
    if (!switched) return;
    // The cockpit is looked up again instead of being remembered, so one that has gone from the
    // facade since is simply skipped.
    if (cockpit_t* const cockpit = find_cockpit()) switch_radar_mode(*cockpit, saved_mode);
  }

  interface_t* facade;
  std::int32_t saved_mode = 1;
  bool switched = false;

 private:
  cockpit_t* find_cockpit() const {
    // The facade is a plain pointer followed again from the destructor, so it must outlive the
    // figure.
    if (facade == nullptr || facade->impl == nullptr) return nullptr;
    return facade->impl->cockpit;
  }
};

}  // namespace

puppet_ex::puppet_ex(std::shared_ptr<shape_t> shape, const D3DXVECTOR2& position, const float size,
                     const double alpha)
    : advancer::node_t(0), shape(std::move(shape)), x(position.x), y(position.y) {
  // The parameter of the same name has been moved from; only the member still holds the shape.
  if (!this->shape) return;
  this->shape->set_position(x, y);
  this->shape->set_scale(size);
  this->shape->set_alpha(alpha);
}

void puppet_ex::advance(const advancer::state_t& state) {
  if (!state.running || !shape) return;
  phase += 2.0 * state.delta;
  // The bob is added to the fixed `y`, not to the last position, so errors do not pile up. At
  // screen scale 2 the figure swings 10 pixels either way, and one cycle takes about 3.14 seconds.
  const double bob = std::cos(phase) * 5.0 * ShellState().screen_scale;
  shape->set_position(x, static_cast<float>(y + bob));
}

void puppet_ex::set_alpha(const double alpha) {
  if (shape) shape->set_alpha(alpha);
}

std::shared_ptr<shape_t> make_shape(core::core_t& core, core::has_3d_t* const scene3d, const actorinf_t& record,
                                    const shape_from from) {
  // Sprites are tested first because they need no 3D part; a missing `scene3d` matters for models
  // alone.
  if (record.shape() == shape_sprite) return make_sprite_shape(core, record, shape_sprite_priority);
  if (record.shape() != shape_model || scene3d == nullptr) return {};
  return make_model_shape(*scene3d, record, from);
}

std::shared_ptr<puppet_t> interface_t::load_puppet(core::core_t& core, core::has_3d_t* const scene3d,
                                                   interface_t* const facade, const gameid::RACE_ID race,
                                                   const std::int32_t from, const D3DXVECTOR2& pos,
                                                   const float scale, const std::int32_t /*priority*/,
                                                   const double alpha) {
  const actorinf_t* const record = find_actorinf(race);
  if (record == nullptr) return {};
  const std::int32_t kind = record->shape();
  // Checked before anything is made or listed. From here on a kind other than sprite is a model,
  // and `scene3d` may be dereferenced for it.
  if (kind != shape_sprite && (kind != shape_model || scene3d == nullptr)) return {};

  const auto screen_scale = static_cast<float>(ShellState().screen_scale);
  const RECT& screen = ShellGlobals().ScreenRect;
  const float placed = scale * screen_scale * record->size() * record->placement_scale();
  // The anchor grows with the figure: a `pos.x` of 100 at screen scale 2, a left edge of 0, a
  // `placed` of 3 and an anchor of 10 give 200 + 30 = 230.
  const D3DXVECTOR2 position(pos.x * screen_scale + static_cast<float>(screen.left) + placed * record->anchor_x(),
                             pos.y * screen_scale + static_cast<float>(screen.top) + placed * record->anchor_y());

  std::shared_ptr<puppet_ex> figure;
  if (kind == shape_sprite) {
    // The sprite's draw priority is fixed here; the priority argument of `load_puppet` is not
    // used.
    figure = pre_shared::make<puppet_ex>(make_sprite_shape(core, *record, puppet_sprite_priority), position, placed,
                                         alpha);
  } else {
    figure = pre_shared::make<model_t>(*scene3d, facade, *record, from, position, placed, alpha);
  }
  // A figure left off this list stays where its constructor put it, since `advance` is what moves
  // it.
  if ((record->flags() & kFloats) != 0) core.advance_list().add(figure);
  return figure;
}

bool interface_t::actor_variant_flag(const gameid::UNIT_ID unit) const {
  if (impl == nullptr) return false;
  const std::shared_ptr<actor_t> actor = impl->find_actor(unit);
  // An unknown unit or an actor without a record answers false. The bit is read from `flags2`, so
  // it is a different flag from `kFloats`, which has the same value but is tested on `flags`.
  return actor != nullptr && actor->info != nullptr && (actor->info->flags2() & 0x04) != 0;
}

}  // namespace tovrane::Interface
