// The base of the camp's status panel and amount panels: a panel over a rectangle of the
// screen with the standard frame. An empty rectangle makes a panel that draws nothing (the
// amount panels, which show their figures in the caption strip).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "camp/panels/base_viewer.h"
#include "gui/widget/widget_base.h"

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

namespace detail {

// The status block's state: what the previews and highlights act on.
class status_viewer_t : public base_status_viewer_t {
 public:
  struct remarkable_t;
  struct equipment_t;

  status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, const widget::rect_t& rect)
      : base_status_viewer_t(self, owner, rect) {}

 protected:
  std::vector<std::shared_ptr<void>> widgets_;
  std::int32_t shown_serial_ = 0;
  std::deque<std::weak_ptr<void>> previews_;   // oldest first
  std::vector<std::weak_ptr<void>> highlights_;  // oldest first
  float x_ = 0.0f;
  float y_ = 0.0f;
  std::int32_t unit_ = 0;
  std::int32_t mode_ = 4;
  bool numbers_visible_ = true;
};

}  // namespace detail

// The panel of the active character at the right of the screen.
class status_viewer_t : public detail::status_viewer_t {
 public:
  // Height of the panel: 252, or 288 when signed game values 15 and 16 both exist and are non-zero.
  static float panel_bottom();

  status_viewer_t(const std::weak_ptr<status_viewer_t>& self, system_t& owner);

  bool unregistered() const { return unregistered_; }

 private:
  bool unregistered_ = true;
};

// Resets the equipment preview serial counter and makes the panel under shared ownership.
std::shared_ptr<status_viewer_t> make_status_viewer(system_t& owner);

}  // namespace tovrane::camp
