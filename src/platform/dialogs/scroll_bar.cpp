// The scroll bars a control draws inside its own rectangle: two arrow buttons, the track and a
// thumb as long as the visible part is of the whole (never shorter than an arrow button).
#include <algorithm>
#include <utility>

#include "platform/dialogs/dialog_internal.h"

namespace platform::dialogs {
namespace {
// The geometry of a scroll bar is worked out afresh from its area, total, visible and first
// values, and no state is kept between calls. The helpers count in offsets along the bar's axis
// and Along turns these into rectangles, so both directions share one calculation. ThumbSpan gives
// the thumb's place from the start of the track, so its callers add the leading button's length.
// Painting and hit testing both rely on it, and ScrollFirstAt does the reverse sum for a thumb
// position.
constexpr std::uint32_t kTrack = 0xFFF0F0F0;
constexpr std::uint32_t kThumb = 0xFFCDCDCD;
constexpr std::uint32_t kArrow = 0xFF606060;

int Length(const ScrollBar& bar) {
  return bar.vertical ? bar.area.bottom - bar.area.top : bar.area.right - bar.area.left;
}
// A bar too short for two full buttons is halved between them, which leaves little or no track.
int ButtonLength(const ScrollBar& bar) { return std::min(kScrollBarSize, Length(bar) / 2); }
int Track(const ScrollBar& bar) { return std::max(0, Length(bar) - 2 * ButtonLength(bar)); }
// This test also guards the divisions below: when it holds, total is above zero and total -
// visible is at least 1.
bool Scrolls(const ScrollBar& bar) { return bar.total > bar.visible && bar.visible > 0; }

// The thumb's leading edge and length along the track.
std::pair<int, int> ThumbSpan(const ScrollBar& bar) {
  const int track = Track(bar);
  if (!Scrolls(bar)) return {0, track};
  // The product is formed in long long so that a large visible count cannot overflow. The minimum
  // length is itself capped at the track, since clamp needs its lower bound not to exceed the
  // upper.
  const int length = std::clamp(static_cast<int>(static_cast<long long>(track) * bar.visible / bar.total),
                                std::min(kScrollBarSize, track), track);
  const int room = track - length;
  const int last = bar.total - bar.visible;
  const int first = std::clamp(bar.first, 0, last);
  // The thumb's free room is shared out over the possible first positions: with room 150 and last
  // 75, first 30 gives 60, and first 75 gives 150, flush with the end of the track.
  return {static_cast<int>(static_cast<long long>(room) * first / last), length};
}

RECT Along(const ScrollBar& bar, int from, int to) {
  const RECT& a = bar.area;
  return bar.vertical ? RECT{a.left, a.top + from, a.right, a.top + to} : RECT{a.left + from, a.top, a.left + to, a.bottom};
}

// A small chevron pointing back (up or left) or forward in the middle of a button.
void Chevron(Canvas& canvas, const RECT& button, bool vertical, bool forward, std::uint32_t ink) {
  const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  const int d = forward ? 1 : -1;
  for (int t = 0; t < 2; ++t) {
    if (vertical) {
      // For a forward chevron the first pass runs from cy - 2 to cy + 1 and the second from cy - 1
      // to cy + 2, so the stroke is two pixels thick.
      canvas.line(cx - 3, cy - d * (2 - t), cx, cy + d * (1 + t), ink);
      canvas.line(cx, cy + d * (1 + t), cx + 3, cy - d * (2 - t), ink);
    } else {
      canvas.line(cx - d * (2 - t), cy - 3, cx + d * (1 + t), cy, ink);
      canvas.line(cx + d * (1 + t), cy, cx - d * (2 - t), cy + 3, ink);
    }
  }
}
}  // namespace

RECT ScrollThumb(const ScrollBar& bar) {
  const auto [start, length] = ThumbSpan(bar);
  return Along(bar, ButtonLength(bar) + start, ButtonLength(bar) + start + length);
}

// The offset is the thumb's leading edge from the start of the track, without the button.
int ScrollFirstAt(const ScrollBar& bar, int offset) {
  if (!Scrolls(bar)) return 0;
  const int room = Track(bar) - ThumbSpan(bar).second;
  // A thumb that fills the track cannot move, and going on would divide by zero.
  if (room <= 0) return 0;
  const int last = bar.total - bar.visible;
  // Adding half the room rounds to the nearest position: with room 150 and last 75, offset 61
  // gives 4650 / 150 = 31. Offsets beyond either end are clamped.
  return std::clamp(static_cast<int>((static_cast<long long>(offset) * last + room / 2) / room), 0, last);
}

void PaintScrollBar(Canvas& canvas, const ScrollBar& bar, bool enabled) {
  const RECT clip = canvas.clip();
  // The bar's area is intersected with the caller's clip, so drawing never reaches outside either;
  // the old clip is put back at the end.
  canvas.set_clip(RECT{std::max(clip.left, bar.area.left), std::max(clip.top, bar.area.top),
                       std::min(clip.right, bar.area.right), std::min(clip.bottom, bar.area.bottom)});
  canvas.fill(bar.area, kTrack);
  const int button = ButtonLength(bar);
  const bool active = enabled && Scrolls(bar);
  const std::uint32_t ink = active ? kArrow : kGrayText;
  Chevron(canvas, Along(bar, 0, button), bar.vertical, false, ink);
  Chevron(canvas, Along(bar, Length(bar) - button, Length(bar)), bar.vertical, true, ink);
  if (active) {
    RECT thumb = ScrollThumb(bar);
    // The thumb is drawn two pixels narrower on each side, but HitScrollBar looks only at the
    // position along the bar, so those margins still count as thumb.
    if (bar.vertical) {
      thumb.left += 2;
      thumb.right -= 2;
    } else {
      thumb.top += 2;
      thumb.bottom -= 2;
    }
    canvas.fill(thumb, kThumb);
  }
  canvas.set_clip(clip);
}

ScrollPart HitScrollBar(const ScrollBar& bar, POINT point) {
  const RECT& a = bar.area;
  // The right and bottom edges lie outside. A bar with nothing to scroll answers none even over
  // its buttons.
  if (point.x < a.left || point.x >= a.right || point.y < a.top || point.y >= a.bottom || !Scrolls(bar))
    return ScrollPart::none;
  const int along = bar.vertical ? point.y - a.top : point.x - a.left;
  const int button = ButtonLength(bar);
  if (along < button) return ScrollPart::line_back;
  if (along >= Length(bar) - button) return ScrollPart::line_forward;
  const auto [start, length] = ThumbSpan(bar);
  if (along < button + start) return ScrollPart::page_back;
  if (along >= button + start + length) return ScrollPart::page_forward;
  return ScrollPart::thumb;
}

}  // namespace platform::dialogs
