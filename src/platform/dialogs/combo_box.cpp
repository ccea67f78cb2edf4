// Drop-down list combo boxes: a field showing the chosen entry and, when opened, a list in a
// borderless popup window of its own below (or above) the field. The mouse opens, chooses
// and dismisses; the arrow keys choose while it is closed and move the highlight while it is
// open; Enter takes, Escape dismisses. Simple combo boxes (CBS_SIMPLE) keep their list always
// shown below the field, with a scroll bar when it has more entries than rows; a click or the
// arrow keys choose. The window's title follows the chosen entry.
#include <algorithm>

#include "platform/dialogs/list_model.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {
// Added to the font's line height to give the field's height: a 16-pixel line makes a 24-pixel
// field, with 4 pixels above and below the centred text.
constexpr int kFieldPadding = 8;
constexpr int kArrowWidth = 17;

// Holds the entries and choice in model_ and, while a drop-down is open, the popup's handle and
// highlight. User choices go through choose(), which stores the text and tells the parent;
// CB_SETCURSEL sets the choice without telling it.
class ComboBox final : public Control {
 public:
  explicit ComboBox(HWND window) : Control(window) { model_.sorted = (style() & CBS_SORT) != 0; }
  void paint(Canvas& canvas, const RECT& area) override;
  // CBN_SELENDOK is sent even when the entry was already chosen, whereas choose() sends
  // CBN_SELCHANGE only for a real change.
  bool user_select(int index) override {
    if (!model_.valid(index)) return false;
    SetFocus(window());
    choose(index);
    command(CBN_SELENDOK);
    return true;
  }
  // The popup's calls.
  void paint_list(Canvas& canvas, const RECT& area);
  void hover(int row);
  void close(bool take);
  // Kept at 1 or more because hit-testing and row counts divide by it.
  int row_height() const { return std::max(1, LineHeight(font())); }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void font_changed() override { fit_field(); }

