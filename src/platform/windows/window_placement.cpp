// Showing, placing and sizing windows; their rectangles and frame metrics; activation, focus and
// capture; painting. The frame is the same with or without a screen (caption 23, fixed frame 3,
// sizing frame 4, border 1, menu bar 20 pixels), so window and client rectangles always agree
// with AdjustWindowRectEx.
#include <algorithm>
#include <atomic>

#include "platform/windows/menu_data.h"
#include "platform/windows/menus.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
constexpr int kCaption = 23;
constexpr int kFixedFrame = 3;
constexpr int kSizeFrame = 4;
constexpr int kBorder = 1;
// Added on every side on top of whichever frame the style gives, so a sizing frame with a client
// edge takes 4 + 2 = 6 pixels.
constexpr int kClientEdge = 2;

// Activation, focus and capture belong to the main thread in practice; atomics keep a stray
// reader on another thread from tearing them.
std::atomic<HWND> active_window{nullptr};
std::atomic<HWND> focus_window{nullptr};
std::atomic<HWND> capture_window{nullptr};
// It covers the gap in activate() between the first message and the moment active_window names the
// new window; before and after that gap active_window itself stops a repeated activation.
std::atomic<HWND> activating{nullptr};  // the window whose activation messages are being sent

// WS_CHILD and message-only windows take no part in activation, in WM_ACTIVATEAPP or in DPI
// messages; this test is what keeps them out.
bool top_level(const Window& w) { return !(w.style & WS_CHILD) && !w.message_only; }

// Tells a window its client size and state through WM_SIZE. The size is worked out and recorded
// under the mutex, but the message goes out after the lock is released, because procedures are
// called with no lock held. A minimised window is told 0 by 0, while the recorded size stays the
// one its rectangle gives.
void send_size(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return;
  RECT client;
  WPARAM kind;
  {
    std::lock_guard lock(window_mutex());
    client = client_rect_of(*window);
    kind = window->minimized ? SIZE_MINIMIZED : window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    // Only the size part of reported changes; its origin belongs to WM_MOVE in SetWindowPos. With
    // an untouched {-1, -1, -1, -1} and a client area of 200 by 100 it becomes {-1, -1, 199, 99}.
    // Recording comes before the message, so a SetWindowPos made from inside the WM_SIZE handler
    // compares with the new size.
    window->reported.right = window->reported.left + (client.right - client.left);
    window->reported.bottom = window->reported.top + (client.bottom - client.top);
  }
  const int width = window->minimized ? 0 : client.right - client.left;
  const int height = window->minimized ? 0 : client.bottom - client.top;
  notify(handle, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

void send_activate_app(bool active) {
  // The loop runs over its own list of shared pointers, so a procedure may create or destroy
  // windows meanwhile without upsetting it. A window already being destroyed when its turn comes
  // is passed over.
  for (const auto& w : all_windows())
    if (top_level(*w) && !w->destroying) notify(w->handle, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}
}  // namespace

// Gives four widths, not a rectangle: how far the client area lies inside each side of the window.
// The frame styles exclude one another in the order sizing, dialog, border, so the widest one set
// wins. WS_OVERLAPPEDWINDOW gives 4 left, right and bottom and 4 + 23 = 27 on top, or 47 with a
// menu bar.
RECT frame_insets(DWORD style, DWORD ex_style, bool menu) {
  int edge = 0;
  if (style & WS_THICKFRAME)
    edge = kSizeFrame;
  else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME))
    edge = kFixedFrame;
  else if (style & WS_BORDER)
    edge = kBorder;
  if (ex_style & WS_EX_CLIENTEDGE) edge += kClientEdge;
  int top = edge;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain non-zero
  // test would give a caption to a window that has just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) top += kCaption;
  if (menu) top += kMenuBarHeight;
  return RECT{edge, top, edge, edge};
}

