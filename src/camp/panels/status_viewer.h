// The base of the camp's status panel and amount panels: a panel over a rectangle of the
// screen with the standard frame. An empty rectangle makes a panel that draws nothing (the
// amount panels, which show their figures in the caption strip).
#pragma once

#include <memory>

#include "camp/panels/base_viewer.h"
#include "gui/widget/widget_base.h"

namespace tovrane::camp {

class base_status_viewer_t : public base_viewer_t {
 public:
  static constexpr draw::priority_id draw_priority = 0x7fff8013;

  base_status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner, const widget::rect_t& rect);

  float width() const { return width_; }

 protected:
  float width_;
};

}  // namespace tovrane::camp
