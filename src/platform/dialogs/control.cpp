// The base of the layer's controls: the registry of control objects beside their windows, the
// handling every control shares (font, text, enabling, focus, hit-testing, painting requests)
// and the notifications to the parent.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/dialogs/dialog_internal.h"
#include "platform/gdi/brushes.h"
#include "platform/gdi/paint_objects.h"
#include "platform/windows/window_internal.h"

namespace platform::dialogs {
namespace {
// Owns the control objects by window handle. The mutex guards the map alone, not the controls in
// it.
struct Registry {
  std::mutex mutex;
  std::map<HWND, std::unique_ptr<Control>> controls;
};
// Counts the DispatchScope objects alive on this thread, which nest when handling one message
// sends another.
thread_local int dispatch_depth = 0;
// Detached controls wait here until the thread's outermost scope ends.
thread_local std::vector<std::unique_ptr<Control>> graveyard;
Registry& registry() {
  static Registry value;
  return value;
}
}  // namespace

// The pointer stays owned by the registry. The lock is released on return, so it doesn't keep the
// control alive.
Control* ControlOf(HWND window) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  const auto it = r.controls.find(window);
  return it == r.controls.end() ? nullptr : it->second.get();
}

void AttachControl(HWND window, std::unique_ptr<Control> control) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.controls[window] = std::move(control);
}

void DetachControl(HWND window) {
  std::unique_ptr<Control> gone;
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    const auto it = r.controls.find(window);
    if (it == r.controls.end()) return;
    gone = std::move(it->second);
    r.controls.erase(it);
  }
  // The control may be detached while one of its own methods is still running further up the
  // stack, so it is put aside instead of destroyed here.
  graveyard.push_back(std::move(gone));
}

DispatchScope::DispatchScope() { ++dispatch_depth; }
DispatchScope::~DispatchScope() {
  // With two nested scopes, the inner one takes the depth from 2 to 1 and frees nothing; the outer
  // one reaches 0 and frees everything put aside.
  if (--dispatch_depth == 0) graveyard.clear();
}

// The derived class sees each message first. It may act on one and still leave handled false, and
// the shared handling below then follows.
LRESULT Control::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  const LRESULT result = handle(message, wParam, lParam, handled);
  if (handled) return result;
  switch (message) {
    case WM_SETFONT:
      // Stored before font_changed() runs, because a combo box measures the new font there to
      // resize its field.
      font_ = reinterpret_cast<HFONT>(wParam);
      font_changed();
      if (LOWORD(lParam)) redraw();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
      const LRESULT done = DefWindowProcW(window_, message, wParam, lParam);
      redraw();
      return done;
    }
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SHOWWINDOW:
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
    case WM_MOVE: redraw(); return 0;
    // HTTRANSPARENT hands the mouse on to the window beneath.
    case WM_NCHITTEST: return transparent() ? HTTRANSPARENT : HTCLIENT;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Nothing is drawn between the two calls; they clear the update region so that WM_PAINT
      // isn't sent again.
      BeginPaint(window_, &paint);
      EndPaint(window_, &paint);
      return 0;
    }
    default: return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void Control::user_click() {
  const RECT area = client();
  // Both messages are sent, not posted, so the click's effects are complete on return. A client
  // area of 200 by 24 is clicked at 100, 12.
  const LPARAM centre = MAKELPARAM(static_cast<WORD>(area.right / 2), static_cast<WORD>(area.bottom / 2));
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  SendMessageW(window_, WM_LBUTTONUP, 0, centre);
}

bool Control::user_select(int) { return false; }
bool Control::user_scroll(WORD, int) { return false; }

std::u16string Control::text() const {
  const int length = GetWindowTextLengthW(window_);
  // One unit more than the length, for the terminator GetWindowTextW writes; the resize below cuts
  // the string to what was copied.
  std::u16string value(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = GetWindowTextW(window_, value.data(), length + 1);
  value.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return value;
}

void Control::store_text(const std::u16string& text) const {
  // Goes straight to the default procedure, past the WM_SETTEXT case above and its redraw, so
  // callers repaint for themselves.
  DefWindowProcW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

DWORD Control::style() const { return static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)); }
int Control::id() const { return static_cast<int>(GetWindowLongPtrW(window_, GWLP_ID)); }
bool Control::enabled() const { return platform::win::takes_input(window_); }
bool Control::focused() const { return GetFocus() == window_; }

RECT Control::client() const {
  RECT area{};
  GetClientRect(window_, &area);
  return area;
}

void Control::command(WORD code) const {
  if (const HWND parent = GetParent(window_))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id()), code), reinterpret_cast<LPARAM>(window_));
}

LRESULT Control::notify(NMHDR& header, UINT code) const {
  header.hwndFrom = window_;
  header.idFrom = static_cast<UINT_PTR>(id());
  header.code = code;
  const HWND parent = GetParent(window_);
  return parent ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

void Control::redraw() const { Invalidate(window_); }

// Sends the parent a colour message with the control's DC: the handler sets text and background
// colours on the DC and returns a brush for the fill.
ParentColours AskParentColours(HWND control, UINT message) {
  const HWND parent = GetParent(control);
  if (!parent) return {};
  const HDC dc = GetDC(control);
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  platform::gdi::DcColours colours;
  // Read before the DC is released, while it still holds what the parent set.
  const bool read = platform::gdi::ColoursOf(dc, colours);
  ReleaseDC(control, dc);
  COLORREF fill = 0;
  // Without a brush, readable DC colours and a brush colour, the answer is an empty ParentColours,
  // the same as for a control with no parent.
  if (!brush || !read || !platform::gdi::BrushColour(brush, fill)) return {};
  return ParentColours{true, ArgbOf(colours.text), colours.mode == OPAQUE, ArgbOf(colours.background), ArgbOf(fill)};
}

}  // namespace platform::dialogs
