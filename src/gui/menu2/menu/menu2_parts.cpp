// The menu control's scrolling and its parts layout: scroll clamping and snapping, and where
// the scroll bars and scroll buttons show.
#include <algorithm>
#include <cmath>

#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/resources/standard_metrics.h"
#include "gui/menu2/widgets/widgets.h"
#include "gui/menu2/base/pixel_round.h"

namespace menu2 {
namespace {

// Stores a part's placement, forgetting its matrix when anything changed.
void Place(draw_param_t& state, const float x, const float y, const float scale) {
  if (state.x == x && state.y == y && state.scale == scale) return;
  state.x = x;
  state.y = y;
  state.scale = scale;
  state.Invalidate();
}

}  // namespace

// Returns false when the clamped request equals the current one. The unsnapped request is stored,
// and ApplyScroll derives from it the scroll that is really used.
bool CMenu2::SetScroll(float x, float y) {
  // The clamps below rely on the content size and the scroll-needed marks, so a pending
  // measurement has to run first.
  if (flags & kRemeasure) Measure();
  // With content 300 high in a view of 100, a request for 250 becomes 200. The scroll-needed mark
  // must imply content at least as large as the view, since std::clamp requires ordered bounds. An
  // axis that needs no scrolling goes back to 0.
  y = vertical_scroll_needed ? std::clamp(y, 0.0f, content_size[1] - view_size[1]) : 0.0f;
  x = horizontal_scroll_needed ? std::clamp(x, 0.0f, content_size[0] - view_size[0]) : 0.0f;
  if (x == requested_scroll[0] && y == requested_scroll[1]) return false;
  requested_scroll[0] = x;
  requested_scroll[1] = y;
  ApplyScroll();
  return true;
}

void CMenu2::ApplyScroll() {
  float applied[2];
  const std::uint8_t snap[2] = {snap_horizontal, snap_vertical};
  for (int axis = 0; axis < 2; ++axis) {
    const float value = requested_scroll[axis], cell = cell_size[axis];
    // A snapping axis lands on a whole number of cells, the others on whole pixels. The test for a
    // zero cell prevents a division by zero.
    applied[axis] = snap[axis] && cell != 0.0f ? RoundAway(value / cell) * cell : RoundAway(value);
  }
  // Small requests can change requested_scroll without altering the rounded value; then there is
  // no new layout and no callback.
  if (applied[0] == applied_scroll[0] && applied[1] == applied_scroll[1]) return;
  applied_scroll[0] = applied[0];
  applied_scroll[1] = applied[1];
  flags |= kLayoutChanged;
  CWidgets::instance().force_pointer_event = 1;
  if (on_scroll) {
    const std::shared_ptr<CWidget> hold = weak_from_this().lock();
    // The callback receives copies, so a SetScroll made inside it does not change the values it is
    // reading. The held reference keeps a shared control alive until it returns.
    const float requested[2] = {requested_scroll[0], requested_scroll[1]};
    const float now[2] = {applied_scroll[0], applied_scroll[1]};
    on_scroll(*this, requested, now);
  }
}

void CMenu2::LayoutParts() {
  // The frame's pictures (and so its insets) may come only with the first drawing.
  PlaceAutomatically();
  Update();
  if (!(flags & (kLayoutFrame | kLayoutParts))) return;
  if (flags & kLayoutFrame) {
    flags &= ~kLayoutFrame;
    if (frame_enabled && frame_appearance) {
      frame_appearance->SetSize(size);
      Place(frame_state, RoundAway(position[0]), RoundAway(position[1]), frame_state.scale);
    }
  }
  const float scale = frame_appearance ? frame_appearance->scale : 1.0f;
  // LayoutBar and LayoutButton read frame_scale, so it is stored before they run, and a changed
  // scale marks the parts for layout again.
  if (scale != frame_scale) flags |= kLayoutParts;
  frame_scale = scale;

  const bool content = view_size[1] > 0 &&
                       std::any_of(groups.begin(), groups.end(), [](const group_t& g) { return !g.items.empty(); });
  const bool wide = view_size[0] > 0 && (content || groups.size() > 1);
  vertical_bar_shown = scroll_bars_enabled && content && vertical_scroll_needed ? 1 : 0;
  horizontal_bar_shown = scroll_bars_enabled && wide && horizontal_scroll_needed ? 1 : 0;
  // The distance still left to scroll: content 300, view 100 and scroll 150 leave 50. The buttons
  // need at least one whole pixel in their direction.
  const float beyond_x = content_size[0] - view_size[0] - applied_scroll[0];
  const float beyond_y = content_size[1] - view_size[1] - applied_scroll[1];
  // Indexed up, left, down, right, the order that LayoutButton's table of pending bits also
  // follows.
  std::uint8_t shown[4] = {0, 0, 0, 0};
  if (IsFocused() && scroll_buttons_enabled) {
    shown[0] = content && vertical_scroll_needed && applied_scroll[1] >= 1.0f;
    shown[2] = content && vertical_scroll_needed && beyond_y >= 1.0f;
    shown[1] = wide && horizontal_scroll_needed && applied_scroll[0] >= 1.0f;
    shown[3] = wide && horizontal_scroll_needed && beyond_x >= 1.0f;
    // With wrapping on, the cursor can go past either end, so both buttons of an axis show as soon
    // as one does.
    if (wrap_horizontal && (shown[1] || shown[3])) shown[1] = shown[3] = 1;
    if (wrap_vertical && (shown[0] || shown[2])) shown[0] = shown[2] = 1;
  }
  std::copy(std::begin(shown), std::end(shown), std::begin(button_shown));

  float vertical_thickness = 0.0f, horizontal_thickness = 0.0f;
  if (vertical_bar_shown && (flags & (kLayoutVerticalBar | kLayoutDownButton))) LayoutBar(0, vertical_thickness);
  if (horizontal_bar_shown && (flags & (kLayoutHorizontalBar | kLayoutLeftButton | kLayoutRightButton)))
    LayoutBar(1, horizontal_thickness);
  for (int i = 0; i < 4; ++i) LayoutButton(i, vertical_thickness, horizontal_thickness);
  // Cleared last, because the calls above still test the layout bits.
  flags &= ~kLayoutParts;
}

// Index 0 is the vertical bar, any other the horizontal one. The thickness is measured by asking
// for the rectangle at the origin with the frame's scale; without an appearance the caller's value
// stays as it was.
void CMenu2::LayoutBar(const int index, float& thickness) {
  part_t<CScrollBarAppearance>& part = bars[index];
  if (!part.appearance) return;
  const standard_metrics_t& m = GetStandardMetrics();
  const float s = frame_scale;
  draw_param_t measure(0.0f, 0.0f, s, 1.0f);
  const rect_f bar = part.appearance->GetBarRect(measure);
  const bool vertical = index == 0;
  thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  auto* standard = dynamic_cast<CStandardScrollBarAppearance*>(part.appearance.get());
  // Only the standard appearance takes a length, range and thumb; any other kind is just placed.
  if (standard && (flags & (vertical ? kLayoutVerticalBar : kLayoutHorizontalBar))) {
    const int axis = vertical ? 1 : 0;
    const float view = view_size[axis], content = content_size[axis];
    // Dividing by the scale gives the length in unscaled units: a view of 210 less a thickness of
    // 10 at scale 2 gives 100.
    const float length = std::trunc((view - thickness) / s);
    const float fraction = content > 0 ? std::clamp(view / content, 0.0f, 1.0f) : 1.0f;
    const float range = content - view;
    // The scroll is expressed in thousandths of its range: content 400 and view 100 leave 300, so
    // a scroll of 150 gives 500. The clamp matters because rounding to whole cells can carry the
    // applied scroll past the range.
    const std::int32_t position_value =
        range > 0 ? std::clamp(static_cast<std::int32_t>(applied_scroll[axis] * 1000.0f / range), 0, 1000) : 0;
    // The comparison must come before the new values are stored; otherwise a change would go
    // unnoticed and UpdateIfDirty would have nothing to do.
    if (standard->length != length || standard->range_minimum != 0 || standard->range_maximum != 1000 ||
        standard->thumb_fraction != fraction || standard->position != position_value)
      standard->dirty = 1;
    standard->length = length;
    standard->range_minimum = 0;
    standard->range_maximum = 1000;
    standard->thumb_fraction = fraction;
    standard->position = position_value;
  }
  float x, y;
  if (vertical) {
    float a = static_cast<float>(m.bar_across) * s + size[0] + thickness;
    // Mirrors the bar to the other side at the same distance: with width 200, a = 215 becomes -15.
    if (vertical_bar_left) a = size[0] - a;
    x = RoundAway(a + position[0] + part.offset[0] + 0.5f);
    // Starting half a thickness in matches the length above, which was shortened by one whole
    // thickness.
    y = RoundAway(static_cast<float>(m.bar_along) * s + caption_cell_size[1] + std::trunc(thickness / 2.0f) +
                  position[1] + part.offset[1]);
  } else {
    float b = static_cast<float>(m.bar_across) * s + size[1] + thickness;
    if (horizontal_bar_top) b = size[1] - b;
    y = RoundAway(b + position[1] + part.offset[1] + 0.5f);
    x = RoundAway(static_cast<float>(m.bar_along) * s + fixed_cell_size[0] + std::trunc(thickness / 2.0f) +
                  position[0] + part.offset[0]);
  }
  Place(part.state, x, y, s);
  part.appearance->UpdateIfDirty();
}

// A button that is hidden, not pending or without an appearance keeps its old placement. The
// thicknesses are zero when the bars were not laid out in this pass.
void CMenu2::LayoutButton(const int index, const float vertical_thickness, const float horizontal_thickness) {
  static constexpr std::uint32_t kPending[4] = {kLayoutUpButton, kLayoutLeftButton, kLayoutDownButton,
                                                kLayoutRightButton};
  part_t<CButtonAppearance>& part = buttons[index];
  if (!button_shown[index] || !(flags & kPending[index]) || !part.appearance) return;
  const standard_metrics_t& m = GetStandardMetrics();
  const float s = frame_scale;
  draw_param_t measure(0.0f, 0.0f, s, 1.0f);
  const rect_f r = part.appearance->GetRect(measure);
  const float w = r.right - r.left, h = r.bottom - r.top;
  const float tv = vertical_thickness / 2.0f, th = horizontal_thickness / 2.0f;
  const float px = position[0] + part.offset[0], py = position[1] + part.offset[1];
  const float half_w = std::trunc(size[0] / 2.0f), half_h = std::trunc(size[1] / 2.0f);
  float x = 0.0f, y = 0.0f;
  switch (index) {
    case kButtonUp:
      x = RoundAway(half_w + static_cast<float>(m.up_x) * s + px);
      y = RoundAway(static_cast<float>(m.up_y) * s - h / 2.0f + py);
      break;
    case kButtonDown:
      x = RoundAway(half_w + static_cast<float>(m.down_x) * s + px);
      // The button clears the bottom edge by half its own height and half the horizontal bar's
      // thickness: height 200, offset 4, button 20 and bar 12 give 200 + 4 + 10 + 6 = 220 before
      // the menu's position is added.
      y = RoundAway(size[1] + static_cast<float>(m.down_y) * s + h / 2.0f + th + py);
      break;
    case kButtonLeft:
      x = RoundAway(static_cast<float>(m.left_x) * s - w / 2.0f + tv + px);
      y = RoundAway(half_h + static_cast<float>(m.left_y) * s + py);
      break;
    default:
      x = RoundAway(size[0] + static_cast<float>(m.right_x) * s + w / 2.0f + tv + px);
      y = RoundAway(half_h + static_cast<float>(m.right_y) * s + py);
      break;
  }
  Place(part.state, x, y, s);
  part.appearance->UpdateIfDirty();
}

}  // namespace menu2
