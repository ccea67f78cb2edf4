// List boxes with one selection: entries with item data, sorted when asked, chosen by mouse
// and arrow keys, scrolled by the wheel. With LBS_NOTIFY the parent hears LBN_SELCHANGE and
// LBN_DBLCLK.
#include <algorithm>

#include "platform/dialogs/list_model.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {
// Messages reach handle, which offers them to strings first; that answers the LB_ messages from
// model_, and the rest go on to mouse, keyboard, wheel and focus handling. A choice by the user
// passes through choose, which selects, scrolls the row into view and tells the parent, while
// LB_SETCURSEL changes the model directly and sends no notification. Painting, hit testing and
// LB_GETITEMRECT all place the first row one pixel down, inside the frame, and must stay in step.
class ListBox final : public Control {
 public:
  // The sort style is read once, at construction; the model keeps to it afterwards.
  explicit ListBox(HWND window) : Control(window) { model_.sorted = (style() & LBS_SORT) != 0; }
  void paint(Canvas& canvas, const RECT& area) override;
  bool user_select(int index) override {
    if (!model_.valid(index)) return false;
    SetFocus(window());
    choose(index);
    return true;
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  // At least 1, because the height is used as a divisor.
  int row_height() const { return std::max(1, LineHeight(font())); }
  // Whole rows between the frame's two lines: a client height of 100 with rows of 16 gives 98 / 16
  // = 6.
  int rows() const { return std::max(1, (client().bottom - 2) / row_height()); }
  void choose(int index) {
    // Choosing the selected row again does nothing, so the parent hears about real changes only.
    // The check also lets the arrow keys pass -1 or 0 for an empty list.
    if (index == model_.selected || !model_.valid(index)) return;
    model_.selected = index;
    model_.reveal(rows());
    redraw();
    if (style() & LBS_NOTIFY) command(LBN_SELCHANGE);
  }
  LRESULT strings(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

  ListModel model_;
};

LRESULT ListBox::strings(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  // Narrowed through a signed type so that a wParam of -1 arrives as -1, which several messages
  // use for "none" or "at the end".
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  // Meaningful just for the messages that carry a string; others use lParam as item data, a buffer
  // or a rectangle.
  const auto* text = reinterpret_cast<LPCWSTR>(lParam);
  switch (message) {
    case LB_ADDSTRING: redraw(); return model_.add(text ? text : u"");
    case LB_INSERTSTRING: redraw(); return model_.insert(index, text ? text : u"");
    case LB_DELETESTRING: redraw(); return model_.remove(index);
    case LB_RESETCONTENT: model_.clear(); redraw(); return 0;
    case LB_GETCOUNT: return model_.count();
    case LB_GETCURSEL: return model_.selected;
    case LB_SETCURSEL:
      // -1 is accepted and clears the selection, yet the answer is then LB_ERR, as Windows does
      // it.
      if (index != -1 && !model_.valid(index)) return LB_ERR;
      model_.selected = index;
      model_.reveal(rows());
      redraw();
      return index == -1 ? LB_ERR : index;
    case LB_GETTEXT: return model_.copy_text(index, reinterpret_cast<LPWSTR>(lParam));
    case LB_GETTEXTLEN: return model_.copy_text(index, nullptr);
    case LB_GETITEMDATA: return model_.valid(index) ? model_.entries[static_cast<std::size_t>(index)].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!model_.valid(index)) return LB_ERR;
      model_.entries[static_cast<std::size_t>(index)].data = lParam;
      return TRUE;
    case LB_FINDSTRING: return model_.find(index, text ? text : u"", false);
    case LB_FINDSTRINGEXACT: return model_.find(index, text ? text : u"", true);
    case LB_SELECTSTRING: {
      const int found = model_.find(index, text ? text : u"", false);
      // Sent as a message rather than set here, so selecting, scrolling and redrawing follow the
      // LB_SETCURSEL path.
      if (found >= 0) SendMessageW(window(), LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case LB_GETTOPINDEX: return model_.top;
    case LB_SETTOPINDEX:
      if (!model_.valid(index)) return LB_ERR;
      model_.top = index;
      redraw();
      return 0;
    case LB_GETITEMHEIGHT: return row_height();
    case LB_GETITEMRECT: {
      if (!model_.valid(index) || !lParam) return LB_ERR;
      // Rows scrolled off the top get negative positions: index 1 with top 3 and rows of 16 starts
      // at -31.
      const int y = 1 + (index - model_.top) * row_height();
      *reinterpret_cast<RECT*>(lParam) = RECT{1, y, client().right - 1, y + row_height()};
      return 0;
    }
    default: break;
  }
  handled = false;
  return 0;
}

LRESULT ListBox::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  const LRESULT answer = strings(message, wParam, lParam, handled);
  if (handled) return answer;
  handled = true;
  switch (message) {
    // Asking for the arrow keys keeps the dialog from using them to move the focus between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(window());
      // The inverse of the row's position: y 40 with top 3 and rows of 16 gives 3 + 39 / 16 = 5. A
      // click below the last entry fails the check that follows.
      const int index = model_.top + (GET_Y_LPARAM(lParam) - 1) / row_height();
      if (model_.valid(index)) {
        // The selection moves before the double click is reported, so the parent can ask for the
        // current entry.
        choose(index);
        if (message == WM_LBUTTONDBLCLK && (style() & LBS_NOTIFY)) command(LBN_DBLCLK);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const int last = model_.count() - 1;
      const int at = model_.selected;
      switch (wParam) {
        // With nothing selected (-1), both arrows lead to the first entry.
        case VK_UP: choose(std::max(at - 1, 0)); break;
        case VK_DOWN: choose(std::min(at + 1, last)); break;
        case VK_HOME: choose(0); break;
        case VK_END: choose(last); break;
        case VK_PRIOR: choose(std::max(at - rows(), 0)); break;
        case VK_NEXT: choose(std::min(at + rows(), last)); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch of 120 moves three rows, up for a positive delta. The top stops where the last
      // page is full: 50 entries with 10 rows end at 40, and a list shorter than the box stays at
      // 0.
      model_.top = std::clamp(model_.top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3, 0,
                              std::max(0, model_.count() - rows()));
      redraw();
      return 0;
    case WM_SETFOCUS:
      redraw();
      if (style() & LBS_NOTIFY) command(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      redraw();
      if (style() & LBS_NOTIFY) command(LBN_KILLFOCUS);
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void ListBox::paint(Canvas& canvas, const RECT& area) {
  canvas.fill(area, kWindow);
  canvas.frame(area, focused() ? kAccent : kFieldBorder);
  const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  // Keeps a partly visible last row from painting over the frame.
  canvas.set_clip(inner);
  PaintRows(canvas, inner, model_, font(), row_height(), model_.selected, focused(), enabled());
}
}  // namespace

WNDPROC ListBoxProcedure() { return &ControlProcedure<ListBox>; }

}  // namespace platform::dialogs