// Derives the client area in screen coordinates from the window rectangle; call it under
// window_mutex(). AdjustWindowRectEx adds the same insets that are taken off here, which keeps the
// two exact opposites.
RECT client_rect_of(const Window& window) {
  if (window.message_only) return window.rect;
  // A child gets no menu bar, so a menu handle stored in one must not push its client area down.
  const bool menu = window.menu && !(window.style & WS_CHILD);
  const RECT insets = frame_insets(window.style, window.ex_style, menu);
  RECT client{window.rect.left + insets.left, window.rect.top + insets.top, window.rect.right - insets.right,
              window.rect.bottom - insets.bottom};
  // A window smaller than its frame gets an empty client area, never a negative one: a sizing
  // frame on a window from 100 to 105 gives left 104 and right 101, and right is raised to 104.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

bool is_active(HWND window) { return window && active_window == window; }

// Moves activation to a window, or takes it away, and sends the messages in order. On the way in,
// the old window hears WA_INACTIVE first, then active_window changes, then the new window hears
// WM_ACTIVATE, and the focus follows last. The procedures run inside these calls and may call back
// into this function, so the state must be set at exactly these points.
void activate(HWND handle, bool active, WORD how) {
  if (active) {
    // A procedure that shows its window while told it is activated (WM_ACTIVATEAPP) does not
    // start the activation again.
    if (active_window == handle || activating == handle) return;
    activating = handle;
    const HWND previous = active_window.load();
    // With a living previous window the activation stays inside the program and that window alone
    // is told. Without one the program as a whole becomes active, which is when WM_ACTIVATEAPP
    // goes to the top-level windows.
    if (previous && IsWindow(previous))
      notify(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    else
      send_activate_app(true);
    // Set before activating is cleared, so that at each moment one of the two guards names the
    // window.
    active_window = handle;
    activating = nullptr;
    notify(handle, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(handle) ? 1 : 0), reinterpret_cast<LPARAM>(previous));
    // A window that put the focus on one of its children while activating keeps it there.
    if (!IsChild(handle, GetFocus())) SetFocus(handle);
    return;
  }
  // A late request for a window that has already lost activation must not clear the state of the
  // window that has it now.
  if (active_window != handle) return;
  // The window is still the active one while it hears this; only afterwards do the program's
  // windows learn that the program is inactive, and the focus is dropped.
  notify(handle, WM_ACTIVATE, WA_INACTIVE, 0);
  active_window = nullptr;
  send_activate_app(false);
  if (focus_window) SetFocus(nullptr);
}

// Walks from the window up through its parents and stops at the first disabled one. A handle on
// the way that no longer names a window counts as taking no input. Owners are not followed.
bool takes_input(HWND handle) {
  for (HWND at = handle; at;) {
    const auto w = find_window_quiet(at);
    if (!w) return false;
    std::lock_guard lock(window_mutex());
    if (!w->enabled) return false;
    at = w->parent;
  }
  return true;
}

// Descends one level per round: each round looks for the topmost fitting child of found and makes
// it the new found, until a round finds none.
HWND child_at(HWND root, POINT point) {
  HWND found = root;
  for (bool deeper = true; deeper;) {
    deeper = false;
    // The last child made lies on top, as it is drawn last.
    const auto windows = all_windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      const auto& w = *it;
      bool inside;
      {
        std::lock_guard lock(window_mutex());
        // The right and bottom edges lie outside, so two children that touch never both claim a
        // point. The answer is kept in a local so that the lock is gone before the procedure is
        // called below.
        inside = w->parent == found && w->visible && !w->destroying && point.x >= w->rect.left &&
                 point.x < w->rect.right && point.y >= w->rect.top && point.y < w->rect.bottom;
      }
      // A disabled child is skipped, not returned, so the point falls to a sibling under it or to
      // found. Since takes_input also looks at the ancestors, a disabled root gives root itself.
      if (!inside || !takes_input(w->handle)) continue;
      // Windows that let the mouse through (static texts, group boxes) answer HTTRANSPARENT.
      if (call_procedure(w->handle, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y))) ==
          HTTRANSPARENT)
        continue;
      found = w->handle;
      deeper = true;
      break;
    }
  }
  return found;
}

