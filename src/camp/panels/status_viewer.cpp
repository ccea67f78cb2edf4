// The status panel base: its place and frame.
#include "camp/panels/status_viewer.h"

#include "camp/draw/camp_draw.h"
#include "data/state/tables/game_tables.h"
#include "tlib/rounding.h"
#include "gui/widget/frame_boxes.h"

namespace tovrane::camp {
namespace {

std::int32_t& equipment_preview_counter() {
  static std::int32_t counter = 0;  // reset by every new status panel
  return counter;
}

bool status_extra_line_wanted() {
  const data::signed_store& values = data::signed_values();
  return values.size() > 16 && values[15] != 0 && values[16] != 0;
}

}  // namespace

base_status_viewer_t::base_status_viewer_t(const std::weak_ptr<base_viewer_t>& self, system_t& owner,
                                           const widget::rect_t& rect)
    : base_viewer_t(self, owner, draw_priority), width_(rect.right - rect.left), height_(rect.bottom - rect.top) {
  const float height = height_;
  if (width_ <= 0.0f && height <= 0.0f) return;
  root_->matrix = make_translation_matrix(rect.left, rect.top);
  auto frame = std::make_shared<widget::frame_box_t>(widget::rect_t{0.0f, 0.0f, width_, height});
  root_->add_child(frame);
  kept_.push_back(std::move(frame));
}

float status_viewer_t::panel_bottom() {
  const float extra = status_extra_line_wanted() ? 1.5f : 0.0f;
  return round_even_float(((extra + 10.6f) * 24.0f - 2.0f) + 205.0f);
}

status_viewer_t::status_viewer_t(const std::weak_ptr<status_viewer_t>& self, system_t& owner)
    : detail::status_viewer_t(self, owner, widget::rect_t{926.0f, 205.0f, 1216.0f, panel_bottom()}) {
  equipment_preview_counter() = 0;
}

std::shared_ptr<status_viewer_t> make_status_viewer(system_t& owner) {
  return pre_shared::make<status_viewer_t>(owner);
}

}  // namespace tovrane::camp
