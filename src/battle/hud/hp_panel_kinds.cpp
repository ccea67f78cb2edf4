// The party member's and the allies' HP panels and their makers.
#include "battle/hud/hp_panels.h"

#include "core/node/pre_shared.h"

namespace tovrane::Interface {

// Builds two panel kinds on one shared base that differ in when their widgets come into being. The
// pc panel makes its frame, level and HP widgets in the constructor and afterwards only rewrites
// numbers, colour and alpha, whereas a vl panel built without show has none until a later refresh.
// Both constructors store the HP before any figure is written, and advance rolls the HP first and
// then glides the panel.
pc_drawer_t::pc_drawer_t(const std::weak_ptr<pc_drawer_t>& self, core::core_t& core, const std::int32_t actor_id,
                         const std::int32_t level, const bool show, const double hp_value, const double maximum_hp)
    : movable_widgets_drawer_t(self, core, pc_frame_layout().initial_position),
      base_hp_drawer_t(*this, pc_panel_layout(), pc_frame_layout(), actor_id, level) {
  // Everything is made at once; what is not shown yet is transparent.
  make_frame(0.0);
  make_face_container();
  make_level_widgets(0.0);
  make_hp_widgets(0.0);
  // Only values are stored here, as set_hp touches no widget. Without show, the number and gauge
  // stay unwritten until update_loss or a roll step reaches them.
  set_hp(hp_value, maximum_hp, true);
  if (!show) return;
  refresh_face();
  refresh_level();
  update_loss();
}

void pc_drawer_t::advance(const advancer::state_t& state) {
  roll_hp(state);
  glide_step(state);
}

void pc_drawer_t::update_loss() { show_hp_figures(); }

void pc_drawer_t::refresh_hp(bool /*rebuild*/) { update_loss(); }

vl_drawer_t::vl_drawer_t(const std::weak_ptr<vl_drawer_t>& self, core::core_t& core, const std::int32_t actor_id,
                         const std::int32_t level, const double hp_value, const double maximum_hp, const bool show)
    : movable_widgets_drawer_t(self, core, vl_frame_layout().initial_position),
      base_hp_drawer_t(*this, vl_panel_layout(), vl_frame_layout(), actor_id, level) {
  set_hp(hp_value, maximum_hp, true);
  if (!show) return;
  make_frame(opacity);
  make_face_container();
  make_level_widgets(1.0);
  refresh_face();
  refresh_level();
  refresh_hp(true);
}

void vl_drawer_t::advance(const advancer::state_t& state) {
  roll_hp(state);
  glide_step(state);
}

void vl_drawer_t::update_loss() { refresh_hp(false); }

void vl_drawer_t::refresh_hp(const bool rebuild) {
  // The four are made together, so a single missing pointer brings a whole new set. update_loss
  // passes false, yet its first call on a panel built without show still makes them.
  if (rebuild || !black_box || !gauge || !maximum_number || !hp_number) make_hp_widgets(opacity);
  show_hp_figures();
}

std::shared_ptr<pc_drawer_t> make_pc_drawer(core::core_t& core, const std::int32_t actor_id, const std::int32_t level,
                                            const bool show, const double hp, const double maximum) {
  return pre_shared::make<pc_drawer_t>(core, actor_id, level, show, hp, maximum);
}

std::shared_ptr<vl_drawer_t> make_vl_drawer(core::core_t& core, const std::int32_t actor_id, const std::int32_t level,
                                            const double hp, const double maximum, const bool show) {
  return pre_shared::make<vl_drawer_t>(core, actor_id, level, hp, maximum, show);
}

}  // namespace tovrane::Interface
