// Buttons: push and default push buttons, split buttons, check boxes (two and three states; BS_PUSHLIKE draws
// one as a button that stays pressed while checked), radio buttons and group boxes. A click is a press and a release inside; Space does the same from the
// keyboard. Automatic check boxes and radio buttons change their own state before telling
// the parent BN_CLICKED.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {
constexpr int kBoxSize = 13;
constexpr int kSplitArrowWidth = 16;  // the arrow part of a split button, at its right

class Button final : public Control {
 public:
  using Control::Control;

  void paint(Canvas& canvas, const RECT& area) override;
  void user_click() override {
    if (enabled()) click();
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool transparent() const override { return kind() == BS_GROUPBOX; }

 private:
  DWORD kind() const { return style() & BS_TYPEMASK; }
  bool is_split() const { return kind() == BS_SPLITBUTTON || kind() == BS_DEFSPLITBUTTON; }
  bool is_push() const {
    return kind() == BS_PUSHBUTTON || kind() == BS_DEFPUSHBUTTON || is_split();
  }
  bool on_arrow(POINT p) const { return is_split() && p.x >= client().right - kSplitArrowWidth; }
  void drop_down();
  bool is_radio() const { return kind() == BS_RADIOBUTTON || kind() == BS_AUTORADIOBUTTON; }
  bool is_check() const { return kind() >= BS_CHECKBOX && kind() <= BS_AUTO3STATE && !is_radio(); }
  void set_pushed(bool pushed) {
    if (pushed_ != pushed) {
      pushed_ = pushed;
      redraw();
    }
  }
  void click();
  void uncheck_group_neighbours();
  void paint_push(Canvas& canvas, const RECT& area);
  void paint_box(Canvas& canvas, const RECT& area);
  void paint_group(Canvas& canvas, const RECT& area);

  UINT check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool tracking_ = false;
};

void Button::drop_down() {
  NMBCDROPDOWN info{};
  info.rcButton = client();
  notify(info.hdr, BCN_DROPDOWN);
}

void Button::click() {
  switch (kind()) {
    case BS_AUTOCHECKBOX: check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: check_ = (check_ + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
      check_ = BST_CHECKED;
      uncheck_group_neighbours();
      break;
    default: break;
  }
  redraw();
  command(BN_CLICKED);
}

// The other automatic radio buttons of this one's group (siblings between WS_GROUP marks).
void Button::uncheck_group_neighbours() {
  const HWND parent = GetParent(window());
  std::vector<HWND> siblings;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&siblings));
  std::size_t group_start = 0, self = 0;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (GetParent(siblings[i]) != parent) continue;
    if (GetWindowLongPtrW(siblings[i], GWL_STYLE) & WS_GROUP) group_start = i;
    if (siblings[i] == window()) {
      self = i;
      break;
    }
  }
  for (std::size_t i = group_start; i < siblings.size(); ++i) {
    const HWND other = siblings[i];
    if (GetParent(other) != parent) continue;
    if (i > self && (GetWindowLongPtrW(other, GWL_STYLE) & WS_GROUP)) break;
    if (other == window()) continue;
    if ((GetWindowLongPtrW(other, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && ControlOf(other))
      SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

LRESULT Button::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case BM_GETCHECK: return (is_check() || is_radio()) ? check_ : BST_UNCHECKED;
    case BM_SETCHECK:
      check_ = static_cast<UINT>(wParam) & 3;
      redraw();
      return 0;
    case BM_GETSTATE: return check_ | (pushed_ ? BST_PUSHED : 0) | (focused() ? BST_FOCUS : 0);
    case BM_SETSTATE: set_pushed(wParam != 0); return 0;
    case BM_SETSTYLE:
      SetWindowLongPtrW(window(), GWL_STYLE, (style() & ~0xFFFFu) | (wParam & 0xFFFF));
      if (LOWORD(lParam)) redraw();
      return 0;
    case BM_CLICK:
      if (enabled()) click();
      return 0;
    case WM_GETDLGCODE:
      if (kind() == BS_GROUPBOX) return DLGC_STATIC;
      if (is_radio()) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind() == BS_DEFPUSHBUTTON || kind() == BS_DEFSPLITBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind() == BS_PUSHBUTTON || kind() == BS_SPLITBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (kind() == BS_GROUPBOX) break;
      if (on_arrow(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        SetFocus(window());
        if (enabled()) drop_down();
        return 0;
      }
      SetFocus(window());
      SetCapture(window());
      tracking_ = true;
      set_pushed(true);
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_) {
        const RECT area = client();
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        set_pushed(p.x >= 0 && p.y >= 0 && p.x < area.right && p.y < area.bottom);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!tracking_) return 0;
      const bool inside = pushed_;
      tracking_ = false;
      ReleaseCapture();
      set_pushed(false);
      if (inside) click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      tracking_ = false;
      set_pushed(false);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && kind() != BS_GROUPBOX) set_pushed(true);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && pushed_) {
        set_pushed(false);
        click();
      }
      return 0;
    case WM_CHAR: return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void Button::paint(Canvas& canvas, const RECT& area) {
  if (kind() == BS_GROUPBOX)
    paint_group(canvas, area);
  else if (is_push() || kind() == BS_OWNERDRAW || (is_check() && (style() & BS_PUSHLIKE)))
    paint_push(canvas, area);
  else
    paint_box(canvas, area);
}

void Button::paint_push(Canvas& canvas, const RECT& area) {
  const bool is_default = kind() == BS_DEFPUSHBUTTON || kind() == BS_DEFSPLITBUTTON;
  const bool down = pushed_ || (is_check() && check_ != BST_UNCHECKED);
  canvas.fill(area, down ? kPressedFace : kButtonFace);
  const std::uint32_t border = !enabled() ? 0xFFBFBFBF : (down ? 0xFF005499 : (is_default ? kAccent : kButtonBorder));
  canvas.frame(area, border);
  if (is_default && enabled()) canvas.frame(RECT{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1}, border);
  const std::u16string label = StripPrefix(text(), nullptr);
  const int width = TextWidth(font(), label);
  const int lines_height = LineHeight(font());
  const int label_right = is_split() ? area.right - kSplitArrowWidth : area.right;
  const int x = area.left + ((label_right - area.left) - width) / 2;
  const int top = area.top + ((area.bottom - area.top) - lines_height) / 2;
  DrawLabel(canvas, font(), x, top, text(), enabled() ? kText : kGrayText, true);
  if (is_split()) {
    // The arrow part: a separating line and a small triangle pointing down.
    const std::uint32_t ink = enabled() ? kText : kGrayText;
    canvas.line(label_right, area.top + 4, label_right, area.bottom - 5, border);
    const int cx = label_right + kSplitArrowWidth / 2, cy = area.top + (area.bottom - area.top) / 2 - 1;
    for (int row = 0; row < 3; ++row) canvas.line(cx - 3 + row, cy + row, cx + 3 - row, cy + row, ink);
  }
  if (focused()) canvas.dotted_frame(RECT{area.left + 3, area.top + 3, area.right - 3, area.bottom - 3}, kText);
}

void Button::paint_box(Canvas& canvas, const RECT& area) {
  canvas.fill(area, BackgroundOf(window()));  // as its parent's background brush would
  const int middle = area.top + (area.bottom - area.top) / 2;
  const RECT box{area.left, middle - kBoxSize / 2, area.left + kBoxSize, middle - kBoxSize / 2 + kBoxSize};
  const std::uint32_t ink = enabled() ? 0xFF333333 : 0xFFBCBCBC;
  if (is_radio()) {
    // A ring of radius 6 around the box's centre, filled white, with a dot when checked.
    const double cx = box.left + 6.5, cy = box.top + 6.5;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= 6.0) canvas.blend(x, y, pushed_ ? kPressedFace : kWindow, 255);
        if (d > 5.2 && d <= 6.4) canvas.blend(x, y, ink, static_cast<unsigned>(255 * std::min(1.0, 6.4 - d)));
        if (check_ == BST_CHECKED && d <= 3.2) canvas.blend(x, y, ink, static_cast<unsigned>(255 * std::min(1.0, 3.2 - d)));
      }
  } else {
    canvas.fill(box, pushed_ ? kPressedFace : kWindow);
    canvas.frame(box, ink);
    if (check_ == BST_CHECKED) {
      // A tick: down from the left third, then up to the right corner, two pixels thick.
      for (int t = 0; t < 2; ++t) {
        canvas.line(box.left + 3, middle - 1 + t, box.left + 5, middle + 1 + t, ink);
        canvas.line(box.left + 5, middle + 1 + t, box.left + 9, middle - 3 + t, ink);
      }
    } else if (check_ == BST_INDETERMINATE) {
      canvas.fill(RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, ink);
    }
  }
  const int top = middle - LineHeight(font()) / 2;
  const int x = area.left + kBoxSize + 4;
  DrawLabel(canvas, font(), x, top, text(), enabled() ? kText : kGrayText, true);
  if (focused()) {
    const int width = TextWidth(font(), StripPrefix(text(), nullptr));
    canvas.dotted_frame(RECT{x - 1, top, x + width + 1, top + LineHeight(font())}, kText);
  }
}

void Button::paint_group(Canvas& canvas, const RECT& area) {
  const int half = LineHeight(font()) / 2;
  canvas.frame(RECT{area.left, area.top + half, area.right, area.bottom}, 0xFFDCDCDC);
  const std::u16string label = StripPrefix(text(), nullptr);
  if (label.empty()) return;
  const int width = TextWidth(font(), label);
  canvas.fill(RECT{area.left + 6, area.top, area.left + 10 + width, area.top + LineHeight(font())},
              BackgroundOf(window()));
  DrawLabel(canvas, font(), area.left + 8, area.top, text(), enabled() ? kText : kGrayText, true);
}
}  // namespace

WNDPROC ButtonProcedure() { return &ControlProcedure<Button>; }

}  // namespace platform::dialogs
