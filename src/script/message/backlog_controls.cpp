// The backlog's up and down buttons and its scroll bar, cut from the quadrants of the menu
// toolkit's scroll-bar picture "frame4": where they stand and where the thumb is.
#include <algorithm>

#include "device/d3d/plane.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "script/message/backlog.h"
#include "script/message/backlog_draw.h"

namespace tovrane::script {

namespace {

// Cuts the picture into button and thumb pieces, sets out the controls along the scene's right
// edge, and turns the relative top into a thumb position. Creation fixes the track once and ends
// in the update, which moves the thumb and shows or hides the buttons after each scroll.
constexpr int kScrollPicture = 4;  // "frame4"

}  // namespace

BacklogPicture backlog_picture() {
  BacklogPicture p;
  p.texture = menu2::GetFramePicture(kScrollPicture);
  if (!p.texture) return p;
  p.width = static_cast<std::int32_t>(p.texture->image_width);
  p.height = static_cast<std::int32_t>(p.texture->image_height);
  // For a 64 by 64 picture `up` is {33, 33, 63, 63}; the inset keeps filtering from picking up the
  // neighbouring quadrant.
  const std::int32_t hw = p.width / 2, hh = p.height / 2;
  // Each piece is a quadrant with a one-texel inset.
  p.up = {hw + 1, hh + 1, p.width - 1, p.height - 1};  // lower right
  p.down = {1, hh + 1, hw - 1, p.height - 1};          // lower left
  p.thumb = {1, 1, hw - 1, hh - 1};                    // upper left
  return p;
}

void backlog_controls_create(BacklogWindow& w) {
  const BacklogPicture picture = backlog_picture();
  // Returning here leaves `visible` unset, so the update and the drawing skip the controls.
  if (!picture.texture || picture.width < 4 || picture.height < 4) return;
  const RECT scene = backlog_layout().scene;
  const std::int32_t qw = picture.width / 2, qh = picture.height / 2;
  w.up_button.is_up = 1;
  w.up_button.rect = {scene.right - qw, scene.top, scene.right, scene.top + qh};
  w.down_button.rect = {scene.right - qw, scene.bottom - qh, scene.right, scene.bottom};
  BacklogScrollBar& bar = w.scroll_bar;
  bar.visible = 1;
  bar.track_top = scene.top + qh;
  // The travel of the thumb's top edge: the scene less two buttons and the thumb itself. With a
  // 64-high picture and a 720-high scene it is 720 - 32 - 64 = 624.
  bar.track_length = std::max<std::int32_t>(1, (scene.bottom - scene.top) - qh - picture.height);
  bar.track_rect = {scene.right - qw, bar.track_top, scene.right, scene.bottom - qh};
  bar.thumb_rect_at_origin = {0, 0, qw, qh};
  backlog_controls_update(w);
}

void backlog_controls_update(BacklogWindow& w) {
  BacklogScrollBar& bar = w.scroll_bar;
  if (!bar.visible) return;
  const std::int64_t maximum = backlog_max_top();
  const std::int64_t top = backlog_relative_top(w);
  w.up_button.visible = top > 0 ? 1 : 0;
  w.down_button.visible = top < maximum ? 1 : 0;
  // At least 1, because the thumb's place is divided by it.
  bar.maximum = static_cast<std::int32_t>(std::clamp<std::int64_t>(maximum, 1, INT32_MAX));
  bar.position = static_cast<std::int32_t>(std::clamp<std::int64_t>(top, 0, bar.maximum));
  // Multiplied in 64 bits before dividing: position 3 of 6 on a track of 624 from 32 gives 344.
  const auto y = static_cast<std::int32_t>(bar.track_top + static_cast<std::int64_t>(bar.position) *
                                                               bar.track_length / bar.maximum);
  const RECT& o = bar.thumb_rect_at_origin;
  bar.thumb_rect = {bar.track_rect.left + o.left, y + o.top, bar.track_rect.left + o.right, y + o.bottom};
  w.page_plane_valid = false;
}

}  // namespace tovrane::script
