// The battle HUD's status drawers beside the HP panels: the party member's MP as a row of pips
// (with the flash of a pip), the TP as a rolling number, the floor number, the caption banners
// and the DP gauge of the ally column, three stacked bars over a percentage. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/hud/drawers.h"
#include "battle/presentation/overlays/rolling_value.h"
#include "tlib/text/basic_string.h"

namespace tovrane::widget {
class font_text_t;
class gradation_box_t;
class image_box_t;
class image_gauge_t;
class image_text_t;
}  // namespace tovrane::widget

namespace tovrane::Interface {

class mp_drawer_t : public widgets_drawer_t, public has_update_loss_t, public advancer::node_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff800d;

  // A pip lighting up: a copy of the full pip that grows and fades over 0.75 s of running
  // scene, then removes itself.
  class flasher_t : public advancer::node_t, public suicider::node_t {
   public:
    static constexpr double lifetime = 0.75;
    flasher_t(const std::weak_ptr<flasher_t>& self, core::core_t& core, widgets_drawer_t& drawer,
              const D3DXVECTOR2& position);
    void advance(const advancer::state_t& state) override;

    std::shared_ptr<widget::image_box_t> picture;
    double elapsed = 0.0;
  };

  // The MP clamped (maximum at least 0); with `show` the number and the pips show.
  mp_drawer_t(const std::weak_ptr<mp_drawer_t>& self, core::core_t& core, std::int32_t current, std::int32_t maximum,
              bool show);

  // The MP clamped (maximum at least 0): the number rolls toward it (with `animate`; at once
  // otherwise), and changed figures are stored and their pips rebuilt.
  void set_mp(std::int32_t current, std::int32_t maximum, bool animate = true);
  // Flashes pip `index`.
  void mp_flash(std::int32_t index, core::core_t& core);
  void advance(const advancer::state_t& state) override;
  // The opacity on every pip and the number.
  void update_loss() override;

  // Where pip `index` stands: two rows 12 pixels apart.
  static D3DXVECTOR2 pip_position(std::int32_t index);

  double opacity = 1.0;
  std::shared_ptr<widget::image_box_t> frame;
  std::vector<std::shared_ptr<widget::image_box_t>> pips;
  std::int32_t current = 0, maximum = 0;
  std::shared_ptr<widget::image_text_t> number;
  rolling_value_t mp;

 private:
  // The frame fully opaque and one pip per point of the maximum, full below the current MP.
  void rebuild_pips();
};

class tp_drawer_t : public widgets_drawer_t, public advancer::node_t, public has_update_loss_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff800e;

  // The TP within [0, max(maximum, 0)] shown at once; with `show` the number shows.
  tp_drawer_t(const std::weak_ptr<tp_drawer_t>& self, core::core_t& core, std::int32_t current, std::int32_t maximum,
              bool show);

  // The TP within [0, max(maximum, 0)] rolls toward; a changed target shows the figures.
  void set_tp(std::int32_t current, std::int32_t maximum);
  void advance(const advancer::state_t& state) override;
  // The frame fully opaque, the opacity on the number.
  void update_loss() override;

  double opacity = 1.0;
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_text_t> number;
  rolling_value_t tp;
};

class floor_drawer_t : public widgets_drawer_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff800e;

  // Floor numbers below 1 show 1; with `show` the frame and the number show.
  floor_drawer_t(const std::weak_ptr<floor_drawer_t>& self, core::core_t& core, std::int32_t floor_number, bool show);

  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_text_t> number;
  std::int32_t floor_number;
};

// A caption waiting in a banner's queue; it stays while its keeper lives.
struct caption_record_t {
  std::shared_ptr<const wstring_t> first_line, second_line;  // null: no text
  bool instant = false;
  std::weak_ptr<const void> keeper;
};

