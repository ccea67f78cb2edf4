// Two control operations the widget menu uses: scrolling that keeps the cursor away from the
// view's edges, and resetting every item's outline.
#include <cmath>

#include "gui/menu2/menu/menu2.h"

namespace menu2 {
namespace {

constexpr std::uint32_t kPlainOutline = 0xFF000000;

void reset_outline(CMenu2Item& item) {
  if (item.outline_color == kPlainOutline) return;
  item.outline_color = kPlainOutline;
  // The revision changes only with the colour, and it skips 0 when the counter wraps.
  if (++item.revision == 0) item.revision = 1;
}

// d x view + scroll in whole cells, rounded half away from zero.
float whole_cells(const float d, const float view, const float scroll, const float cell) {
  // Guards the division; the scroll then stays as it was. Otherwise -0.5 of a view of 300 at
  // scroll 400 with cells of 100 gives 2.5, rounded to 3 cells, or 300.
  if (cell <= 0.0f) return scroll;
  return std::trunc(std::round((d * view + scroll) / cell) * cell);
}

}  // namespace

// Brings the cell into view and, if its left or top edge lies within the margin, scrolls about
// half a view. Returns whether the requested scroll ended up different.
bool CMenu2::ScrollWithMargin(const grid_t& cell, const float fraction) {
  MeasureAndLayout();
  const float remembered[2] = {requested_scroll[0], requested_scroll[1]};
  MakeVisible(cell);
  const float mx = fraction * view_size[0], my = fraction * view_size[1];
  MeasureAndLayout();
  const float ax = applied_scroll[0], ay = applied_scroll[1];
  const rect_f r = GetCellRect(cell);
  const float dl = r.left - items_rect.left, dt = r.top - items_rect.top;
  float dx = 0.0f, dy = 0.0f, tx = ax, ty = ay;
  // With a view of 300 and a fraction of 0.2 the margin is 60, so a cell at offset 0 asks for half
  // a view back.
  if (dl < mx) {
    dx = -0.5f;
    tx = content_size[0];
  } else if (dl > view_size[0] - mx) {
    dx = 0.5f;
    tx = 0.0f;
  }
  if (dt < my) {
    dy = -0.5f;
    ty = content_size[1];
  } else if (dt > view_size[1] - my) {
    dy = 0.5f;
    ty = 0.0f;
  }
  if (dx != 0.0f || dy != 0.0f) {
    SetScroll(tx, ty);
    MakeVisible(cell);
    const float* const size = GetCellSize();
    // Starts from the scroll saved in ax, not from the jump just made; an axis without a
    // correction gets its saved scroll back.
    const float x = dx != 0.0f ? whole_cells(dx, view_size[0], ax, size[0]) : ax;
    const float y = dy != 0.0f ? whole_cells(dy, view_size[1], ay, size[1]) : ay;
    SetScroll(x, y);
    // Rounding to whole cells may have pushed the cell out again.
    MakeVisible(cell);
  }
  MeasureAndLayout();
  return requested_scroll[0] != remembered[0] || requested_scroll[1] != remembered[1];
}

void CMenu2::ResetOutlines() {
  flags |= kItemHandedOut;
  for (CMenu2Item& item : fixed_group) reset_outline(item);
  for (group_t& group : groups)
    for (CMenu2Item& item : group.items) reset_outline(item);
  // One caption with text is enough for all captions to be reset, empty ones included.
  if (HasCaptions())
    for (group_t& group : groups) reset_outline(group.caption);
}

}  // namespace menu2