void add_observer(HWND handle, const MessageObserver& observer) {
  const auto w = find_window_quiet(handle);
  if (!w) return;
  std::lock_guard lock(window_mutex());
  // An observer is listed once per window. Adding it again keeps the first entry with its relay
  // function, so messages are not relayed twice.
  for (const auto& o : w->observers)
    if (o.observer == observer.observer) return;
  w->observers.push_back(observer);
}

void remove_observer(HWND handle, HWND observer) {
  const auto w = find_window_quiet(handle);
  if (!w) return;
  std::lock_guard lock(window_mutex());
  auto& list = w->observers;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const MessageObserver& o) { return o.observer == observer; }),
             list.end());
}

}  // namespace platform::win

using namespace platform::win;

// Answers from the window's own flag; a hidden parent does not change it.
BOOL IsWindowVisible(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return FALSE;
  std::lock_guard lock(window_mutex());
  return window->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return FALSE;
  std::lock_guard lock(window_mutex());
  return window->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return FALSE;
  std::lock_guard lock(window_mutex());
  return window->maximized ? TRUE : FALSE;
}

// Changes the flags and the SDL screen under the mutex, then sends the messages that follow from
// the change with the lock released: WM_SHOWWINDOW, WM_SIZE, then activation. The result is
// whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND handle, int command) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  bool was_visible, was_minimized, was_maximized, can_activate;
  {
    std::lock_guard lock(window_mutex());
    was_visible = window->visible;
    was_minimized = window->minimized;
    was_maximized = window->maximized;
    can_activate = top_level(*window) && !(window->ex_style & WS_EX_NOACTIVATE);
    const bool show = command != SW_HIDE;
    window->visible = show;
    // Commands outside these three groups, such as SW_SHOW, SW_SHOWNA and SW_HIDE, change
    // visibility alone and leave the minimised and maximised flags as they are.
    if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE) {
      window->minimized = true;
    } else if (command == SW_SHOWMAXIMIZED) {
      window->minimized = false;
      window->maximized = true;
    } else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWNOACTIVATE ||
               command == SW_SHOWDEFAULT) {
      window->minimized = false;
      window->maximized = false;
    }
    if (show && !was_visible) window->needs_paint = true;
    sync_screen(*window);
  }
  // Sent just when visibility really changes, so showing a visible window again stays silent.
  if (was_visible != (command != SW_HIDE)) call_procedure(handle, WM_SHOWWINDOW, command != SW_HIDE, 0);
  // The flags are read again here, after the WM_SHOWWINDOW procedure has run, and compared with
  // those saved at the start.
  if (was_minimized != (IsIconic(handle) != FALSE) || was_maximized != (IsZoomed(handle) != FALSE)) send_size(handle);
  const bool activating = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
                          command == SW_SHOWMAXIMIZED || command == SW_SHOWDEFAULT;
  // SW_SHOWMINIMIZED, SW_SHOWNA and SW_SHOWNOACTIVATE are in neither list and leave activation
  // alone.
  if (command == SW_HIDE || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE) {
    if (is_active(handle)) activate(handle, false, WA_INACTIVE);
  } else if (activating && can_activate) {
    activate(handle, true, WA_ACTIVE);
  }
  return was_visible ? TRUE : FALSE;
}

namespace platform::win {
void shift_descendants(HWND window, LONG dx, LONG dy) {
  if (dx == 0 && dy == 0) return;
  // Rectangles are kept in screen coordinates at every depth, so moving a parent means moving each
  // descendant by the same distance.
  for (const auto& w : all_windows()) {
    if (!IsChild(window, w->handle)) continue;
    std::lock_guard lock(window_mutex());
    w->rect = RECT{w->rect.left + dx, w->rect.top + dy, w->rect.right + dx, w->rect.bottom + dy};
    // What the child was last told moves along, otherwise its next SetWindowPos would see a move
    // that never happened relative to its parent. The -1 values mark a window that was told
    // nothing yet and stay as they are.
    if (w->reported.left != -1 || w->reported.right != -1)
      w->reported = RECT{w->reported.left + dx, w->reported.top + dy, w->reported.right + dx, w->reported.bottom + dy};
  }
}
}  // namespace platform::win