class caption_drawer_t : public widgets_drawer_t, public advancer::node_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff800a;
  enum caption_state_t : std::int32_t { idle = 0, fading_in = 1, showing = 2, fading_out = 3 };

  // The narrow banner (250 to each side) shows one line, the wide one (640) a second line too.
  caption_drawer_t(const std::weak_ptr<caption_drawer_t>& self, core::core_t& core, bool wide);

  // Queues a caption and shows it (an instant one at full alpha at once); nothing when both
  // lines are null.
  void push_caption(std::shared_ptr<const wstring_t> first_line, std::shared_ptr<const wstring_t> second_line,
                    const std::shared_ptr<const void>& keeper, bool instant);
  // Lets go of every one-line caption whose first line is `first_line` (null: the empty text);
  // the advance drops it when it reaches the back.
  void remove_caption(const std::shared_ptr<const wstring_t>& first_line);
  // Makes or updates the banner's boxes and lines for a caption.
  void build_banner(const std::shared_ptr<const wstring_t>& first_line,
                    const std::shared_ptr<const wstring_t>& second_line, bool instant);
  // Fades in, shows the newest kept caption and fades out when none is left (half a second each).
  void advance(const advancer::state_t& state) override;

  std::vector<caption_record_t> queue;  // the newest at the back
  std::int32_t state = idle;
  std::shared_ptr<child_container_t> banner;  // its alpha is the banner's
  std::shared_ptr<widget::gradation_box_t> boxes[2];  // left, right
  std::shared_ptr<widget::font_text_t> lines[2];
  bool instant_shown = false;
  bool wide;

 private:
  // Drops the records whose keeper has gone from the back; whether one remains.
  bool drop_released();
};

class dp_drawer_t : public movable_widgets_drawer_t, public has_update_loss_t {
 public:
  static constexpr std::int32_t bar_count = 3;
  static constexpr std::int32_t gauges_per_bar = 3;

  // Stands hidden at (-300, 50) with the DP maximum read once.
  dp_drawer_t(const std::weak_ptr<dp_drawer_t>& self, core::core_t& core, double opacity);

  // The DP within [0, maximum]; a value shown at once (the first, or `immediate`) shows the
  // bars at once, otherwise they follow the rolling value.
  void set_dp(std::int32_t value, bool immediate);
  // Into the column at (0, 50); only for a drawer with an owner list. Cancels a delayed hide.
  void show(bool immediate);
  // Out to (-300, 50), leaving its owner's list on arrival.
  void hide(bool immediate);
  // The delayed hide, the rolling DP, then the glide.
  void advance(const advancer::state_t& state) override;
  // The bars up to the highest holding DP at the opacity and stacked, the number at the opacity.
  void update_loss() override;
  // Moves bar `bar`'s picture and gauges by `offset` from their place and scales them.
  void place_bar(std::int32_t bar, const D3DXVECTOR2& offset, float scale);

  double opacity;
  rolling_value_t dp;
  std::int32_t maximum;
  std::int32_t bar_size;      // DP per bar, at least 1
  std::int32_t percent_base;  // the number shows DP x 100 div this
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_box_t> bars[bar_count];
  std::shared_ptr<widget::image_gauge_t> gauges[bar_count * gauges_per_bar];
  std::shared_ptr<widget::image_text_t> number;
  double fade_clock = 0.0;  // -1 shown, 0 hidden, above 0 counting down to a hide
};

std::shared_ptr<mp_drawer_t> make_mp_drawer(core::core_t& core, std::int32_t current, std::int32_t maximum, bool show);
std::shared_ptr<tp_drawer_t> make_tp_drawer(core::core_t& core, std::int32_t current, std::int32_t maximum, bool show);
std::shared_ptr<floor_drawer_t> make_floor_drawer(core::core_t& core, std::int32_t floor_number, bool show);
std::shared_ptr<caption_drawer_t> make_caption_drawer(core::core_t& core, bool wide);
std::shared_ptr<dp_drawer_t> make_dp_drawer(core::core_t& core, double opacity);

}  // namespace tovrane::Interface
