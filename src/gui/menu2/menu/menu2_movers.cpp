// The menu control's execution of input ids: the cursor movers with and without wrap, paging,
// focusing another menu, and the select report.
#include <algorithm>

#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/widgets/widgets.h"

namespace menu2 {
namespace {

using tries_t = std::vector<std::pair<int, CMenu2::scroll_mode_t>>;
constexpr CMenu2::scroll_mode_t kNone = CMenu2::scroll_mode_t::none;

// from, from + step, ... while within [low, high] (inclusive), each with the scroll mode.
void AddRange(tries_t& tries, const int from, const int to, const CMenu2::scroll_mode_t mode) {
  // The direction follows from the ends: 3 to 1 gives 3, 2, 1, and 1 to 3 gives 1, 2, 3. Equal
  // ends give one entry, so the result is never empty, and a caller that may have no rows to add
  // must test that before calling.
  const int step = to >= from ? 1 : -1;
  for (int i = from;; i += step) {
    tries.emplace_back(i, mode);
    if (i == to) break;
  }
}

}  // namespace

// The position handed on is null when the caller passes none or when the item's flag for this kind
// of report withholds it; the callback runs either way. The shared pointer taken first keeps a
// shared control alive if the callback drops the last other reference, and is simply null for a
// control that is not shared.
void CMenu2::OnSelect(const bool decided, const grid_t* position, const bool by_pointer) {
  if (!on_select) return;
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  if (position) {
    const CMenu2Item* const item = GetItem(*position);
    if (item && (item->flags & (decided ? kItemDecideWithoutPosition : kItemCancelWithoutPosition))) position = nullptr;
  }
  on_select(*this, decided, position, by_pointer);
}

// Returns whether the target was acceptable, not whether the cursor changed; that goes to moved,
// which is left untouched on a refusal. Targets outside the grid and items flagged kItemSkip are
// refused before anything is altered, so callers can probe a list of candidates, including
// negative ones.
bool CMenu2::TryMoveTo(const grid_t& target, const bool warp, const bool keep, const scroll_mode_t mode,
                       bool* const moved) {
  MeasureAndLayout();
  const int rows = GetRowCount();
  // With no rows at all, row 0 still counts as valid, so the cursor can move between empty
  // columns.
  if (target.x < 0 || target.y < 0 || target.x >= GroupCount() || (rows > 0 ? target.y >= rows : target.y != 0))
    return false;
  const CMenu2Item* const item = GetItem(target);
  if (item && (item->flags & kItemSkip)) return false;
  bool changed;
  if (keep) {
    // The scroll and cursor are saved before SetCursorPos, so the shift is counted from the old
    // view even if that call scrolls. With cells 20 high, going from row 5 to row 8 at scroll 100
    // asks for 160, and the cursor keeps its place in the view unless SetScroll clamps.
    const float scroll[2] = {requested_scroll[0], requested_scroll[1]};
    const grid_t before = cursor;
    changed = SetCursorPos(target, false);
    SetScroll(scroll[0] + static_cast<float>(cursor.x - before.x) * cell_size[0],
              scroll[1] + static_cast<float>(cursor.y - before.y) * cell_size[1]);
  } else {
    changed = SetCursorPos(target, false);
  }
  // A wrapped move first jumps to the far end of the content, so that skipped rows beyond the
  // landing row can show too. MakeVisible must come after this, as it corrects the view if the
  // cursor would be outside it.
  if (mode == scroll_mode_t::bottom) SetScroll(requested_scroll[0], static_cast<float>(ItemCount() - 1) * cell_size[1]);
  else if (mode == scroll_mode_t::top) SetScroll(requested_scroll[0], 0.0f);
  MakeVisible(cursor);
  if (warp) WarpPointer(false, warp_always != 0);
  if (moved) *moved = changed;
  return true;
}

// The first acceptable row ends the search, even if the cursor was already there; the result is
// then false and later candidates are not tried.
bool CMenu2::TryRows(const int column, const tries_t& rows, const bool warp, const bool keep) {
  for (const auto& [row, mode] : rows) {
    bool moved = false;
    if (TryMoveTo({column, row}, warp, keep, mode, &moved)) return moved;
  }
  return false;
}

bool CMenu2::TryColumns(const int row, const tries_t& columns, const bool warp, const bool keep) {
  for (const auto& [column, mode] : columns) {
    bool moved = false;
    if (TryMoveTo({column, row}, warp, keep, mode, &moved)) return moved;
  }
  return false;
}

// Tries the row n above, clamped to 0, then the rows further up, then those between the target and
// the cursor. From row 5 with n = 3 the order is 2, 1, 0, 3, 4, so skipped items are passed over
// in the direction of travel first.
bool CMenu2::MoveUp(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (n < 0) return MoveDown(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int c = cursor.x, r = cursor.y, target = std::max(r - n, 0);
  tries_t tries;
  AddRange(tries, target, 0, kNone);
  // With n = 1 there is no row in between and nothing is added. When n exceeds r the range starts
  // below zero, and TryMoveTo refuses those entries.
  if (r - n + 1 <= r - 1) AddRange(tries, r - n + 1, r - 1, kNone);
  for (const auto& [row, mode] : tries) {
    bool moved = false;
    if (TryMoveTo({c, row}, warp, keep, mode, &moved)) return moved;
  }
  // Reached only when every candidate was refused. If rows 0 and 1 are skipped items and the
  // cursor is on row 2, it cannot go up, but the view still scrolls to the top to show them. The
  // result stays false because the cursor did not move.
  if (edge_scroll && requested_scroll[1] > 0) {
    bool all_skips = true;
    for (int row = 0; row < r && all_skips; ++row) {
      const CMenu2Item* const item = GetItem({c, row});
      all_skips = item && (item->flags & kItemSkip);
    }
    if (all_skips) {
      SetScroll(requested_scroll[0], 0.0f);
      MakeVisible(cursor);
      if (warp) WarpPointer(false, warp_always != 0);
    }
  }
  return false;
}

// Mirrors MoveUp: from row 2 with n = 3 and last row 6 the order is 5, 6, 4, 3. The last row is
// taken as at least 0, so an empty menu still yields a valid range.
bool CMenu2::MoveDown(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (n < 0) return MoveUp(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int c = cursor.x, r = cursor.y, last = std::max(GetRowCount(), 1) - 1, target = std::min(r + n, last);
  tries_t tries;
  AddRange(tries, target, last, kNone);
  if (r + n - 1 >= r + 1) AddRange(tries, r + n - 1, r + 1, kNone);
  for (const auto& [row, mode] : tries) {
    bool moved = false;
    if (TryMoveTo({c, row}, warp, keep, mode, &moved)) return moved;
  }
  if (edge_scroll && c >= 0 && c < GroupCount()) {
    // This counts the column's own items, not the rows of the whole grid, because the loop below
    // dereferences each item without a null test.
    const int count = static_cast<int>(groups[static_cast<std::size_t>(c)].items.size());
    bool all_skips = true;
    for (int row = r + 1; row < count && all_skips; ++row) all_skips = (GetItem({c, row})->flags & kItemSkip) != 0;
    if (all_skips) {
      SetScroll(requested_scroll[0], static_cast<float>(count - 1) * cell_size[1]);
      MakeVisible(cursor);
      if (warp) WarpPointer(false, warp_always != 0);
    }
  }
  return false;
}

// Uses MoveUp's search order across columns, keeping the row: from column 4 with n = 2 it tries 2,
// 1, 0, then 3.
bool CMenu2::MoveLeft(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (n < 0) return MoveRight(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int c = cursor.x, target = std::max(c - n, 0);
  tries_t tries;
  AddRange(tries, target, 0, kNone);
  if (c - n + 1 <= c - 1) AddRange(tries, c - n + 1, c - 1, kNone);
  return TryColumns(cursor.y, tries, warp, keep);
}

bool CMenu2::MoveRight(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (n < 0) return MoveLeft(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int c = cursor.x, last = std::max(GroupCount(), 1) - 1, target = std::min(c + n, last);
  tries_t tries;
  AddRange(tries, target, last, kNone);
  if (c + n - 1 >= c + 1) AddRange(tries, c + n - 1, c + 1, kNone);
  return TryColumns(cursor.y, tries, warp, keep);
}

// The first candidate is not clamped, so r - n may be negative; TryMoveTo refuses it and the
// search goes on from the last row up to the one below the cursor. From row 0 of 5 with n = 1 the
// order is -1, 4, 3, 2, 1. Unlike MoveUp, rows between the target and the cursor are not tried.
bool CMenu2::MoveUpWrap(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (!wrap_vertical) return MoveUp(n, warp, keep, edge_scroll);
  if (n < 0) return MoveDownWrap(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int r = cursor.y, last = GetRowCount() - 1;
  tries_t tries{{r - n, kNone}};
  if (r - n - 1 >= 0) AddRange(tries, r - n - 1, 0, kNone);
  if (last >= r + 1) AddRange(tries, last, r + 1, scroll_mode_t::bottom);
  return TryRows(cursor.x, tries, warp, keep);
}

// From row 4 of 5 with n = 1 this tries 5, which is refused, then 0, 1, 2, 3 with the view sent to
// the top first.
bool CMenu2::MoveDownWrap(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (!wrap_vertical) return MoveDown(n, warp, keep, edge_scroll);
  if (n < 0) return MoveUpWrap(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int r = cursor.y, last = GetRowCount() - 1;
  tries_t tries{{r + n, kNone}};
  if (r + n + 1 <= last) AddRange(tries, r + n + 1, last, kNone);
  if (r - 1 >= 0) AddRange(tries, 0, r - 1, scroll_mode_t::top);
  return TryRows(cursor.x, tries, warp, keep);
}

bool CMenu2::MoveLeftWrap(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (!wrap_horizontal) return MoveLeft(n, warp, keep, edge_scroll);
  if (n < 0) return MoveRightWrap(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int c = cursor.x, last = GroupCount() - 1;
  tries_t tries{{c - n, kNone}};
  if (c - n - 1 >= 0) AddRange(tries, c - n - 1, 0, kNone);
  // Wrapped columns carry no scroll mode; MakeVisible alone brings the new column into view.
  if (last >= c + 1) AddRange(tries, last, c + 1, kNone);
  return TryColumns(cursor.y, tries, warp, keep);
}

bool CMenu2::MoveRightWrap(const int n, const bool warp, const bool keep, const bool edge_scroll) {
  if (!wrap_horizontal) return MoveRight(n, warp, keep, edge_scroll);
  if (n < 0) return MoveLeftWrap(-n, warp, keep, edge_scroll);
  if (n == 0) return false;
  Update();
  const int c = cursor.x, last = GroupCount() - 1;
  tries_t tries{{c + n, kNone}};
  if (c + n + 1 <= last) AddRange(tries, c + n + 1, last, kNone);
  if (c - 1 >= 0) AddRange(tries, 0, c - 1, kNone);
  return TryColumns(cursor.y, tries, warp, keep);
}

// The sign of count picks the direction, and zero ends in MoveDown or MoveDownWrap, which return
// false for it. Wrapping needs both the caller's permission and the menu's own setting.
bool CMenu2::MoveVertical(const int count, const bool keep, const bool wrap_allowed, const bool warp,
                          const bool edge_scroll) {
  const bool wrap = wrap_allowed && wrap_vertical;
  if (count >= 0) return wrap ? MoveDownWrap(count, warp, keep, edge_scroll) : MoveDown(count, warp, keep, edge_scroll);
  return wrap ? MoveUpWrap(-count, warp, keep, edge_scroll) : MoveUp(-count, warp, keep, edge_scroll);
}

bool CMenu2::MoveHorizontal(const int count, const bool keep, const bool wrap_allowed, const bool warp,
                            const bool edge_scroll) {
  const bool wrap = wrap_allowed && wrap_horizontal;
  if (count >= 0)
    return wrap ? MoveRightWrap(count, warp, keep, edge_scroll) : MoveRight(count, warp, keep, edge_scroll);
  return wrap ? MoveLeftWrap(-count, warp, keep, edge_scroll) : MoveLeft(-count, warp, keep, edge_scroll);
}

// True means that the cursor moved or another widget took the focus; Decide and Cancel return
// false even though they report. A repeated input does not wrap, so a held key stops at the edge,
// and input from the pointer does not warp the pointer.
bool CMenu2::ExecuteInput(const std::int32_t id, const bool repeat, const bool by_pointer) {
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  const bool warp = !by_pointer, wrap = !repeat;
  switch (id) {
    case Up: return MoveVertical(-1, false, wrap, warp, true);
    case Down: return MoveVertical(1, false, wrap, warp, true);
    case Left: return MoveHorizontal(-1, false, wrap, warp, true);
    case Right: return MoveHorizontal(1, false, wrap, warp, true);
    case ScrollUp: return MoveVertical(-1, true, false, warp, true);
    case ScrollDown: return MoveVertical(1, true, false, warp, true);
    case ScrollLeft: return MoveHorizontal(-1, true, false, warp, true);
    case ScrollRight: return MoveHorizontal(1, true, false, warp, true);
    case PageUp: return MoveVertical(-GetPageSize().y, true, false, warp, true);
    case PageDown: return MoveVertical(GetPageSize().y, true, false, warp, true);
    case PageLeft: return MoveHorizontal(-GetPageSize().x, true, false, warp, true);
    case PageRight: return MoveHorizontal(GetPageSize().x, true, false, warp, true);
    // A count of all rows reaches the edge from anywhere. If row 0 is a skipped item, the search
    // then works back towards the cursor and lands on the first acceptable row from the top.
    case Top: return MoveVertical(-GetRowCount(), true, false, warp, false);
    case Bottom: return MoveVertical(GetRowCount(), true, false, warp, false);
    case Leftmost: return MoveHorizontal(-GroupCount(), true, false, warp, false);
    case Rightmost: return MoveHorizontal(GroupCount(), true, false, warp, false);
    case PrevWidget:
    case NextWidget: {
      CWidgets& registry = CWidgets::instance();
      CWidget* const found = id == NextWidget ? registry.FocusNext(this) : registry.FocusPrev(this);
      if (!found) return false;
      // The pointer goes to the menu that gained the focus, not to this one; the cast leaves other
      // kinds of widget alone.
      if (!by_pointer)
        if (auto* const menu = dynamic_cast<CMenu2*>(found)) menu->WarpPointer(false, true);
      return true;
    }
    case Decide: {
      // The callback gets the address of this copy, so the position it reads stays the same if it
      // moves the cursor.
      const grid_t at = cursor;
      OnSelect(true, decide_without_position ? nullptr : &at, by_pointer);
      return false;
    }
    case Cancel: {
      const grid_t at = cursor;
      OnSelect(false, cancel_without_position ? nullptr : &at, by_pointer);
      return false;
    }
    default: return false;
  }
}

}  // namespace menu2
