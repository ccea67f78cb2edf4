// The status panel base: its place and frame.
#include "camp/panels/status_viewer.h"

#include "camp/draw/camp_draw.h"
#include "gui/widget/frame_boxes.h"

namespace tovrane::camp {

base_status_viewer_t::base_status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner,
                                           const widget::rect_t& rect)
    : base_viewer_t(self, owner, draw_priority), width_(rect.right - rect.left) {
  const float height = rect.bottom - rect.top;
  if (width_ <= 0.0f && height <= 0.0f) return;
  root_->matrix = make_translation_matrix(rect.left, rect.top);
  auto frame = std::make_shared<widget::frame_box_t>(widget::rect_t{0.0f, 0.0f, width_, height});
  root_->add_child(frame);
  kept_.push_back(std::move(frame));
}

}  // namespace tovrane::camp