namespace {
// Moves a window right after a sibling in the sibling order (the tab order of a dialog). The
// special places (top, bottom, topmost) leave the order as it is. Under the window mutex.
void place_after_sibling(Window& window, HWND after) {
  // HWND_TOP is the null handle, so a null insert_after ends here too.
  if (after == HWND_TOP || after == HWND_BOTTOM || after == HWND_TOPMOST || after == HWND_NOTOPMOST ||
      after == window.handle)
    return;
  const auto anchor = find_window_quiet(after);
  if (!anchor || anchor->parent != window.parent) return;
  // Stands in for the next sibling when the anchor is the last one: the window then lands 524288
  // above the anchor, which leaves room for later insertions on both sides.
  std::uint64_t next = anchor->sibling_order + (std::uint64_t{1} << 20);
  for (const auto& w : all_windows())
    if (w.get() != &window && w->parent == window.parent && w->sibling_order > anchor->sibling_order) {
      // The list comes in sibling order, so the first match is the nearest follower.
      next = w->sibling_order;
      break;
    }
  // Takes the middle of the gap: between 100 and 108 the window gets 104. A gap of 1 has no number
  // in between, and the window then keeps its old place.
  if (next - anchor->sibling_order >= 2) window.sibling_order = anchor->sibling_order + (next - anchor->sibling_order) / 2;
}
}  // namespace

