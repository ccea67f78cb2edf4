// The menu control's lazy work: Update of the pending bits, the cursor with its skip-item
// search, Measure, Auto size, Layout, MakeVisible and moving the pointer onto the cursor.
#include <algorithm>
#include <cmath>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "gui/menu2/menu/default_draw.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/widgets/widgets.h"
#include "gui/menu2/base/screen.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"

namespace menu2 {
namespace {

// Zero, negative values and the kAutoSize sentinel all count as not set, so callers fall back to a
// computed size.
bool IsSet(const float value) { return value > 0.0f && value != kAutoSize; }

// Stores the value and reports whether it changed. Callers join the results with |= or a single |,
// never ||, so every store takes place even after an earlier one has reported a change.
bool Differs(float& stored, const float value) {
  if (stored == value) return false;
  stored = value;
  return true;
}

// A clip rectangle in whole pixels: left and top not below 0, right and bottom not beyond the screen.
RECT ClipRect(const rect_f& r) {
  // The casts drop the fraction before the limits apply, so a left edge of -3.7 becomes -3 and
  // then 0.
  return RECT{std::max<LONG>(static_cast<LONG>(r.left), 0), std::max<LONG>(static_cast<LONG>(r.top), 0),
              std::min<LONG>(static_cast<LONG>(r.right), ScreenSize(0)),
              std::min<LONG>(static_cast<LONG>(r.bottom), ScreenSize(1))};
}

}  // namespace

void CMenu2::MeasureAndLayout() {
  // Measure clears kRemeasure on entry, so a second pass runs only if the bit was raised again
  // meanwhile. The limit of two keeps this from looping.
  for (int i = 0; i < 2 && (flags & kRemeasure); ++i) Measure();
  // Layout reads the cell and view sizes that Measure writes, so it has to come second.
  if (flags & (kRelayout | kLayoutAllParts)) Layout();
}

// Brings the menu up to date in a fixed order: sizes and layout, then the cursor's cell, its pixel
// position, and last the appearance, which depends on all of them.
void CMenu2::Update() {
  MeasureAndLayout();
  // Only a refresh (a move, an activation, a layout) restarts the blink; a plain draw must not.
  const bool refreshed = (flags & kRefreshCursor) != 0;
  if (refreshed) {
    // Runs the unchanged cursor through the clamp and the skip-item search again, since the grid
    // or the items may have changed beneath it. The bit is cleared afterwards because a move
    // raises it; cleared before, it would still be pending at the next Update.
    SetCursorPos(cursor, false);
    flags &= ~kRefreshCursor;
    // cell_origin is the pixel place of the first visible cell, so only the distance from that
    // cell counts. With cells 100 wide, an origin of 40, first visible column 2 and cursor column
    // 3, x is (3 - 2) * 100 + 40 = 140.
    const float x = static_cast<float>(cursor.x - first_visible[0]) * cell_size[0] + cell_origin[0];
    const float y = static_cast<float>(cursor.y - first_visible[1]) * cell_size[1] + cell_origin[1];
    if (x != cursor_state.x || y != cursor_state.y) {
      cursor_state.x = x;
      cursor_state.y = y;
      cursor_state.Invalidate();
    }
  }
  // Looked up after the refresh, which may have moved the cursor. A cell without an item still
  // counts as choosable while the cursor is shown.
  const CMenu2Item* const item = GetItem(cursor);
  cursor_item_choosable = show_cursor && !(item && (item->flags & kItemNoCursor)) ? 1 : 0;
  if (!cursor_appearance) return;
  // The cursor blinks only while the menu is both focused and active.
  const std::uint8_t no_blink = IsFocused() && active ? 0 : 1;
  const std::int32_t state = DrawState();
  if (cursor_appearance->no_blink != no_blink) {
    cursor_appearance->no_blink = no_blink;
    cursor_appearance->OnCursorMoved();
  }
  if (cursor_appearance->state != state) {
    cursor_appearance->state = state;
    cursor_appearance->OnCursorMoved();
  }
  if (refreshed) cursor_appearance->OnCursorMoved();
}

// Moves `to` off a skip item along the line of travel, given by its offset from `from`. Only a
// purely horizontal move searches the row; a vertical or diagonal one searches the column, and
// equal cells search downwards first. On failure `to` is left on the last cell tried, so the
// caller must discard it.
bool CMenu2::FindCursorCell(const grid_t& from, grid_t& to) {
  const auto skipped = [this](const grid_t& at) {
    const CMenu2Item* const item = GetItem(at);
    return item && (item->flags & kItemSkip);
  };
  // Cells without an item are not skipped, so the cursor may rest on an empty cell.
  if (!skipped(to)) return true;
  const bool along_x = to.y == from.y && to.x != from.x;
  // A reference into `to`, so each step below changes the cell that skipped() tests.
  int& index = along_x ? to.x : to.y;
  const int count = std::max(along_x ? grid_size[0] : grid_size[1], 1);
  int step = along_x ? (to.x > from.x ? 1 : -1) : (to.y < from.y ? -1 : 1);
  bool reversed = false;
  while (true) {
    // The first end of the line turns the search round, and the second gives up. Moving from row 2
    // to 3 in five rows where 3 and 4 are skip items tries 4, turns, tries 3 again and settles on
    // 2. That is the starting cell, so SetCursorPos reports no move.
    if ((step < 0 && index - 1 < 0) || (step > 0 && index + 1 >= count)) {
      if (reversed) return false;
      reversed = true;
      step = -step;
      continue;
    }
    index += step;
    if (!skipped(to)) return true;
  }
}

// Returns true only if the cursor moved. A target outside the grid is clamped rather than refused,
// and false covers both an unchanged cell and a line made up of skip items.
bool CMenu2::SetCursorPos(const grid_t& position, const bool make_visible) {
  // Keeps a shared menu alive until the return, as the on_cursor handler may drop its last owner.
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  MeasureAndLayout();
  // An empty grid counts as one cell, which keeps the clamp's upper bound from falling below 0.
  grid_t target{std::clamp(position.x, 0, std::max(grid_size[0], 1) - 1),
                std::clamp(position.y, 0, std::max(grid_size[1], 1) - 1)};
  if (!FindCursorCell(cursor, target)) return false;
  if (target == cursor) return false;
  flags |= kRefreshCursor;
  previous_cursor = cursor;
  // The new position is stored before any callback, so handlers that ask for the cursor see the
  // new cell.
  cursor = target;
  if (cursor_appearance && cursor_appearance->grid_position != cursor) {
    cursor_appearance->grid_position = cursor;
    cursor_appearance->OnCursorMoved();
  }
  if (on_cursor) on_cursor(*this, cursor);
  // Passes the member rather than `target`, because the handler may have moved the cursor again.
  if (make_visible) MakeVisible(cursor);
  return true;
}

// Turns the group and item counts, the explicit sizes and the font height into cell, view and
// content sizes. It places nothing; Layout does that from these results.
void CMenu2::Measure() {
  flags &= ~kRemeasure;
  const int rows = GetRowCount(), columns = GroupCount();
  bool changed = rows != grid_size[1] || columns != grid_size[0];
  grid_size[0] = columns;
  grid_size[1] = rows;

  float width, fixed, area;
  if (IsSet(fixed_column_width)) {
    fixed = fixed_column_width;
    area = std::max(size[0] - fixed, 0.0f);
    // The columns share what the fixed column leaves: a size of 300, a fixed column of 60 and 3
    // columns give (300 - 60) / 3 = 80.
    width = explicit_cell_size[0] > 0 ? explicit_cell_size[0] : area / static_cast<float>(std::max(columns, 1));
  } else {
    const bool has_fixed = std::any_of(fixed_group.begin(), fixed_group.end(),
                                       [](const CMenu2Item& item) { return !item.text.empty(); });
    // Without a set width, a fixed group that has text takes an equal share as one more column:
    // 300 over 3 columns plus the fixed one gives 75 each and leaves 225 for the items.
    width = explicit_cell_size[0] > 0 ? explicit_cell_size[0]
                                       : size[0] / static_cast<float>(std::max(columns + (has_fixed ? 1 : 0), 1));
    if (width < 1.0f) width = 1.0f;
    fixed = has_fixed ? width : 0.0f;
    area = std::max(size[0] - fixed, 0.0f);
  }
  if (width < 1.0f) width = 1.0f;
  const float height = IsSet(explicit_cell_size[1]) ? explicit_cell_size[1] : FontRowHeight();
  // With no height set, a caption row exists only if some group has caption text, and it is then
  // as tall as an item row.
  const float caption = IsSet(caption_row_height) ? caption_row_height : (HasCaptions() ? height : 0.0f);

  changed |= Differs(view_size[0], area);
  changed |= Differs(view_size[1], std::max(size[1] - caption, 0.0f));
  changed |= Differs(cell_size[0], width);
  changed |= Differs(cell_size[1], height);
  changed |= Differs(caption_cell_size[0], width);
  changed |= Differs(caption_cell_size[1], caption);
  changed |= Differs(fixed_cell_size[0], fixed);
  changed |= Differs(fixed_cell_size[1], height);
  // Content is never smaller than the view, so the differences tested for the scroll bars cannot
  // be negative.
  changed |= Differs(content_size[0], std::max(view_size[0], width * static_cast<float>(std::max(columns, 1))));
  changed |= Differs(content_size[1], std::max(view_size[1], height * static_cast<float>(std::max(rows, 1))));
  // Truncation ignores an excess of less than one pixel: 300.6 of content in a view of 300 needs
  // no bar.
  const std::uint8_t horizontal = std::trunc(content_size[0] - view_size[0]) > 0 ? 1 : 0;
  const std::uint8_t vertical = std::trunc(content_size[1] - view_size[1]) > 0 ? 1 : 0;
  changed |= horizontal != horizontal_scroll_needed || vertical != vertical_scroll_needed;
  horizontal_scroll_needed = horizontal;
  vertical_scroll_needed = vertical;
  flags |= kGeometryChanged;
  if (changed) flags |= kLayoutChanged;
}

// Replaces each kAutoSize sentinel with a measured size. The result is stored over the sentinel,
// so later calls leave that size alone even if the items change.
void CMenu2::AutoSize() {
  const auto text_width = [this](const CMenu2Item& item) {
    if (item.text.empty() || !font) return 0.0f;
    const std::uint32_t style = font_use.flags | ((item.flags & kItemAlternativeStyle) ? kFontAlternativeStyle : 0);
    const SIZE s = D3DFont::MeasureSegments(*font->Shared(), nullptr, item.text.data(),
                                            item.text.data() + item.text.size(), style, nullptr, font_use.icons);
    return static_cast<float>(s.cx);
  };
  // The font must be there before measuring: without one, text counts as 0 wide and a row as 24
  // high.
  GetFont();
  // The fixed column and caption row are settled first because the total width and height below
  // add them in.
  if (fixed_column_width == kAutoSize || caption_row_height == kAutoSize) {
    float fixed = fixed_column_width, caption = caption_row_height;
    if (fixed == kAutoSize) {
      fixed = 0.0f;
      for (const CMenu2Item& item : fixed_group) fixed = std::max(fixed, text_width(item));
    }
    if (caption == kAutoSize) caption = HasCaptions() ? FontRowHeight() : 0.0f;
    if (Differs(fixed_column_width, fixed) | Differs(caption_row_height, caption)) flags |= kSizeChanged;
  }
  if (size[0] == kAutoSize || size[1] == kAutoSize) {
    float width = size[0], height = size[1];
    if (width == kAutoSize) {
      float widest = 0.0f;
      for (const group_t& g : groups) {
        widest = std::max(widest, text_width(g.caption));
        for (const CMenu2Item& item : g.items) widest = std::max(widest, text_width(item));
      }
      // Adding 0.9 before truncating rounds most fractions up: 80 + 40.5 + 0.9 gives 121, while a
      // whole 120 stays 120.
      width = std::trunc(widest + fixed_column_width + 0.9f);
    }
    if (height == kAutoSize) {
      std::size_t longest = 0;
      for (const group_t& g : groups) longest = std::max(longest, g.items.size());
      longest = std::max(longest, fixed_group.size());
      // No taller than the rows that fit on the screen: the rest is scrolled to.
      longest = std::min(longest, static_cast<std::size_t>(RowsOnScreen()));
      const float row = FontRowHeight();
      height = std::trunc(static_cast<float>(longest) * row + caption_row_height + 0.9f);
    }
    if (Differs(size[0], width) | Differs(size[1], height)) flags |= kSizeChanged;
  }
}

// Asks for the frame's outer rectangle around a menu at 0, 0 and returns how far it reaches past
// each side. An outer left of -4 gives a left inset of 4; no frame gives zeros.
frame_insets_t CMenu2::FrameInsets() {
  if (!frame_enabled || !frame_appearance) return {};
  draw_param_t origin(0.0f, 0.0f, 1.0f, 1.0f);
  const rect_f outer = frame_appearance->GetOuterRect(origin);
  return {-outer.left, -outer.top, outer.right - frame_appearance->size[0], outer.bottom - frame_appearance->size[1]};
}

int CMenu2::RowsOnScreen() {
  GetFont();
  const frame_insets_t in = FrameInsets();
  const float caption = IsSet(caption_row_height) ? caption_row_height : (HasCaptions() ? FontRowHeight() : 0.0f);
  const float room = static_cast<float>(ScreenSize(1)) - in.top - in.bottom - caption;
  const float row = FontRowHeight();
  // Only whole rows count: a screen of 768 less insets of 4 and 4 and a caption of 24 leaves 736,
  // which holds 30 rows of 24. The result is at least 1 even when nothing fits.
  return row > 0.0f ? std::max(static_cast<int>(room / row), 1) : 1;
}

// Centres the framed menu on each axis still marked automatic, within the scene rectangle if it
// has an area and otherwise within the screen.
void CMenu2::PlaceAutomatically() {
  const frame_insets_t in = FrameInsets();
  const RECT& scene = tovrane::ShellGlobals().ScreenRect;
  const bool has_scene = scene.right > scene.left && scene.bottom > scene.top;
  for (int axis = 0; axis < 2; ++axis) {
    if (!automatic_position[axis]) continue;
    // An owner that placed the menu itself takes over.
    if (position[axis] != kAutoSize && position[axis] != placed_position[axis]) {
      automatic_position[axis] = 0;
      continue;
    }
    const float lead = axis == 0 ? in.left : in.top, trail = axis == 0 ? in.right : in.bottom;
    const float screen = static_cast<float>(ScreenSize(axis));
    const float low = has_scene ? static_cast<float>(axis == 0 ? scene.left : scene.top) : 0.0f;
    const float high = has_scene ? static_cast<float>(axis == 0 ? scene.right : scene.bottom) : screen;
    const float extent = lead + size[axis] + trail;
    // Centres the frame, then adds its leading inset to reach the menu's own edge. A scene from 0
    // to 800, a size of 200 and insets of 4 give floor((800 - 208) / 2) + 4 = 300.
    float at = std::floor(low + (high - low - extent) / 2.0f) + lead;
    // The leading limit is applied last, so a menu too big for the screen keeps its left or top
    // frame edge in view.
    at = std::max(std::min(at, screen - size[axis] - trail), lead);
    placed_position[axis] = at;
    if (position[axis] == at) continue;
    position[axis] = at;
    flags |= kRelayout | kLayoutFrame | kLayoutParts;
  }
}

void CMenu2::Layout() {
  // Must come first: the origins below use the position it sets, and the kRelayout it may raise is
  // cleared in this same pass.
  PlaceAutomatically();
  if (flags & kLayoutAllParts) flags |= kLayoutParts;
  flags &= ~(kRelayout | kLayoutAllParts);
  // The request is submitted again before applied_scroll is read, since the sizes may have changed
  // since it was made.
  SetScroll(requested_scroll[0], requested_scroll[1]);
  const float w = cell_size[0], h = cell_size[1];
  // Rounds to the nearest cell: with cells 100 wide, a scroll of 130 gives column 1 and 160 gives
  // column 2.
  const std::int32_t first_x = std::min(grid_size[0], w != 0.0f ? static_cast<int>(applied_scroll[0] / w + 0.5f) : 0);
  const std::int32_t first_y = std::min(grid_size[1], h != 0.0f ? static_cast<int>(applied_scroll[1] / h + 0.5f) : 0);
  // size - view_size is the room taken by the fixed column. With position 10, size 400, view 300,
  // scroll 130 and first column 1, the origin is 100 + 10 - 130 + 100 = 80, so that column starts
  // 30 left of the items area.
  const float origin_x = size[0] - view_size[0] + position[0] - applied_scroll[0] + static_cast<float>(first_x) * w;
  const float origin_y = size[1] - view_size[1] + position[1] - applied_scroll[1] + static_cast<float>(first_y) * h;
  // The cursor's pixel position derives from these values, so a change makes the next Update
  // recompute it.
  if (first_x != first_visible[0] || first_y != first_visible[1] || origin_x != cell_origin[0] ||
      origin_y != cell_origin[1])
    flags |= kRefreshCursor;
  first_visible[0] = first_x;
  first_visible[1] = first_y;
  cell_origin[0] = origin_x;
  cell_origin[1] = origin_y;
  item_origin_x = origin_x;
  header_top = position[1];
  header_left = position[0];
  item_origin_y = origin_y;
  const float fixed = fixed_cell_size[0], caption = caption_cell_size[1];
  // The last pixel is inclusive, hence the - 1, whereas the rectangles below end one past it.
  last_pixel[0] = position[0] + fixed + view_size[0] - 1.0f;
  last_pixel[1] = position[1] + caption + view_size[1] - 1.0f;
  items_rect = {position[0] + fixed, position[1] + caption, position[0] + size[0], position[1] + size[1]};
  items_clip = ClipRect(items_rect);
  fixed_clip = ClipRect({position[0], position[1] + caption, position[0] + fixed, position[1] + size[1]});
  caption_clip = ClipRect({position[0] + fixed, position[1], position[0] + size[0], position[1] + caption});
  flags |= kGeometryChanged;
}

// Scrolls by the least distance that brings the cell into the items area, and leaves a cell
// already inside where it is.
void CMenu2::MakeVisible(const grid_t& at) {
  MeasureAndLayout();
  // The second call takes up any work the first one leaves pending, so the rectangles below are
  // settled.
  MeasureAndLayout();
  // Uses the requested scroll, not the applied one as GetCellRect does, because the correction is
  // added to the request.
  const float left = size[0] - view_size[0] + position[0] - requested_scroll[0] + static_cast<float>(at.x) * cell_size[0];
  const float top = size[1] - view_size[1] + position[1] - requested_scroll[1] + static_cast<float>(at.y) * cell_size[1];
  const rect_f cell{left, top, left + cell_size[0], top + cell_size[1]};
  float x = requested_scroll[0], y = requested_scroll[1];
  // One pixel of overhang is tolerated. A cell ending at 450 in an area ending at 410 adds 40 to
  // the scroll. The left edge is tested first, so it decides for a cell that overhangs both sides.
  if (cell.left < items_rect.left - 1.0f) x -= items_rect.left - cell.left;
  else if (cell.right > items_rect.right + 1.0f) x += cell.right - items_rect.right;
  if (cell.top < items_rect.top - 1.0f) y -= items_rect.top - cell.top;
  else if (cell.bottom > items_rect.bottom + 1.0f) y += cell.bottom - items_rect.bottom;
  SetScroll(x, y);
}

// Puts the pointer on the cursor's cell, by a jump or a glide. `always` overrides the user's
// setting and `force` overrides a pointer in the hand, but `force` alone does nothing while the
// setting is off. Each path returns true.
bool CMenu2::WarpPointer(const bool force, const bool always) {
  const bool auto_move = tovrane::Settings().CursorAutoMove != 0;
  if (!always && !auto_move) return true;
  // A pointer in the user's hand stays where the hand put it.
  if (!force && CWidgets::instance().pointer_in_hand) {
    warp_request = kWarpNone;
    return true;
  }
  // Sizes must be resolved before Update lays out the cells that the target is computed from.
  AutoSize();
  Update();
  rect_f r{};
  bool visible = false;
  const rect_f cell = GetVisibleCellRect(cursor, &r, &visible);
  if (!visible) r = cell;
  // A cell wholly outside the items area collapses to zero width or height here, and the next two
  // lines replace that with a cell-sized strip at the area's left or top edge.
  r = {std::clamp(r.left, items_rect.left, items_rect.right), std::clamp(r.top, items_rect.top, items_rect.bottom),
       std::clamp(r.right, items_rect.left, items_rect.right), std::clamp(r.bottom, items_rect.top, items_rect.bottom)};
  if (r.right <= r.left) r = {items_rect.left, r.top, std::min(items_rect.left + cell_size[0], items_rect.right), r.bottom};
  if (r.bottom <= r.top) r = {r.left, items_rect.top, r.right, std::min(items_rect.top + cell_size[1], items_rect.bottom)};
  const float centre_x = (r.left + r.right) / 2.0f, centre_y = (r.top + r.bottom) / 2.0f;
  // Aims 6 pixels inside the right edge, or at the centre of a cell too narrow for that: 100 to
  // 200 gives 194, but 192 to 200 gives 196.
  const int x = static_cast<int>(std::max(centre_x, r.right - 6.0f));
  // Aims 3 pixels above the bottom, or at the centre of a very low cell, and never below the last
  // row of pixels: 40 to 64 gives 61.
  const int y = std::min(static_cast<int>(r.bottom - 1.0f),
                         std::max(static_cast<int>(r.bottom - 3.0f), static_cast<int>(centre_y)));
  tovrane::CursorGlideState& glide = tovrane::CursorGlide();
  if (force || (always && !auto_move)) {
    POINT p{x, y};
    // The computed point is in client coordinates, while the system's SetCursorPos expects screen
    // coordinates.
    ClientToScreen(tovrane::ShellGlobals().MainWindow, &p);
    ::SetCursorPos(p.x, p.y);
    glide.target_x = glide.target_y = -1;
  } else {
    tovrane::SetCursorGlideTarget(x, y);
  }
  // Both branches restart the glide's bookkeeping, so nothing from an earlier glide carries over.
  glide.current_x = glide.current_y = -1.0;
  glide.deviations = 0;
  glide.accumulated = 0.0;
  warp_request = kWarpNone;
  return true;
}

}  // namespace menu2
