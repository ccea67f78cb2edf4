// List views in report view: columns with a header row, rows of sub-item texts cut to their
// column, one selected row chosen by mouse and keys, a vertical scroll bar when the rows do not
// fit (its arrows, pages and thumb, and the wheel).
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {

// Keeps a table of rows under column titles, draws it and lets the user pick one row. A message
// goes through items first, which edits the columns, rows and selection, and then through the
// input switch in handle; what neither takes is returned with handled false. Keys and clicks on
// rows end in choose, while the bar and the wheel end in scroll_to, and paint reads the same
// selection and first row back. Geometry is worked out afresh from the client area and font on
// each use, so no stored layout can go stale.
constexpr std::uint32_t kHeaderLine = 0xFFE5E5E5;
constexpr std::uint32_t kInactiveSelection = 0xFFCCE8FF;

struct Column {
  std::u16string title;
  int width = 0;
};

// The texts may stop short of the column count, so a reader has to check the size before indexing.
struct ListRow {
  std::vector<std::u16string> texts;  // one per column, missing ones empty
  LPARAM data = 0;
};

// Single selection: selected_ is -1 or a valid row, and inserting rows or deleting them all has to
// keep it so.
class ListView final : public Control {
 public:
  explicit ListView(HWND window) : Control(window) {}
  void paint(Canvas& canvas, const RECT& area) override;
  bool user_select(int index) override {
    // A bad index is refused before the focus moves, so a failed pick changes nothing.
    if (!valid(index)) return false;
    SetFocus(window());
    choose(index);
    return true;
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  int count() const { return static_cast<int>(rows_.size()); }
  bool valid(int index) const { return index >= 0 && index < count(); }
  int line_height() const { return std::max(1, LineHeight(font())); }
  int header_height() const { return line_height() + 6; }
  int row_height() const { return line_height() + 4; }
  // The rows' area inside the border, below the header, beside the bar when there is one.
  RECT body() const {
    const RECT c = client();
    // One pixel on each side belongs to the border. paint works out the same area from its own
    // argument, so the two must change together or clicks will miss the drawn rows.
    RECT r{c.left + 1, c.top + 1 + header_height(), c.right - 1, c.bottom - 1};
    if (needs_bar()) r.right -= kScrollBarSize;
    return r;
  }
  // Counts whole rows only. With a client height of 200 and a line height of 16, the header takes
  // 22 and a row 20, so (200 - 2 - 22) / 20 gives 8. The floor of 1 keeps paging and scrolling
  // working in a control too low for a row.
  int visible_rows() const {
    const RECT c = client();
    return std::max(1, static_cast<int>(c.bottom - c.top - 2 - header_height()) / row_height());
  }
  // Depends on the height alone, which lets body call it before the width is settled.
  bool needs_bar() const { return count() > visible_rows(); }
  ScrollBar bar() const {
    const RECT c = client();
    return ScrollBar{RECT{c.right - 1 - kScrollBarSize, c.top + 1 + header_height(), c.right - 1, c.bottom - 1}, true,
                     top_, visible_rows(), count()};
  }
  // The limit keeps the last page full: 20 rows with 8 visible stop at first row 12. An unchanged
  // position returns without a redraw, so callers that changed something else must redraw
  // themselves.
  void scroll_to(int first) {
    const int limit = std::max(0, count() - visible_rows());
    const int clamped = std::clamp(first, 0, limit);
    if (clamped == top_) return;
    top_ = clamped;
    redraw();
  }
  // Scrolls by the least that brings the row into view. With top_ 0 and 8 visible rows, choosing
  // row 10 scrolls to 10 - 8 + 1 = 3, showing rows 3 to 10. An invalid index is ignored, which the
  // key and mouse code relies on.
  void choose(int index) {
    if (!valid(index)) return;
    selected_ = index;
    if (selected_ < top_) scroll_to(selected_);
    if (selected_ >= top_ + visible_rows()) scroll_to(selected_ - visible_rows() + 1);
    redraw();
  }
  bool press_bar(POINT point);
  LRESULT items(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  int insert_column(int index, const LVCOLUMNW& column);
  int insert_item(const LVITEMW& item);
  BOOL set_text(int index, const LVITEMW& item);
  int get_text(int index, LVITEMW& item) const;

  std::vector<Column> columns_;
  std::vector<ListRow> rows_;
  int selected_ = -1;
  int top_ = 0;
  bool dragging_ = false;
  int drag_grip_ = 0;
};

int ListView::insert_column(const int index, const LVCOLUMNW& column) {
  if (index < 0) return -1;
  Column made;
  if ((column.mask & LVCF_TEXT) && column.pszText) made.title = column.pszText;
  made.width = (column.mask & LVCF_WIDTH) ? std::max(0, column.cx) : 0;
  // An index past the end appends, and the answer is the place really used.
  const int at = std::min(index, static_cast<int>(columns_.size()));
  columns_.insert(columns_.begin() + at, made);
  for (ListRow& row : rows_) {
    // Keeps later texts under their own columns: inserting at 1 turns {a, b} into {a, empty, b}. A
    // row holding only {a} needs no change, since its missing texts already count as empty.
    if (static_cast<int>(row.texts.size()) > at) row.texts.insert(row.texts.begin() + at, std::u16string());
  }
  redraw();
  return at;
}

int ListView::insert_item(const LVITEMW& item) {
  // Makes whole rows only; the texts of further columns come through set_text.
  if (item.iSubItem != 0) return -1;
  ListRow row;
  if ((item.mask & LVIF_TEXT) && item.pszText) row.texts.push_back(item.pszText);
  if (item.mask & LVIF_PARAM) row.data = item.lParam;
  const int at = std::clamp(item.iItem, 0, count());
  rows_.insert(rows_.begin() + at, std::move(row));
  // The selection stays on the same row: with row 2 selected, inserting at 1 makes it 3. No
  // selection stays -1, because the insertion point is never negative.
  if (selected_ >= at) ++selected_;
  redraw();
  return at;
}

BOOL ListView::set_text(const int index, const LVITEMW& item) {
  // The lower bound of 1 lets the first text be set even before there are columns.
  if (!valid(index) || item.iSubItem < 0 || item.iSubItem >= std::max<int>(1, static_cast<int>(columns_.size())))
    return FALSE;
  std::vector<std::u16string>& texts = rows_[static_cast<std::size_t>(index)].texts;
  if (static_cast<int>(texts.size()) <= item.iSubItem) texts.resize(static_cast<std::size_t>(item.iSubItem) + 1);
  texts[static_cast<std::size_t>(item.iSubItem)] = item.pszText ? item.pszText : u"";
  redraw();
  return TRUE;
}

int ListView::get_text(const int index, LVITEMW& item) const {
  if (!item.pszText || item.cchTextMax <= 0) return 0;
  // The buffer is emptied before the index checks, so a failed call leaves an empty string in it.
  item.pszText[0] = 0;
  if (!valid(index) || item.iSubItem < 0) return 0;
  const std::vector<std::u16string>& texts = rows_[static_cast<std::size_t>(index)].texts;
  if (item.iSubItem >= static_cast<int>(texts.size())) return 0;
  const std::u16string& text = texts[static_cast<std::size_t>(item.iSubItem)];
  // One place is kept for the terminator: "Hello" into a buffer of 4 gives "Hel" and the answer 3.
  const int n = std::min(static_cast<int>(text.size()), item.cchTextMax - 1);
  std::copy_n(text.begin(), n, item.pszText);
  item.pszText[n] = 0;
  return n;
}

LRESULT ListView::items(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Going through the signed type keeps a wParam of -1 as -1, which the search and state messages
  // below use.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case LVM_INSERTCOLUMNW: return lParam ? insert_column(index, *reinterpret_cast<const LVCOLUMNW*>(lParam)) : -1;
    case LVM_GETCOLUMNWIDTH:
      return index >= 0 && index < static_cast<int>(columns_.size()) ? columns_[static_cast<std::size_t>(index)].width : 0;
    case LVM_INSERTITEMW: return lParam ? insert_item(*reinterpret_cast<const LVITEMW*>(lParam)) : -1;
    case LVM_SETITEMTEXTW: return lParam ? set_text(index, *reinterpret_cast<const LVITEMW*>(lParam)) : FALSE;
    case LVM_GETITEMTEXTW: return lParam ? get_text(index, *reinterpret_cast<LVITEMW*>(lParam)) : 0;
    case LVM_GETITEMCOUNT: return count();
    case LVM_DELETEALLITEMS:
      rows_.clear();
      selected_ = -1;
      top_ = 0;
      redraw();
      return TRUE;
    case LVM_GETNEXTITEM:
      if (!(lParam & LVNI_SELECTED)) return -1;
      // With one selection the search needs a single comparison: starting at -1 finds row 3, and
      // starting at 3 answers -1, so a caller's loop ends.
      return selected_ > index ? selected_ : -1;
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
      if (!item || !(item->stateMask & LVIS_SELECTED)) return FALSE;
      if (item->state & LVIS_SELECTED) {
        if (!valid(index)) return FALSE;
        choose(index);
      } else if (index == -1 || index == selected_) {
        selected_ = -1;
        redraw();
      }
      return TRUE;
    }
    default: break;
  }
  handled = false;
  return 0;
}

bool ListView::press_bar(const POINT point) {
  if (!needs_bar()) return false;
  const ScrollBar b = bar();
  // Beyond this test the press belongs to the bar and the answer is true whichever part was hit,
  // so it can't also select a row.
  if (point.x < b.area.left || point.x >= b.area.right || point.y < b.area.top || point.y >= b.area.bottom) return false;
  switch (HitScrollBar(b, point)) {
    case ScrollPart::line_back: scroll_to(top_ - 1); break;
    case ScrollPart::line_forward: scroll_to(top_ + 1); break;
    // Paging moves one row less than fits, so one row stays in view as a landmark: 8 visible rows
    // move by 7.
    case ScrollPart::page_back: scroll_to(top_ - std::max(1, visible_rows() - 1)); break;
    case ScrollPart::page_forward: scroll_to(top_ + std::max(1, visible_rows() - 1)); break;
    case ScrollPart::thumb:
      dragging_ = true;
      // Remembers how far below the thumb's top it was gripped, so that the thumb doesn't jump to
      // the pointer on the first move.
      drag_grip_ = point.y - ScrollThumb(b).top;
      SetCapture(window());
      break;
    case ScrollPart::none: break;
  }
  return true;
}

LRESULT ListView::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  const LRESULT answer = items(message, wParam, lParam, handled);
  if (handled) return answer;
  handled = true;
  switch (message) {
    // Asks the dialog to leave arrow keys and characters to the list instead of using them for
    // moving between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(window());
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (press_bar(point)) return 0;
      const RECT rows = body();
      // With rows starting at 23, a row height of 20 and top_ 3, a click at y 70 picks 3 + 47 / 20
      // = 5. A click below the last row gives an index that choose ignores.
      if (point.y >= rows.top && point.x < rows.right) choose(top_ + (point.y - rows.top) / row_height());
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        const ScrollBar b = bar();
        // The arrow buttons shrink to half the bar when it is short. Taking the bar's top, the
        // grip and the button off the pointer leaves the thumb's offset within its track.
        const int button = std::min<int>(kScrollBarSize, (b.area.bottom - b.area.top) / 2);
        scroll_to(ScrollFirstAt(b, GET_Y_LPARAM(lParam) - b.area.top - drag_grip_ - button));
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN: {
      // An empty list makes this -1, and then choose refuses every key's target. With rows but no
      // selection, Up and Down both land on row 0.
      const int last = count() - 1;
      const int page = std::max(1, visible_rows() - 1);
      switch (wParam) {
        case VK_UP: choose(std::max(selected_ - 1, 0)); break;
        case VK_DOWN: choose(std::min(selected_ + 1, last)); break;
        case VK_HOME: choose(0); break;
        case VK_END: choose(last); break;
        case VK_PRIOR: choose(std::max(selected_ - page, 0)); break;
        case VK_NEXT: choose(std::min(selected_ + page, last)); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: scroll_to(top_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3); return 0;
    // A taller window lowers the scroll limit, so top_ is clamped again. The redraw is separate
    // because scroll_to skips it when top_ stays.
    case WM_SIZE: scroll_to(top_); redraw(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: redraw(); return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void ListView::paint(Canvas& canvas, const RECT& area) {
  canvas.fill(area, kWindow);
  canvas.frame(area, focused() ? kAccent : kFieldBorder);
  const HFONT f = font();
  const int line = line_height();
  const RECT header{area.left + 1, area.top + 1, area.right - 1, area.top + 1 + header_height()};
  canvas.set_clip(header);
  canvas.fill(header, kWindow);
  int x = header.left;
  for (const Column& column : columns_) {
    const RECT cell{x, header.top, x + column.width, header.bottom};
    canvas.set_clip(RECT{std::max(cell.left, header.left), cell.top, std::min(cell.right, header.right), cell.bottom});
    canvas.text(f, cell.left + 6, cell.top + (header_height() - line) / 2, column.title, kText);
    // The title was clipped to its cell; the divider needs the whole header again.
    canvas.set_clip(header);
    canvas.line(cell.right - 1, header.top, cell.right - 1, header.bottom - 1, kHeaderLine);
    x = cell.right;
  }
  canvas.line(header.left, header.bottom - 1, header.right - 1, header.bottom - 1, kHeaderLine);

  const RECT rows{area.left + 1, header.bottom, area.right - 1 - (needs_bar() ? kScrollBarSize : 0), area.bottom - 1};
  int y = rows.top;
  // Runs until the area is full, so a partly visible row is drawn too, although visible_rows
  // doesn't count it.
  for (int i = top_; i < count() && y < rows.bottom; ++i, y += row_height()) {
    const RECT band{rows.left, y, rows.right, y + row_height()};
    canvas.set_clip(RECT{band.left, band.top, band.right, std::min(band.bottom, rows.bottom)});
    const bool lit = i == selected_;
    if (lit) canvas.fill(band, focused() ? kAccent : kInactiveSelection);
    const std::uint32_t ink = !enabled() ? kGrayText : (lit && focused() ? kHighlightText : kText);
    const std::vector<std::u16string>& texts = rows_[static_cast<std::size_t>(i)].texts;
    int cx = rows.left;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      const int width = columns_[c].width;
      if (c < texts.size() && !texts[c].empty()) {
        // Ends 4 pixels before the next column, so cut texts don't touch; a cell left with no
        // width is skipped.
        const RECT cell{std::max(cx, rows.left), band.top, std::min(cx + width - 4, rows.right), std::min(band.bottom, rows.bottom)};
        if (cell.right > cell.left) {
          canvas.set_clip(cell);
          canvas.text(f, cx + 6, y + (row_height() - line) / 2, texts[c], ink);
        }
      }
      cx += width;
    }
  }
  if (needs_bar()) {
    const RECT bar_area{area.right - 1 - kScrollBarSize, header.bottom, area.right - 1, area.bottom - 1};
    canvas.set_clip(bar_area);
    PaintScrollBar(canvas, ScrollBar{bar_area, true, top_, visible_rows(), count()}, enabled());
  }
}

}  // namespace

WNDPROC ListViewProcedure() { return &ControlProcedure<ListView>; }

}  // namespace platform::dialogs