 private:
  // The low two style bits are a number, not flags: CBS_DROPDOWNLIST is 3 and also has the
  // CBS_SIMPLE bit set, so the masked value must be compared as a whole.
  bool simple() const { return (style() & 3) == CBS_SIMPLE; }
  int field_height() const { return LineHeight(font()) + kFieldPadding; }
  int list_rows() const;
  // A simple combo box's list below its field, and its scroll bar.
  RECT shown_list() const;
  ScrollBar shown_list_bar() const;
  void press_shown_list(POINT point);
  void paint_field(Canvas& canvas, const RECT& field_area);
  // Where a drop-down field shows the chosen entry's text (which starts 2 pixels in).
  static RECT text_area(const RECT& field_area) {
    return RECT{field_area.left + 2, field_area.top + 2, field_area.right - kArrowWidth, field_area.bottom - 2};
  }
  BOOL info(COMBOBOXINFO* info) const;
  void fit_field();
  void choose(int index);
  void drop();
  RECT list_rect() const;
  LRESULT entries(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT keys(WPARAM key, bool system);

  ListModel model_;
  int full_height_ = -1;  // the template's height: field and list together
  // A floor under the dropped list's width, set by CB_SETDROPPEDWIDTH; at 0 the list is as wide as
  // the field.
  int minimum_width_ = 0;
  // The highlighted entry of the open list, -1 while it is closed. It is kept apart from
  // model_.selected so that dismissing the list leaves the choice as it was.
  int hot_ = -1;
  // Non-null only while the list is open, so it also serves as the open/closed flag.
  HWND popup_ = nullptr;
};

// The popup list of an open combo box.
class ComboList final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override {
    if (ComboBox* owner = combo()) owner->paint_list(canvas, area);
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  // The owner is looked up by handle at each use, not kept as a pointer, so a combo box already
  // gone from the registry gives null.
  ComboBox* combo() const { return dynamic_cast<ComboBox*>(ControlOf(combo_)); }
  // Gives a row counted from the first one shown, not an entry index. The 1 taken off is the
  // frame: with 16-pixel rows, y = 33 gives (33 - 1) / 16 = row 2.
  int row_at(LPARAM point) const {
    ComboBox* owner = combo();
    return owner ? (GET_Y_LPARAM(point) - 1) / owner->row_height() : -1;
  }
  // The list holds the mouse capture, so positions outside it arrive too, negative ones included;
  // the signed GET_X_LPARAM and GET_Y_LPARAM keep those below zero.
  bool inside(LPARAM point) const {
    const RECT area = client();
    const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    return x >= 0 && y >= 0 && x < area.right && y < area.bottom;
  }
  HWND combo_ = nullptr;
};

int ComboBox::list_rows() const {
  if (simple()) {
    const RECT list = shown_list();
    // Two pixels go to the frame and only whole rows count: a list 100 pixels high with 16-pixel
    // rows has 98 / 16 = 6.
    return std::max(1, static_cast<int>(list.bottom - list.top - 2) / row_height());
  }
  const int room = full_height_ > 0 ? full_height_ - field_height() : 8 * row_height();
  // With a full height of 120, a 24-pixel field and 16-pixel rows, 96 / 16 = 6 rows fit: 10
  // entries show 6, 3 show 3 and an empty list still shows 1. The inner max keeps clamp's upper
  // bound from falling below its lower one.
  return std::clamp(model_.count(), 1, std::max(1, room / row_height()));
}

void ComboBox::fit_field() {
  RECT rect{};
  GetWindowRect(window(), &rect);
  // Taken on the first call only. After that a drop-down's window has been shrunk to its field,
  // and measuring again would lose the room meant for the list.
  if (full_height_ < 0) full_height_ = rect.bottom - rect.top;
  // A simple combo box keeps its full height, since its list lies inside the same window.
  if (simple()) return;
  SetWindowPos(window(), nullptr, 0, 0, rect.right - rect.left, field_height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT ComboBox::shown_list() const {
  const RECT c = client();
  // The list starts 2 pixels under the field. In a window too short for that, the top stops at the
  // bottom edge and the list is empty instead of inverted.
  return RECT{c.left, std::min<LONG>(c.bottom, field_height() + 2), c.right, c.bottom};
}

// Works in the coordinates of the list it is given, so presses can pass the client rectangle and
// painting the one shifted onto the canvas. The bar lies inside the list's 1-pixel frame.
ScrollBar ShownListBar(const RECT& list, int top, int rows, int count) {
  return ScrollBar{RECT{list.right - 1 - kScrollBarSize, list.top + 1, list.right - 1, list.bottom - 1}, true, top, rows,
                   count};
}

ScrollBar ComboBox::shown_list_bar() const {
  return ShownListBar(shown_list(), model_.top, list_rows(), model_.count());
}

void ComboBox::press_shown_list(POINT point) {
  const ScrollBar bar = shown_list_bar();
  const int rows = list_rows();
  // The highest first row that still fills the list: 10 entries in 4 rows give 6, and 0 when
  // everything fits.
  const int last = std::max(0, model_.count() - rows);
  switch (HitScrollBar(bar, point)) {
    case ScrollPart::line_back: model_.top = std::max(0, model_.top - 1); redraw(); return;
    case ScrollPart::line_forward: model_.top = std::min(last, model_.top + 1); redraw(); return;
    case ScrollPart::page_back: model_.top = std::max(0, model_.top - rows); redraw(); return;
    case ScrollPart::page_forward: model_.top = std::min(last, model_.top + rows); redraw(); return;
    // Returning here keeps a press on the thumb from being taken as a press on the row at that
    // height.
    case ScrollPart::thumb: return;
    case ScrollPart::none: break;
  }
  const RECT list = shown_list();
  if (point.y <= list.top || point.y >= list.bottom - 1) return;
  // With the list's top at 26, 16-pixel rows and model_.top at 3, a press at y = 45 gives 3 + 18 /
  // 16 = entry 4. In the blank space under the last entry the index is out of range and choose()
  // ignores it.
  choose(model_.top + (point.y - list.top - 1) / row_height());
  command(CBN_SELENDOK);
}

void ComboBox::choose(int index) {
  // An invalid index or the entry already chosen changes nothing and sends nothing, so callers may
  // pass the -1 that an empty list yields.
  if (!model_.valid(index) || index == model_.selected) return;
  model_.selected = index;
  if (simple()) model_.reveal(list_rows());
  store_text(model_.entries[static_cast<std::size_t>(index)].text);
  redraw();
  // Sent last, so a parent that reads the selection or the text while handling it gets the new
  // one.
  command(CBN_SELCHANGE);
}

RECT ComboBox::list_rect() const {
  RECT field{};
  GetWindowRect(window(), &field);
  const int width = std::max<int>(minimum_width_, field.right - field.left);
  const int height = list_rows() * row_height() + 2;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The list goes above only when it doesn't fit below and does fit above. With the work area from
  // 0 to 1040, a field from 1000 to 1024 and a list 98 high, 1122 passes 1040 and 1000 - 98 = 902
  // is on screen, so it opens at 902. If neither side has room it stays below.
  const bool above = field.bottom + height > work.bottom && field.top - height >= work.top;
  const int top = above ? field.top - height : field.bottom;
  return RECT{field.left, top, field.left + width, top + height};
}

void ComboBox::drop() {
  if (popup_ || !enabled() || simple()) return;
  // Sent before the rows are counted and the list is placed, so entries the parent adds in its
  // handler are included in the size.
  command(CBN_DROPDOWN);
  hot_ = model_.selected;
  // Scrolling starts afresh from the top on each opening, then moves to bring the chosen entry
  // into view.
  model_.top = 0;
  model_.reveal(list_rows());
  const RECT r = list_rect();
  // The combo box's own handle travels as the creation parameter, and the list picks it up in
  // WM_NCCREATE. WS_EX_NOACTIVATE leaves the focus on the field, which goes on receiving the keys.
  popup_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, nullptr,
                           WS_POPUP | WS_BORDER, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           GetAncestor(window(), GA_ROOT), nullptr, nullptr, window());
  if (!popup_) return;
  ShowWindow(popup_, SW_SHOWNOACTIVATE);
  // With the capture, presses outside the list reach it as well, which is how it learns that it
  // should close.
  SetCapture(popup_);
  redraw();
}

void ComboBox::close(bool take) {
  if (!popup_) return;
  const HWND popup = popup_;
  // Cleared before the window is destroyed, so a close() reached again from the messages or
  // notices that follow returns at once.
  popup_ = nullptr;
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  // The highlight is copied before it is reset, and the comparison below is made before the parent
  // is notified.
  const int chosen = hot_;
  hot_ = -1;
  redraw();
  const bool changed = take && model_.valid(chosen) && chosen != model_.selected;
  command(take ? CBN_SELENDOK : CBN_SELENDCANCEL);
  command(CBN_CLOSEUP);
  // Runs once the list is gone, so the parent gets CBN_SELENDOK, CBN_CLOSEUP and then
  // CBN_SELCHANGE.
  if (changed) choose(chosen);
}

void ComboBox::hover(int row) {
  // With model_.top at 5, row 2 is entry 7. Rows past the last entry leave the highlight where it
  // was, and an unchanged one causes no repaint.
  const int index = model_.top + row;
  if (model_.valid(index) && index != hot_) {
    hot_ = index;
    Invalidate(popup_);
  }
}

// Answers the CB_ messages. handled is set at the start and cleared only for a message not listed,
// which handle() then goes on to examine.
LRESULT ComboBox::entries(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Going through INT_PTR keeps a wParam of -1 as -1, the value callers use for "no entry", "from
  // the start" or the field itself.
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const auto* text = reinterpret_cast<LPCWSTR>(lParam);
  switch (message) {
    case CB_ADDSTRING: return model_.add(text ? text : u"");
    case CB_INSERTSTRING: return model_.insert(index, text ? text : u"");
    case CB_DELETESTRING: {
      // Compared before the removal, while index still names the entry that is about to go.
      const bool was_selected = index == model_.selected;
      const int left = model_.remove(index);
      if (was_selected) store_text(u"");
      redraw();
      return left;
    }
    // CB_ERR is -1, so the answer is 0.
    case CB_RESETCONTENT: model_.clear(); store_text(u""); redraw(); return CB_ERR + 1;
    case CB_GETCOUNT: return model_.count();
    case CB_GETCURSEL: return model_.selected;
    case CB_SETCURSEL:
      // Any index out of range, such as -1, clears the choice and the text and answers CB_ERR.
      if (!model_.valid(index)) {
        model_.selected = -1;
        store_text(u"");
        redraw();
        return CB_ERR;
      }
      model_.selected = index;
      if (simple()) model_.reveal(list_rows());
      store_text(model_.entries[static_cast<std::size_t>(index)].text);
      redraw();
      return index;
    case CB_GETLBTEXT: return model_.copy_text(index, reinterpret_cast<LPWSTR>(lParam));
    case CB_GETLBTEXTLEN: return model_.copy_text(index, nullptr);
    case CB_GETITEMDATA: return model_.valid(index) ? model_.entries[static_cast<std::size_t>(index)].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!model_.valid(index)) return CB_ERR;
      model_.entries[static_cast<std::size_t>(index)].data = lParam;
      return TRUE;
    case CB_FINDSTRING: return model_.find(index, text ? text : u"", false);
    case CB_FINDSTRINGEXACT: return model_.find(index, text ? text : u"", true);
    case CB_SELECTSTRING: {
      const int found = model_.find(index, text ? text : u"", false);
      // Sent through the window procedure, so the choice takes the same path as a CB_SETCURSEL
      // from outside.
      if (found >= 0) SendMessageW(window(), CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_GETTOPINDEX: return model_.top;
    case CB_GETITEMHEIGHT: return index == -1 ? field_height() : row_height();
    case CB_SHOWDROPDOWN:
      if (wParam) drop();
      else close(false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return popup_ ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = list_rect();
      return TRUE;
    case CB_GETDROPPEDWIDTH: return std::max<LRESULT>(minimum_width_, client().right);
    case CB_SETDROPPEDWIDTH:
      // A negative width becomes 0, which means the field's own. The answer is the width in
      // effect: 80 asked for on a 120-pixel field reports 120.
      minimum_width_ = std::max(0, index);
      return std::max<LRESULT>(minimum_width_, client().right);
    case CB_GETCOMBOBOXINFO: return info(reinterpret_cast<COMBOBOXINFO*>(lParam));
    default: break;
  }
  handled = false;
  return 0;
}

// While the list is open the keys move hot_ alone; while it is closed they change the choice at
// once through choose().
LRESULT ComboBox::keys(WPARAM key, bool system) {
  if (popup_) {
    const int last = model_.count() - 1;
    switch (key) {
      case VK_UP: hot_ = std::max(hot_ - 1, 0); break;
      case VK_DOWN: hot_ = std::min(hot_ + 1, last); break;
      case VK_HOME: hot_ = 0; break;
      case VK_END: hot_ = last; break;
      case VK_RETURN:
      case VK_F4: close(true); return 0;
      case VK_ESCAPE: close(false); return 0;
      // Other keys are swallowed while the list is open.
      default: return 0;
    }
    // The chosen entry stays until the list closes; only the view follows the highlight.
    ListModel view = model_;
    view.selected = hot_;
    view.reveal(list_rows());
    // Only the scroll position comes back from the copy; hover() adds it to the row under the
    // mouse.
    model_.top = view.top;
    Invalidate(popup_);
    return 0;
  }
  // Alt with an arrow arrives as WM_SYSKEYDOWN, which is what system stands for; it opens the list
  // instead of stepping through the entries.
  if (key == VK_F4 || (system && (key == VK_DOWN || key == VK_UP))) {
    drop();
    return 0;
  }
  const int last = model_.count() - 1;
  const int at = model_.selected;
  switch (key) {
    // With nothing chosen at is -1, so both Up and Down lead to entry 0. In an empty list choose()
    // refuses whatever index comes out.
    case VK_UP: choose(std::max(at - 1, 0)); break;
    case VK_DOWN: choose(std::min(at + 1, last)); break;
    case VK_HOME: choose(0); break;
    case VK_END: choose(last); break;
    case VK_PRIOR: choose(std::max(at - list_rows(), 0)); break;
    case VK_NEXT: choose(std::min(at + list_rows(), last)); break;
    default: break;
  }
  return 0;
}

LRESULT ComboBox::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  const LRESULT answer = entries(message, wParam, lParam, handled);
  if (handled) return answer;
  handled = true;
  switch (message) {
    case WM_CREATE:
      // Left unhandled so that the default processing of WM_CREATE still takes place after the
      // field is fitted.
      handled = false;
      fit_field();
      return 0;
    // An open list claims all keys, because the dialog manager would otherwise use Enter for the
    // default button and Escape for cancelling the dialog.
    case WM_GETDLGCODE: return popup_ ? DLGC_WANTALLKEYS | DLGC_WANTARROWS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(window());
      if (simple()) press_shown_list(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      else if (popup_) close(false);
      else drop();
      return 0;
    case WM_MOUSEWHEEL:
      if (!simple()) break;
      // One notch up is a delta of 120 and moves the view 3 rows back, from 5 to 2; the clamp
      // stops it at the first row and at the last full page.
      model_.top = std::clamp(model_.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3, 0,
                              std::max(0, model_.count() - list_rows()));
      redraw();
      return 0;
    case WM_KEYDOWN: return keys(wParam, false);
    case WM_SYSKEYDOWN:
      // Other Alt keys go to the default processing, so Alt+F4 doesn't open the list as plain F4
      // does.
      if (wParam == VK_DOWN || wParam == VK_UP) return keys(wParam, true);
      handled = false;
      return 0;
    case WM_KILLFOCUS:
      // Closing comes first, so the parent hears of the cancelled list before CBN_KILLFOCUS.
      close(false);
      redraw();
      command(CBN_KILLFOCUS);
      return 0;
    case WM_SETFOCUS:
      redraw();
      command(CBN_SETFOCUS);
      return 0;
    case WM_DESTROY:
      // The popup is owned by the root window, not by this one, so it wouldn't go away with the
      // combo box by itself.
      close(false);
      handled = false;
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void ComboBox::paint(Canvas& canvas, const RECT& area) {
  if (!simple()) {
    paint_field(canvas, area);
    return;
  }
  const RECT local = shown_list();
  const RECT field{area.left, area.top, area.right, area.top + std::min<LONG>(field_height(), area.bottom - area.top)};
  // shown_list() counts from the client's corner, while area may lie anywhere on the canvas, so
  // its top is added to the area's.
  const RECT list{area.left, area.top + local.top, area.right, area.bottom};
  canvas.fill(field, enabled() ? kWindow : kFace);
  canvas.frame(field, focused() ? kAccent : kFieldBorder);
  if (model_.valid(model_.selected)) {
    const RECT clip = canvas.clip();
    // Narrowed against the clip already in force, so a partial repaint doesn't draw beyond its
    // bounds.
    canvas.set_clip(RECT{std::max(clip.left, field.left + 2), clip.top, std::min(clip.right, field.right - 2), clip.bottom});
    canvas.text(font(), field.left + 4, field.top + (field.bottom - field.top - LineHeight(font())) / 2,
                model_.entries[static_cast<std::size_t>(model_.selected)].text, enabled() ? kText : kGrayText);
    canvas.set_clip(clip);
  }
  // Under 3 pixels the frame leaves no line for a row.
  if (list.bottom - list.top < 3) return;
  canvas.fill(list, enabled() ? kWindow : kFace);
  canvas.frame(list, kFieldBorder);
  const bool bar = model_.count() > list_rows();
  const RECT rows{list.left + 1, list.top + 1, list.right - 1 - (bar ? kScrollBarSize : 0), list.bottom - 1};
  const RECT clip = canvas.clip();
  canvas.set_clip(RECT{std::max(clip.left, rows.left), std::max(clip.top, rows.top), std::min(clip.right, rows.right),
                       std::min(clip.bottom, rows.bottom)});
  PaintRows(canvas, rows, model_, font(), row_height(), model_.selected, focused(), enabled());
  canvas.set_clip(clip);
  if (bar) PaintScrollBar(canvas, ShownListBar(list, model_.top, list_rows(), model_.count()), enabled());
}

BOOL ComboBox::info(COMBOBOXINFO* const info) const {
  // The caller must set cbSize to this exact structure size, or nothing is written.
  if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
  const RECT c = client();
  const RECT field{c.left, c.top, c.right, c.top + std::min<LONG>(field_height(), c.bottom - c.top)};
  info->rcItem = simple() ? RECT{field.left + 2, field.top + 2, field.right - 2, field.bottom - 2} : text_area(field);
  info->rcButton = simple() ? RECT{} : RECT{field.right - kArrowWidth, field.top, field.right, field.bottom};
  info->stateButton = simple() ? STATE_SYSTEM_INVISIBLE : (popup_ ? STATE_SYSTEM_PRESSED : 0);
  info->hwndCombo = window();
  // The field has no window of its own, so the combo box stands in as the item. The list's handle
  // is null while it is closed.
  info->hwndItem = window();
  info->hwndList = popup_;
  return TRUE;
}

void ComboBox::paint_field(Canvas& canvas, const RECT& area) {
  canvas.fill(area, enabled() ? kWindow : kFace);
  canvas.frame(area, focused() || popup_ ? kAccent : kFieldBorder);
  const RECT field = text_area(area);
  // The choice is lit only while the list is closed; once open, the highlight is shown in the
  // list.
  const bool lit = focused() && !popup_ && enabled();
  if (lit) canvas.fill(field, kAccent);
  if (model_.valid(model_.selected)) {
    canvas.set_clip(field);
    const int top = area.top + ((area.bottom - area.top) - LineHeight(font())) / 2;
    canvas.text(font(), field.left + 2, top, model_.entries[static_cast<std::size_t>(model_.selected)].text,
                !enabled() ? kGrayText : (lit ? kHighlightText : kText));
    // Widened again because the arrow lies outside the text's area.
    canvas.set_clip(area);
  }
  // The arrow: a small downward chevron centred in the button part.
  const int cx = area.right - kArrowWidth / 2 - 1, cy = area.top + (area.bottom - area.top) / 2;
  const std::uint32_t ink = enabled() ? 0xFF404040 : kGrayText;
  // The second pass draws the same chevron one pixel lower, making the stroke two pixels thick.
  for (int t = 0; t < 2; ++t) {
    canvas.line(cx - 4, cy - 2 + t, cx, cy + 2 + t, ink);
    canvas.line(cx, cy + 2 + t, cx + 4, cy - 2 + t, ink);
  }
}

void ComboBox::paint_list(Canvas& canvas, const RECT& area) {
  canvas.fill(area, kWindow);
  canvas.frame(area, kFieldBorder);
  const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  canvas.set_clip(inner);
  // Highlights hot_ rather than the chosen entry, so the mouse and the arrow keys move the same
  // mark.
  PaintRows(canvas, inner, model_, font(), row_height(), hot_, true, true);
}

LRESULT ComboList::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_NCCREATE:
      combo_ = static_cast<HWND>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      handled = false;
      return 0;
    case WM_MOUSEMOVE:
      if (inside(lParam))
        if (ComboBox* owner = combo()) owner->hover(row_at(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (!inside(lParam))
        if (ComboBox* owner = combo()) owner->close(false);
      return 0;
    case WM_LBUTTONUP:
      // A release outside is ignored. The click that opened the list ends over the field, and its
      // release must not close the list again.
      if (inside(lParam))
        if (ComboBox* owner = combo()) {
          // Run first so that the row under the release is taken even if no mouse move came before
          // it. close() then destroys this list's window, so nothing of the list is used
          // afterwards.
          owner->hover(row_at(lParam));
          owner->close(true);
        }
      return 0;
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    case WM_PAINT: {
      PaintTree(window());
      // The base then runs BeginPaint and EndPaint, which mark the window as painted; without them
      // WM_PAINT would keep coming.
      handled = false;
      return 0;
    }
    default: break;
  }
  (void)wParam;
  handled = false;
  return 0;
}
}  // namespace

WNDPROC ComboBoxProcedure() { return &ControlProcedure<ComboBox>; }
WNDPROC ComboListProcedure() { return &ControlProcedure<ComboList>; }

}  // namespace platform::dialogs
