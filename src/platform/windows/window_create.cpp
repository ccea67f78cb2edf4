// Creating and destroying windows, their data (GetWindowLongPtrW), titles, lookup, and the
// default window procedure.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/menu_data.h"
#include "platform/windows/menus.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
// Creates, finds, changes and destroys windows and supplies the default handling of their
// messages. CreateWindowExW fills a record from add_window, then lets the window procedure accept
// or refuse it through the creation messages before showing it. DestroyWindow works from the top
// window down through owned windows and children, and takes each out of the table last. Titles
// travel as messages, so a procedure can step in before default_text stores or reads them.
// Rectangles are kept in screen coordinates, for children as well. Records are read and changed
// under window_mutex(), which most paths here release before calling a procedure.
RECT initial_rect(int x, int y, int width, int height, HWND parent, bool child) {
  // A default x makes the given y meaningless, so both become 0.
  if (x == CW_USEDEFAULT) x = y = 0;
  // In the same way a default width replaces the height as well, giving 640 by 480.
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  // A negative size becomes 0, which keeps right and bottom from falling before left and top.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // A child's position is relative to its parent's client area: at 10,20 in a parent whose client
  // area starts at 100,50, it is stored at 110,70.
  if (child && parent) {
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    x += origin.x;
    y += origin.y;
  }
  return RECT{x, y, x + width, y + height};
}

// Kills the window's timers and drops what is still queued for it.
void purge_queue(const Window& window) {
  const auto queue = window.queue;
  if (!queue) return;
  std::lock_guard lock(queue->mutex);
  auto drop = [&](std::deque<MSG>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const MSG& m) { return m.hwnd == window.handle; }),
               list.end());
  };
  drop(queue->posted);
  drop(queue->input);
  auto& timers = queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.window == window.handle; }),
               timers.end());
}

// Lists the direct children, or the windows owned by this one. It returns handles, not records, so
// that each can be looked up afresh after earlier ones in the list were destroyed.
std::vector<HWND> related(HWND window, bool children) {
  std::vector<HWND> list;
  for (const auto& w : all_windows())
    if ((children ? w->parent : w->owner) == window) list.push_back(w->handle);
  return list;
}

// Each window hears WM_DESTROY before its children go and WM_NCDESTROY after they are gone. Its
// table entry has to last through both, as the procedure may still use the handle, so
// remove_window comes at the end.
void destroy_tree(HWND handle) {
  // Popups owned by a child (a tool tip of a control) go with it.
  for (HWND owned : related(handle, false)) DestroyWindow(owned);
  call_procedure(handle, WM_DESTROY, 0, 0);
  for (HWND child : related(handle, true)) destroy_tree(child);
  call_procedure(handle, WM_NCDESTROY, 0, 0);
  // Looked up only now, because the procedures called above may already have removed the window.
  const auto window = find_window_quiet(handle);
  if (!window) return;
  HMENU menu = nullptr, system_menu = nullptr;
  HRGN region = nullptr;
  {
    std::lock_guard lock(window_mutex());
    // A child has no menu to destroy: CreateWindowExW stored that argument as its id.
    if (!(window->style & WS_CHILD)) menu = window->menu;
    window->menu = nullptr;
    // The handles are moved out of the record under the lock and destroyed after it is released,
    // so the record no longer names them by then.
    std::swap(system_menu, window->system_menu);
    std::swap(region, window->region);
    destroy_screen(*window);
    withdraw_window_name(*window);
  }
  // Done after WM_NCDESTROY, so that messages and timers the procedure added during its last calls
  // are dropped too.
  purge_queue(*window);
  if (menu) DestroyMenu(menu);
  if (system_menu) DestroyMenu(system_menu);
  release_window_region(region);
  if (GetCapture() == handle) ReleaseCapture();
  if (GetFocus() == handle) SetFocus(nullptr);
  remove_window(handle);
}

