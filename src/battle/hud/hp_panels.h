// The HP panels of the battle HUD: the party member's panel (`pc_drawer_t`, under the
// cockpit) and an ally's panel (`vl_drawer_t`, in the ally column). A panel shows a frame, the
// unit's face, its level and its HP as a rolling number over its maximum beside a gauge that
// turns to the low colour below the configured share. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/hud/drawers.h"
#include "battle/presentation/overlays/rolling_value.h"
#include "gui/widget/widget_base.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::widget {
class image_box_t;
class image_text_t;
class solid_box_t;
class solid_gauge_t;
}  // namespace tovrane::widget

namespace tovrane::Interface {

// Where a panel kind puts its figures, relative to the panel.
struct hp_panel_layout_t {
  std::int32_t level_font, level_image;
  D3DXVECTOR2 level_text_position, level_image_position;
  std::int32_t hp_font, maximum_font;
  D3DXVECTOR2 hp_text_position;  // the HP ends here and the maximum starts here
  widget::rect_t gauge;
  D3DCOLOR normal_colour, low_colour;
};

// A panel kind's frame (at (0, 0)) and where a new panel of the kind stands.
struct hp_frame_layout_t {
  std::int32_t frame_image;
  D3DXVECTOR2 initial_position;
};

const hp_panel_layout_t& pc_panel_layout();
const hp_panel_layout_t& vl_panel_layout();
const hp_frame_layout_t& pc_frame_layout();
const hp_frame_layout_t& vl_frame_layout();

// What both panels share: their widgets, figures and refreshes.
class base_hp_drawer_t : public has_update_loss_t {
 public:
  // maximum = max(1, maximum) as an integer; hp clamped to [0, maximum] and truncated; the HP
  // rolls toward it (shown at once with `immediate`). Whether the target or the maximum changed.
  bool set_hp(double value, double maximum_hp, bool immediate);
  // The frame fully opaque and the face of `actor_id` in the face container (none for an
  // actor without a record or with face 0, or without a face container).
  void refresh_face();
  // The level image fully opaque and the level in the level number.
  void refresh_level();
  // Stores a changed level and refreshes it; whether it changed.
  bool set_level(std::int32_t value);
  // The low colour while the whole shown HP's share of the maximum is below battle
  // configuration entry 26 (0 when absent), else the normal colour.
  D3DCOLOR hp_colour() const;

  double opacity = 1.0;  // the HUD's opacity on the HP figures
  const hp_panel_layout_t& layout;
  const hp_frame_layout_t& frame_layout;
  std::int32_t actor_id;
  std::int32_t level;
  std::int32_t maximum = 1;
  rolling_value_t hp;

  // The widgets in draw order (null until made).
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<child_container_t> face_container;
  std::shared_ptr<widget::image_box_t> face;
  std::shared_ptr<widget::image_text_t> level_number;
  std::shared_ptr<widget::image_box_t> level_image;
  std::shared_ptr<widget::solid_box_t> black_box;
  std::shared_ptr<widget::solid_gauge_t> gauge;
  std::shared_ptr<widget::image_text_t> maximum_number;
  std::shared_ptr<widget::image_text_t> hp_number;

 protected:
  base_hp_drawer_t(draw::has_children_t& panel, const hp_panel_layout_t& layout, const hp_frame_layout_t& frames,
                   std::int32_t actor_id, std::int32_t level);
  ~base_hp_drawer_t() = default;

  // Each makes its widgets and pushes them onto the panel, in draw order.
  void make_frame(double alpha);
  void make_face_container();
  void make_level_widgets(double image_alpha);
  void make_hp_widgets(double alpha);
  // The shown HP and the maximum in the numbers and the gauge, the opacity on all four.
  void show_hp_figures();
  // The rolling step: on a running frame whose whole shown HP changed, the HP number, the gauge's
  // value and its colour follow.
  void roll_hp(const advancer::state_t& state);

 private:
  draw::has_children_t& panel_;
};

class pc_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
 public:
  // All widgets, the frame and level image transparent; the HP shown at once. With `show` the
  // frame takes the opacity and the face, level and HP figures show.
  pc_drawer_t(const std::weak_ptr<pc_drawer_t>& self, core::core_t& core, std::int32_t actor_id, std::int32_t level,
              bool show, double hp_value, double maximum_hp);

  // The rolling step, then the glide.
  void advance(const advancer::state_t& state) override;
  // The opacity on the HP figures and the gauge, which shows the maximum and its colour.
  void update_loss() override;
  // The panel's widgets are made once: the same as `update_loss`.
  void refresh_hp(bool rebuild);
};

class vl_drawer_t : public movable_widgets_drawer_t, public base_hp_drawer_t {
 public:
  // With `show` every widget is made and shown; otherwise none until the column places it.
  vl_drawer_t(const std::weak_ptr<vl_drawer_t>& self, core::core_t& core, std::int32_t actor_id, std::int32_t level,
              double hp_value, double maximum_hp, bool show);

  void advance(const advancer::state_t& state) override;
  void update_loss() override;
  // Makes the numbers, black box and gauge when `rebuild` is set or they are missing, then
  // shows the figures under the opacity.
  void refresh_hp(bool rebuild);
  // Into slot `slot` of the ally column at (0, 52 + 26 slot), a new panel (above the screen)
  // first jumping to the left of it unless `immediate`; then the face, level and HP widgets are
  // made again. Only for a panel in use that has an owner list (valets.cpp).
  void place_valet_panel(std::int32_t slot, bool immediate);

  bool in_use = true;     // the panel takes part in the ally column
  std::int32_t slot = -1;  // the column's slot record: word and flag
  bool slot_flag = false;
};

std::shared_ptr<pc_drawer_t> make_pc_drawer(core::core_t& core, std::int32_t actor_id, std::int32_t level, bool show,
                                            double hp, double maximum);
std::shared_ptr<vl_drawer_t> make_vl_drawer(core::core_t& core, std::int32_t actor_id, std::int32_t level, double hp,
                                            double maximum, bool show);

}  // namespace tovrane::Interface