// Works out the new rectangle under the mutex, then, unlocked, moves the descendants and sends
// what changed: DPI, showing or hiding, WM_MOVE, WM_SIZE and activation. Everything the later
// steps need is copied into locals first, because a procedure called on the way may change the
// window again.
BOOL SetWindowPos(HWND handle, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  RECT old_client, new_client, old_rect, new_rect;
  bool visible, can_activate;
  {
    std::lock_guard lock(window_mutex());
    old_rect = window->rect;
    // Compared with what the window was last told, so that a style change takes effect in
    // messages at the next SetWindowPos, as with SWP_FRAMECHANGED on Windows.
    old_client = window->reported;
    RECT rect = window->rect;
    if (!(flags & SWP_NOMOVE)) {
      POINT origin{x, y};
      // A child's position is given in its parent's client area, while rect is in screen
      // coordinates. The nested call takes window_mutex() again, which works because that mutex is
      // recursive.
      if ((window->style & WS_CHILD) && window->parent) ClientToScreen(window->parent, &origin);
      rect = RECT{origin.x, origin.y, origin.x + (rect.right - rect.left), origin.y + (rect.bottom - rect.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      // Measured from the left and top just settled, so a move and a resize combine. Negative
      // sizes count as zero.
      rect.right = rect.left + std::max(width, 0);
      rect.bottom = rect.top + std::max(height, 0);
    }
    window->rect = rect;
    if (!(flags & SWP_NOZORDER)) {
      if (insert_after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
      if (insert_after == HWND_NOTOPMOST) window->ex_style &= ~WS_EX_TOPMOST;
      place_after_sibling(*window, insert_after);
    }
    new_client = client_rect_of(*window);
    new_rect = window->rect;
    visible = window->visible;
    can_activate = top_level(*window);
    // Comes after the rectangle and the topmost bit are final, so the screen is brought in line
    // once with both.
    sync_screen(*window);
  }
  // Done before any message goes out, so a procedure that asks for its children's positions finds
  // them already moved.
  shift_descendants(handle, new_rect.left - old_rect.left, new_rect.top - old_rect.top);
  // A top-level window that lands on a monitor of another DPI is told so, as per-monitor
  // aware windows are. With a display every monitor has the desktop's DPI.
  if (can_activate && !(flags & SWP_NOMOVE) && !screen_available()) {
    const UINT old_dpi = dpi_at(old_rect), new_dpi = dpi_at(new_rect);
    if (old_dpi != new_dpi)
      SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(static_cast<WORD>(new_dpi), static_cast<WORD>(new_dpi)),
                   reinterpret_cast<LPARAM>(&new_rect));
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(handle, SW_HIDE);
  if (old_client.left != new_client.left || old_client.top != new_client.top) {
    {
      std::lock_guard lock(window_mutex());
      // Takes the new origin but keeps the old size, so the size change stays open for send_size.
      // Told {0, 0, 100, 50} and moved to 10, 20, the window now has {10, 20, 110, 70} on record.
      window->reported = RECT{new_client.left, new_client.top, new_client.left + (old_client.right - old_client.left),
                              new_client.top + (old_client.bottom - old_client.top)};
    }
    notify(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(new_client.left), static_cast<WORD>(new_client.top)));
  }
  // Compares widths and heights, not edges, so a pure move sends no WM_SIZE.
  if (old_client.right - old_client.left != new_client.right - new_client.left ||
      old_client.bottom - old_client.top != new_client.bottom - new_client.top)
    send_size(handle);
  // visible dates from before SWP_SHOWWINDOW was carried out; a window shown by this very call was
  // already activated through SW_SHOW above.
  if (!(flags & SWP_NOACTIVATE) && visible && can_activate) activate(handle, true, WA_ACTIVE);
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // The null handle is ignored thanks to SWP_NOZORDER; moving a window this way neither reorders
  // nor activates it.
  const BOOL done = SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  if (done && repaint) InvalidateRect(window, nullptr, TRUE);
  return done;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
  const auto window = find_window(handle);
  if (!window || !rect) return FALSE;
  std::lock_guard lock(window_mutex());
  // The result is in client coordinates, so its origin is 0, 0 and right and bottom are the width
  // and height.
  const RECT client = client_rect_of(*window);
  *rect = window->minimized ? RECT{0, 0, 0, 0} : RECT{0, 0, client.right - client.left, client.bottom - client.top};
  return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
  const auto window = find_window(handle);
  if (!window || !rect) return FALSE;
  std::lock_guard lock(window_mutex());
  // A minimised window sits at -32000, -32000 as on Windows.
  *rect = window->minimized ? RECT{-32000, -32000, -32000 + 160, -32000 + 28} : window->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
  const auto window = find_window(handle);
  if (!window || !point) return FALSE;
  std::lock_guard lock(window_mutex());
  // Uses the stored rectangle even while the window is minimised, not the -32000 position
  // GetWindowRect reports, and ScreenToClient does the same, so the two undo each other.
  const RECT client = client_rect_of(*window);
  point->x += client.left;
  point->y += client.top;
  return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
  const auto window = find_window(handle);
  if (!window || !point) return FALSE;
  std::lock_guard lock(window_mutex());
  const RECT client = client_rect_of(*window);
  point->x -= client.left;
  point->y -= client.top;
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  // Grows a wanted client rectangle to the window rectangle around it: {0, 0, 640, 480} with
  // WS_OVERLAPPEDWINDOW and a menu becomes {-4, -47, 644, 484}.
  const RECT insets = frame_insets(style, ex_style, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL AdjustWindowRectExForDpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi) {
  if (!rect) return FALSE;
  RECT insets = frame_insets(style, ex_style, menu != FALSE);
  // Scales from 96 DPI and rounds to the nearest pixel; the 48 is half of 96. At 144 DPI a top
  // inset of 27 is 40.5 and becomes 41. The whole inset is scaled at once, so caption, menu and
  // frame are not rounded one by one.
  const auto scale = [dpi](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * dpi + 48) / 96); };
  rect->left -= scale(insets.left);
  rect->top -= scale(insets.top);
  rect->right += scale(insets.right);
  rect->bottom += scale(insets.bottom);
  return TRUE;
}

// Paints at once by calling the procedure directly instead of waiting for the message loop. The
// mark is not cleared here: BeginPaint or ValidateRect does that, so a procedure that calls
// neither is asked to paint again.
BOOL UpdateWindow(HWND handle) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  bool paint;
  {
    std::lock_guard lock(window_mutex());
    paint = window->needs_paint && window->visible;
  }
  if (paint) call_procedure(handle, WM_PAINT, 0, 0);
  return TRUE;
}