// Returns false when the procedure refuses the window, by 0 from WM_NCCREATE or -1 from WM_CREATE;
// the handle is then no longer valid. A refusal in WM_CREATE goes through DestroyWindow, so the
// procedure still gets WM_DESTROY and can free what it had set up.
bool send_creation(HWND handle, CREATESTRUCTW& create) {
  if (!call_procedure(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    remove_window(handle);
    return false;
  }
  if (call_procedure(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return false;
  }
  RECT client{};
  GetClientRect(handle, &client);
  POINT origin{0, 0};
  ClientToScreen(handle, &origin);
  // The window is looked up again because WM_CREATE may have destroyed it.
  if (const auto window = find_window_quiet(handle)) {
    std::lock_guard lock(window_mutex());
    // Holds the client area in screen coordinates, the same geometry the next two messages
    // announce. With the origin at 110,70 and a client area of 200 by 30 it is 110,70,310,100.
    window->reported = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  }
  call_procedure(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  // A negative position survives the cast to WORD: -5 travels as 0xFFFB, and GET_X_LPARAM reads it
  // back as -5.
  call_procedure(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  return true;
}
}  // namespace
}  // namespace platform::win

using namespace platform::win;

// Everything that can be checked is checked before add_window, so those failures leave nothing in
// the table. After that the record is filled under the lock and the procedure is called without
// it.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Comes before the lookup, so that a class registered here can be found by the name given.
  register_layer_classes();
  const auto window_class = find_class(class_name);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // HWND_MESSAGE is a marker and not a window. It is replaced by null below, before IsWindow would
  // turn it down.
  const bool message_only = parent == HWND_MESSAGE;
  const bool child = (style & WS_CHILD) != 0 && !message_only;
  if (message_only) parent = nullptr;
  if (parent && !IsWindow(parent)) return nullptr;
  if (child && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto window = add_window(window_class);
  HWND handle = window->handle;
  {
    std::lock_guard lock(window_mutex());
    window->procedure = window_class->procedure;
    // Visibility and the enabled state live in fields of their own, and GetWindowLongPtrW merges
    // them back into the style. Left in here, these bits would go stale at the first ShowWindow or
    // EnableWindow.
    window->style = style & ~(WS_VISIBLE | WS_DISABLED);
    window->enabled = !(style & WS_DISABLED);
    window->ex_style = ex_style;
    window->message_only = message_only;
    // The one parent argument means two things: the parent of a child, or the owner of any other
    // window. Only one of the two fields is set.
    window->parent = child ? parent : nullptr;
    window->owner = child ? nullptr : parent;
    // For a child the menu argument carries its numeric id.
    if (child)
      window->id = reinterpret_cast<LONG_PTR>(menu);
    else
      window->menu = menu;
    window->instance = instance;
    // The extra bytes start at zero, so a procedure can tell a slot it has not filled yet.
    window->extra.assign(static_cast<std::size_t>(window_class->window_extra), 0);
    window->title = copy_text(title);
    window->rect = initial_rect(x, y, width, height, parent, child);
    // Ties the window to the creating thread, the only one from which DestroyWindow accepts it.
    window->queue = current_queue();
    window->thread_id = window->queue->thread_id;
    if (!child && !message_only) {
      // Hidden windows (the music window, for one) never need a screen.
      window->wants_screen = screen_available();
      window->event_id = next_headless_event_id();
    }
    publish_window_name(*window);
  }
  // Carries the caller's own values: a CW_USEDEFAULT is passed on unresolved, and WS_VISIBLE is
  // still in the style. A message-only window shows a null parent.
  CREATESTRUCTW create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), title,
                       class_name, ex_style};
  if (!send_creation(handle, create)) return nullptr;
  // Shown only after the creation messages, when the procedure has had its chance to set up or
  // refuse.
  if (style & WS_VISIBLE) ShowWindow(handle, (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  return handle;
}

// Returns FALSE for an unknown handle or a window of another thread. Owned windows go first, then
// the window gives up activation and is marked hidden, and destroy_tree does the rest.
BOOL DestroyWindow(HWND handle) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  {
    std::lock_guard lock(window_mutex());
    if (window->queue != current_queue()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A procedure may call DestroyWindow again from its WM_DESTROY. The mark makes that call
    // succeed at once instead of destroying the window a second time.
    if (window->destroying) return TRUE;
    window->destroying = true;
  }
  for (HWND owned : related(handle, false)) DestroyWindow(owned);
  if (is_active(handle)) activate(handle, false, WA_INACTIVE);
  {
    std::lock_guard lock(window_mutex());
    window->visible = false;
  }
  destroy_tree(handle);
  return TRUE;
}

BOOL IsWindow(HWND window) { return find_window_quiet(window) ? TRUE : FALSE; }

// Negative indexes name fields of the record; from 0 up the index is a byte offset into the extra
// data. As 0 can also be a stored value, only the last error tells a failure apart.
LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
  const auto window = find_window(handle);
  if (!window) return 0;
  std::lock_guard lock(window_mutex());
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    case GWLP_ID: return window->id;
    // Put together from the stored style and the separate state fields, so the answer is current
    // even though those bits are not kept in style.
    case GWL_STYLE:
      return static_cast<LONG>(window->style | (window->visible ? WS_VISIBLE : 0) | (window->minimized ? WS_MINIMIZE : 0) |
                               (window->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE: return static_cast<LONG>(window->ex_style);
    case GWLP_USERDATA: return window->user_data;
    default: break;
  }
  // With 16 extra bytes and 8-byte values, index 8 is the last that fits; 9 would end at 17.
  // Negative values are refused first, since -1 as size_t plus 8 wraps round to 7 and would pass
  // the size test.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR value;
  // Copied byte by byte because the offset need not be aligned for a LONG_PTR.
  std::memcpy(&value, window->extra.data() + index, sizeof value);
  return value;
}

// The old value is read through GetWindowLongPtrW while the lock is already held, so no other
// thread can change it between the read and the write. This relies on the mutex being recursive.
LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
  const auto window = find_window(handle);
  if (!window) return 0;
  std::lock_guard lock(window_mutex());
  const LONG_PTR previous = GetWindowLongPtrW(handle, index);
  switch (index) {
    // The caller usually keeps the previous procedure and passes messages on to it with
    // CallWindowProcW.
    case GWLP_WNDPROC: window->procedure = reinterpret_cast<WNDPROC>(value); return previous;
    case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    case GWLP_HWNDPARENT: window->owner = reinterpret_cast<HWND>(value); return previous;
    case GWLP_ID: window->id = value; return previous;
    case GWL_STYLE:
      // The enabled state follows EnableWindow only, as the documentation asks of callers.
      window->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_DISABLED);
      sync_screen(*window);
      return previous;
    case GWL_EXSTYLE:
      window->ex_style = static_cast<DWORD>(value);
      sync_screen(*window);
      return previous;
    case GWLP_USERDATA: window->user_data = value; return previous;
    default: break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::memcpy(window->extra.data() + index, &value, sizeof value);
  return previous;
}

LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

// Goes through the window's procedure, which may handle or change the text; the title is stored
// when WM_SETTEXT reaches default_text.
BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
  if (!find_window(handle)) return FALSE;
  return static_cast<BOOL>(SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextW(HWND handle, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0 || !find_window(handle)) return 0;
  return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND handle) {
  if (!find_window(handle)) return 0;
  return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

int GetClassNameW(HWND handle, LPWSTR buffer, int capacity) {
  const auto window = find_window(handle);
  if (!window || !buffer || capacity <= 0) return 0;
  std::lock_guard lock(window_mutex());
  const std::u16string& name = window->window_class->name;
  // The capacity includes the terminator: "Static" with a capacity of 4 gives "Sta" and returns 3.
  const int count = std::min(static_cast<int>(name.size()), capacity - 1);
  std::copy_n(name.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

// Searches one level only, in sibling order, starting behind after. A null parent means windows
// without a parent, owned ones included, and message-only windows are found only through
// HWND_MESSAGE. If after is not in the list, nothing is found.
HWND FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title) {
  const bool message_windows = parent == HWND_MESSAGE;
  if (message_windows) parent = nullptr;
  bool started = after == nullptr;
  std::lock_guard lock(window_mutex());
  for (const auto& window : all_windows()) {
    if (!started) {
      started = window->handle == after;
      continue;
    }
    // A window being destroyed stays in the table until its last message, so it has to be passed
    // over here.
    if (window->parent != parent || window->message_only != message_windows || window->destroying) continue;
    if (class_name && !class_name_matches(*window->window_class, class_name)) continue;
    if (title && !text_matches(window->title, title)) continue;
    return window->handle;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR title) {
  if (HWND own = FindWindowExW(nullptr, nullptr, class_name, title)) return own;
  // Windows of other processes are known by class and title together, so the wider search needs
  // both, and a class given as text.
  if (!class_name || !title || IS_INTRESOURCE(class_name)) return nullptr;
  // Not a window of this process: a handle no call here accepts, but not null.
  static const auto foreign = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0xFFFF0001u));
  // Handles from add_window are multiples of 0x10, so 0xFFFF0001 can't be equal to one of them.
  return window_name_held_elsewhere(class_name, title) ? foreign : nullptr;
}

// Gives the owner when there is no parent, so a non-null result doesn't prove the window is a
// child.
HWND GetParent(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return nullptr;
  std::lock_guard lock(window_mutex());
  return window->parent ? window->parent : window->owner;
}

// Null fits the rest of these calls: FindWindowExW takes a null parent as the top level.
HWND GetDesktopWindow() { return nullptr; }

// Climbs the parent links and ignores owners. A window is not its own child. With a null parent
// the climb ends in a match at the top, so a live window counts as a child of null.
BOOL IsChild(HWND parent, HWND window) {
  for (HWND at = window; at;) {
    const auto w = find_window_quiet(at);
    if (!w) return FALSE;
    std::lock_guard lock(window_mutex());
    at = w->parent;
    if (at == parent) return TRUE;
  }
  return FALSE;
}

HWND SetParent(HWND child, HWND parent) {
  const auto window = find_window(child);
  // A window may not go under itself or one of its own descendants: the parent links would form a
  // ring, and the climb in IsChild could go round it without end.
  if (!window || (parent && !IsWindow(parent)) || child == parent || IsChild(child, parent)) return nullptr;
  POINT offset{0, 0};
  HWND previous;
  {
    std::lock_guard lock(window_mutex());
    previous = window->parent;
    POINT old_origin{0, 0}, new_origin{0, 0};
    if (previous) ClientToScreen(previous, &old_origin);
    if (parent) ClientToScreen(parent, &new_origin);
    // If the old parent's client area starts at 100,50 and the new one's at 300,80, the offset is
    // 200,30. A child stored at 110,70 moves to 310,100 and is still 10,20 inside its parent.
    offset = POINT{new_origin.x - old_origin.x, new_origin.y - old_origin.y};
    window->parent = parent;
    if (parent) window->style |= WS_CHILD;
  }
  // It keeps its offset to its new parent, and its children theirs to it.
  {
    std::lock_guard lock(window_mutex());
    window->rect = RECT{window->rect.left + offset.x, window->rect.top + offset.y, window->rect.right + offset.x,
                        window->rect.bottom + offset.y};
  }
  // Descendants have screen coordinates of their own, so moving this rectangle alone would leave
  // them behind.
  shift_descendants(child, offset.x, offset.y);
  return previous;
}

HWND GetAncestor(HWND handle, UINT flags) {
  if (!IsWindow(handle)) return nullptr;
  if (flags == GA_PARENT) {
    const auto w = find_window_quiet(handle);
    std::lock_guard lock(window_mutex());
    return w->parent;
  }
  HWND root = GetAncestorTop(handle);
  // A root has no parent, so GetParent yields its owner. Each turn steps to that owner and climbs
  // to its top, until a root without an owner is reached.
  if (flags == GA_ROOTOWNER)
    for (HWND owner = GetParent(root); owner; owner = GetParent(root)) root = GetAncestorTop(owner);
  return root;
}

// Visits descendants at every depth, not just direct children. The list is a snapshot, so the
// callback may destroy windows; those are skipped when their turn comes. A callback that returns
// FALSE ends the walk, and FALSE is returned.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC procedure, LPARAM lParam) {
  if (!procedure) return FALSE;
  for (const auto& w : all_windows()) {
    if (w->destroying || !IsChild(parent, w->handle)) continue;
    if (!procedure(w->handle, lParam)) return FALSE;
  }
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* process_id) {
  const auto window = find_window(handle);
  if (!window) return 0;
  if (process_id) *process_id = static_cast<DWORD>(getpid());
  std::lock_guard lock(window_mutex());
  return window->thread_id;
}

BOOL IsWindowEnabled(HWND handle) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  std::lock_guard lock(window_mutex());
  return window->enabled ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call succeeded.
BOOL EnableWindow(HWND handle, BOOL enable) {
  const auto window = find_window(handle);
  if (!window) return FALSE;
  bool was_disabled;
  {
    std::lock_guard lock(window_mutex());
    was_disabled = !window->enabled;
    window->enabled = enable != FALSE;
  }
  // The two are equal exactly when the state changes: disabled and now enabled, or enabled and now
  // disabled. Repeating the current state sends no WM_ENABLE.
  if (was_disabled == (enable != FALSE)) call_procedure(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled ? TRUE : FALSE;
}

// ---- The default procedure -------------------------------------------------------------------

namespace {
// A key of 0 opens the bar without choosing an item. The request goes to the root window as
// WM_SYSCOMMAND, so its procedure can take it over.
void enter_menu_bar(HWND window, char16_t key) {
  const HWND root = GetAncestor(window, GA_ROOT);
  if (root && menus_drawn() && GetMenu(root)) SendMessageW(root, WM_SYSCOMMAND, SC_KEYMENU, key);
}

// Stores or reads the title for the three text messages. Lengths are in UTF-16 units and leave out
// the terminator.
LRESULT default_text(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto window = find_window_quiet(handle);
  if (!window) return 0;
  std::lock_guard lock(window_mutex());
  if (message == WM_SETTEXT) {
    window->title = copy_text(reinterpret_cast<LPCWSTR>(lParam));
    // The title must already be stored here, as both calls get nothing but the window record.
    sync_screen(*window);
    publish_window_name(*window);
    return TRUE;
  }
  if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(window->title.size());
  auto* buffer = reinterpret_cast<LPWSTR>(lParam);
  const int capacity = static_cast<int>(wParam);
  if (!buffer || capacity <= 0) return 0;
  // A title of 5 units with a capacity of 4 copies 3, adds the null and returns 3.
  const int count = std::min(static_cast<int>(window->title.size()), capacity - 1);
  std::copy_n(window->title.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

LRESULT default_system_command(HWND window, WPARAM command, LPARAM lParam) {
  // The low four bits can carry a hit-test code and are masked off: SC_MOUSEMENU | HTMENU is
  // 0xF095 and has to match 0xF090.
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      // Sends WM_CLOSE rather than destroying the window, so the procedure can ask the user or
      // refuse.
      if (system_close_enabled(window)) SendMessageW(window, WM_CLOSE, 0, 0);
      break;
    case SC_KEYMENU: track_menu_bar_by_key(window, static_cast<char16_t>(lParam)); break;
    case SC_MOUSEMENU: track_menu_bar_by_mouse(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
    default: break;
  }
  return 0;
}
}  // namespace

// Messages not listed return 0, which for WM_CREATE lets the creation go on.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Must not be 0: send_creation takes that as a refusal and drops the window.
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_CLOSE: DestroyWindow(window); return 0;
    // The session ends: a window nobody handles it for goes, as its process would.
    case WM_ENDSESSION:
      if (wParam) DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND: return default_system_command(window, wParam, lParam);
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTMENU)) SendMessageW(window, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return default_text(window, message, wParam, lParam);
    // Beginning and ending a paint without drawing marks the area as painted; otherwise WM_PAINT
    // would keep coming back.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_NCACTIVATE: return TRUE;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_SYSKEYDOWN:
      // Bit 29 is set while Alt is held down. The close request is posted, so it is handled after
      // this key message has returned.
      if (wParam == VK_F4 && (lParam & (1 << 29))) PostMessageW(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    // Alt alone or F10 enters the menu bar, Alt with a letter opens the item it marks.
    case WM_SYSKEYUP:
      if ((wParam == VK_MENU && take_alt_tap()) || wParam == VK_F10) enter_menu_bar(window, 0);
      return 0;
    case WM_SYSCHAR:
      // Leaves out the space and the control characters below it, which mark no menu item.
      if (wParam > u' ') enter_menu_bar(window, static_cast<char16_t>(wParam));
      return 0;
    case WM_SETCURSOR: {
      const auto w = find_window_quiet(window);
      HCURSOR cursor = nullptr;
      if (w) {
        std::lock_guard lock(window_mutex());
        cursor = w->window_class->cursor;
      }
      // The low word of lParam is the hit-test code, so the class cursor is applied only over the
      // client area. The lock is released before SetCursor.
      if (cursor && LOWORD(lParam) == 1 /* HTCLIENT */) SetCursor(cursor);
      return FALSE;
    }
    default: return 0;
  }
}

namespace platform::test {
// Clears windows first, then classes that are not system ones, then this thread's queue. The
// windows must go first, as their procedures still run and may use the queue.
void DestroyAllWindows() {
  for (const auto& window : all_windows()) {
    // Destroying an earlier entry may already have taken this one with it, as its child or owned
    // window.
    if (!IsWindow(window->handle)) continue;
    bool own;
    {
      std::lock_guard lock(window_mutex());
      // DestroyWindow refuses windows of other threads, so those are left in place.
      own = window->queue == current_queue();
    }
    if (own) DestroyWindow(window->handle);
  }
  forget_all_classes();
  ResetThreadQueue();
}
}  // namespace platform::test
