// The base of the camp's status panel and amount panels: a panel over a rectangle of the
// screen with the standard frame. An empty rectangle makes a panel that draws nothing (the
// amount panels, which show their figures in the caption strip).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/menu/menu_node.h"
#include "camp/panels/base_viewer.h"
#include "core/node/advancer.h"
#include "data/bridge/io_records.h"
#include "gui/widget/font_text.h"
#include "gui/widget/widget_base.h"

struct D3DFont_UserIcon;

namespace tovrane::camp {

class base_status_viewer_t : public base_viewer_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff8013;

  base_status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, const widget::rect_t& rect);

  float width() const { return width_; }
  float height() const { return height_; }

 protected:
  float width_;
  float height_;
};

class status_viewer_t;

// The icon code of an empty first equipment slot from the unit master's flag byte: the lowest
// of bits 0-4 picks 0x21000020-24; none gives 0.
std::int32_t slot_zero_icon_of_flags(std::uint8_t flags);
// Whether the header shows the best level: only in a facility the script opened, and not when
// the difficulty's bit 3 is set and the best level is 0 or equals the level.
bool best_level_shown(bool opened_by_script, std::uint8_t difficulty_flags, std::int32_t best, std::int32_t level);

namespace detail {

// The status block's state: what the previews and highlights act on.
class status_viewer_t : public base_status_viewer_t {
 public:
  // A highlight of one value line, shown while its owner keeps it.
  struct remarkable_t {
    remarkable_t(std::weak_ptr<base_viewer_t> panel, std::int32_t mode) : panel(std::move(panel)), mode(mode) {}
    ~remarkable_t();
    remarkable_t(const remarkable_t&) = delete;
    remarkable_t& operator=(const remarkable_t&) = delete;
    std::weak_ptr<base_viewer_t> panel;
    std::int32_t mode;
  };
  // An equipment preview, shown while its owner keeps it.
  struct equipment_t {
    std::int32_t serial = 0;
    equip_preview_t status;
  };

  status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, const widget::rect_t& rect)
      : base_status_viewer_t(self, owner, rect) {}

  virtual void refresh() = 0;
  virtual void refresh_status_block(std::int32_t unit) = 0;

  const std::vector<std::shared_ptr<void>>& block_widgets() const { return widgets_; }
  std::int32_t shown_serial() const { return shown_serial_; }
  std::int32_t mode() const { return mode_; }

 protected:
  std::vector<std::shared_ptr<void>> widgets_;
  std::int32_t shown_serial_ = 0;
  std::deque<std::weak_ptr<equipment_t>> previews_;     // oldest first
  std::vector<std::weak_ptr<remarkable_t>> highlights_;  // oldest first
  float x_ = 0.0f;
  float y_ = 0.0f;
  std::int32_t unit_ = 0;
  std::int32_t mode_ = 4;
  bool numbers_visible_ = true;
};

}  // namespace detail

// The panel of the active character at the right of the screen.
class status_viewer_t : public detail::status_viewer_t, public on_switch_player_t, public advancer::node_t {
 public:
  using remarkable_t = detail::status_viewer_t::remarkable_t;
  using equipment_t = detail::status_viewer_t::equipment_t;

  // Bottom of the panel: 252 high, or 288 when signed game values 15 and 16 both exist and are non-zero.
  static float panel_bottom();

  status_viewer_t(const std::weak_ptr<status_viewer_t>& self, system_t& owner);

  void refresh() override;
  void refresh_status_block(std::int32_t unit) override;
  void on_switch(std::int32_t player) override;
  void advance(const advancer::state_t& state) override;

  void push_equipment(const std::shared_ptr<equipment_t>& preview);
  std::shared_ptr<remarkable_t> make_remarkable(std::int32_t mode);
  // A preview of the active character wearing the item; the value picks the colour handed to
  // the bridge (1 or more a rise, negative a fall, 0 none).
  std::shared_ptr<equipment_t> make_equipment_part(const data::item_t* item, bool flag, std::int32_t value);

  bool unregistered() const { return unregistered_; }
  const std::vector<std::shared_ptr<widget::font_text_t>>& lines() const { return lines_; }

 private:
  std::shared_ptr<widget::font_text_t> add_text(std::vector<std::shared_ptr<void>>* block, float x, float y,
                                                wstring_t text, std::int32_t align);

  std::shared_ptr<D3DFont_UserIcon> icon_font_;
  std::vector<std::shared_ptr<widget::font_text_t>> lines_;
  bool unregistered_ = true;
};

// Resets the equipment preview serial counter and makes the panel under shared ownership.
std::shared_ptr<status_viewer_t> make_status_viewer(system_t& owner);
// Lets the camp system refresh the status panel it keeps (called once at start-up).
void install_status_panel();

}  // namespace tovrane::camp