// ---- Activation, focus, capture ----------------------------------------------------------------

HWND GetActiveWindow() {
  // The stored handle may outlive its window, so it is checked at each reading and a dead one
  // reads as null.
  const HWND window = active_window.load();
  return IsWindow(window) ? window : nullptr;
}
HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetActiveWindow(HWND handle) {
  // Read before activate() replaces it.
  const HWND previous = GetActiveWindow();
  if (!find_window(handle)) return nullptr;
  activate(handle, true, WA_ACTIVE);
  return previous;
}

BOOL SetForegroundWindow(HWND handle) {
  if (!find_window(handle)) return FALSE;
  activate(handle, true, WA_ACTIVE);
  return TRUE;
}

HWND GetFocus() {
  const HWND window = focus_window.load();
  return IsWindow(window) ? window : nullptr;
}

// Null takes the focus away from every window. A null result can mean a bad handle or simply that
// nothing had the focus before.
HWND SetFocus(HWND handle) {
  const HWND previous = GetFocus();
  if (handle && !IsWindow(handle)) return nullptr;
  if (previous == handle) return previous;
  // Changed before the messages, so a handler that calls GetFocus sees the new owner, and one that
  // sets the same focus again returns early without more messages.
  focus_window = handle;
  if (previous) notify(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  if (handle) notify(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetCapture() {
  const HWND window = capture_window.load();
  return IsWindow(window) ? window : nullptr;
}

HWND SetCapture(HWND handle) {
  const HWND previous = GetCapture();
  // A handle that names no window ends the capture instead of failing.
  const HWND now = IsWindow(handle) ? handle : nullptr;
  capture_window = now;
  capture_screen_mouse(now != nullptr);
  if (previous && previous != now) notify(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(now));
  return previous;
}

BOOL ReleaseCapture() {
  const HWND previous = GetCapture();
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // finds no previous window and the messages do not repeat without end.
  capture_window = nullptr;
  capture_screen_mouse(false);
  if (previous) notify(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// ---- Painting --------------------------------------------------------------------------------

BOOL InvalidateRect(HWND handle, const RECT*, BOOL) {
  // The rectangle is not used: painting is tracked as one flag for the whole window. The queue is
  // held here so that it can be woken after the lock is released.
  std::shared_ptr<ThreadQueue> queue;
  {
    std::lock_guard lock(window_mutex());
    if (!handle) {
      for (const auto& w : all_windows()) w->needs_paint = true;
      return TRUE;
    }
    const auto window = find_window(handle);
    if (!window) return FALSE;
    window->needs_paint = true;
    queue = window->queue;
  }
  // Wakes a thread waiting on its queue, as the paint flag alone puts no message there.
  if (queue) queue->wake.notify_all();
  return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT*) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  std::lock_guard lock(window_mutex());
  window->needs_paint = false;
  return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  const auto window = find_window(handle);
  if (!window || !paint) return nullptr;
  std::lock_guard lock(window_mutex());
  // Cleared before the program draws, so an InvalidateRect made during painting asks for another
  // round and is not lost.
  window->needs_paint = false;
  *paint = PAINTSTRUCT{};
  const RECT client = client_rect_of(*window);
  // The whole client area is reported as needing paint, since no smaller region is tracked.
  paint->rcPaint = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  // There is no GDI device behind a window; the context only names the window.
  paint->hdc = reinterpret_cast<HDC>(handle);
  return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT*) { return IsWindow(handle); }

BOOL RedrawWindow(HWND handle, const RECT* rect, void*, UINT flags) {
  if (handle && !IsWindow(handle)) return FALSE;
  // Must come before the update below: UpdateWindow paints only a window already marked. With a
  // null handle all windows are marked, but none is painted at once.
  if (flags & RDW_INVALIDATE) InvalidateRect(handle, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
  if ((flags & RDW_UPDATENOW) && handle) UpdateWindow(handle);
  return TRUE;
}
