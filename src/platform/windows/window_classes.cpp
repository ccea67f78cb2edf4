// Window classes and the table of live windows behind the handles.
// Handles are numbers handed out in creation order, never reused, so a stale handle is
// recognised instead of reaching a freed window.
#include <algorithm>
#include <map>

#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
// Keeps the process-wide table of window classes and live windows, and answers lookups by name,
// atom, handle or event id. Registration copies the caller's structure into a shared record;
// add_window ties a new window to its class and counts it, remove_window undoes both, and
// UnregisterClassW refuses while the count is above zero. Lookups hand out shared pointers, so a
// record outlives its removal from the table for whoever still holds it. The table and the fields
// of its records are guarded by window_mutex().
struct Registry {
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Keyed by the number inside the handle, so walking the map goes in creation order.
  std::map<ULONG_PTR, std::shared_ptr<Window>> windows;
  // Goes up with each registration and is not lowered when a class is removed.
  ATOM next_atom = 0xC000;
};
// Built on first use. The reference carries no lock of its own, so callers hold window_mutex()
// while they use it.
Registry& registry() {
  static Registry instance;
  return instance;
}

// Folds ASCII letters only: A (0x41) becomes a (0x61), while É is left as it is.
char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Compares without regard to ASCII case. The loop stops at the shorter end, so both ends are
// tested after it: "Game" against "Games" stops at 4, where b still has an s, and fails. b must
// not be null.
bool same_name(const std::u16string& a, LPCWSTR b) {
  std::size_t i = 0;
  for (; b[i] && i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return i == a.size() && b[i] == 0;
}
}  // namespace

// Recursive because holders of the lock call others that take it again, as register_class does
// with find_class. A plain mutex would deadlock there.
std::recursive_mutex& window_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Returns null for a null or unknown name and leaves the last error to the caller.
std::shared_ptr<WindowClass> find_class(LPCWSTR name) {
  if (!name) return nullptr;
  std::lock_guard lock(window_mutex());
  for (const auto& c : registry().classes) {
    // The atom test has to come first, as an atom passed to same_name would be read as an address.
    if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                             : same_name(c->name, name))
      return c;
  }
  return nullptr;
}

// The name must not be null here: null passes for atom 0. FindWindowExW checks for that before
// calling.
bool class_name_matches(const WindowClass& c, LPCWSTR name) {
  return IS_INTRESOURCE(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                              : same_name(c.name, name);
}

// Titles follow the same rule as class names, so ASCII case is ignored.
bool text_matches(const std::u16string& text, LPCWSTR wanted) { return same_name(text, wanted); }

// Leaves the last error alone, for callers to whom a missing window is an ordinary answer;
// find_window reports it.
std::shared_ptr<Window> find_window_quiet(HWND window) {
  if (!window) return nullptr;
  std::lock_guard lock(window_mutex());
  const auto& windows = registry().windows;
  const auto it = windows.find(reinterpret_cast<ULONG_PTR>(window));
  return it == windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> find_window(HWND window) {
  auto found = find_window_quiet(window);
  if (!found) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return found;
}

// An id of 0 matches no window, even one whose own event_id is 0.
std::shared_ptr<Window> find_window_by_event_id(std::uint32_t event_id) {
  std::lock_guard lock(window_mutex());
  for (const auto& [handle, window] : registry().windows)
    if (window->event_id == event_id && event_id != 0) return window;
  return nullptr;
}

// Returns a snapshot in sibling order, so callers can run window procedures that create or destroy
// windows while they walk it. An entry may therefore have left the table by the time it is
// reached.
std::vector<std::shared_ptr<Window>> all_windows() {
  std::lock_guard lock(window_mutex());
  std::vector<std::shared_ptr<Window>> list;
  for (const auto& [handle, window] : registry().windows) list.push_back(window);
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->sibling_order < b->sibling_order; });
  return list;
}

std::shared_ptr<Window> add_window(std::shared_ptr<WindowClass> window_class) {
  static ULONG_PTR next_handle = 0x10000;
  std::lock_guard lock(window_mutex());
  auto window = std::make_shared<Window>();
  // Raised before use, so the first handle is 0x10010 and the next 0x10020. Every handle is a
  // multiple of 0x10.
  next_handle += 0x10;
  window->handle = reinterpret_cast<HWND>(next_handle);
  // Neighbouring handles differ by 0x10, which leaves 0x1000000 order values between two new
  // windows.
  window->sibling_order = static_cast<std::uint64_t>(next_handle) << 20;  // room for placing after
  // Counted before the move on the next line, which empties window_class.
  ++window_class->windows;
  window->window_class = std::move(window_class);
  registry().windows[next_handle] = window;
  return window;
}

// An unknown handle changes nothing, so a second call can't lower the class count twice. The count
// is lowered before the erase, while the entry can still be read.
void remove_window(HWND handle) {
  std::lock_guard lock(window_mutex());
  auto& windows = registry().windows;
  const auto it = windows.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == windows.end()) return;
  --it->second->window_class->windows;
  windows.erase(it);
}

ATOM register_class(const WNDCLASSEXW& wc, bool system = false) {
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The first character is read only for a real name; an atom has no text behind it.
  if (!IS_INTRESOURCE(wc.lpszClassName) && !wc.lpszClassName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Held from the duplicate check to the insertion, so two threads can't both register the same
  // name.
  std::lock_guard lock(window_mutex());
  if (find_class(wc.lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = IS_INTRESOURCE(wc.lpszClassName) ? std::u16string() : std::u16string(wc.lpszClassName);
  c->atom = registry().next_atom++;
  c->style = wc.style;
  c->procedure = wc.lpfnWndProc;
  c->class_extra = wc.cbClsExtra;
  c->window_extra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->icon_small = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  c->system = system;
  registry().classes.push_back(c);
  return c->atom;
}

// May be repeated: a name already present returns its atom instead of failing with
// ERROR_CLASS_ALREADY_EXISTS.
ATOM register_system_class(const WNDCLASSEXW& wc) {
  std::lock_guard lock(window_mutex());
  if (const auto existing = find_class(wc.lpszClassName)) return existing->atom;
  return register_class(wc, true);
}

// Doesn't look at the window count. A window that is still alive keeps its class through its own
// shared pointer.
void forget_all_classes() {
  std::lock_guard lock(window_mutex());
  auto& classes = registry().classes;
  classes.erase(std::remove_if(classes.begin(), classes.end(), [](const auto& c) { return !c->system; }),
                classes.end());
}

}  // namespace platform::win

using namespace platform::win;

ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (!window_class || window_class->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(*window_class);
}

// The older structure has neither a size to check nor a small icon, so the icon is passed on as
// null.
ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc, wc->cbClsExtra,
                       wc->cbWndExtra,      wc->hInstance,    wc->hIcon,       wc->hCursor,
                       wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return register_class(ex);
}

// The instance is ignored; classes are found by name or atom alone.
BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE) {
  std::lock_guard lock(window_mutex());
  const auto c = find_class(class_name);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& classes = registry().classes;
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

// The class name in the result is the caller's own pointer, and the menu name is null because
// register_class doesn't store it.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR class_name, WNDCLASSEXW* out) {
  const auto c = find_class(class_name);
  if (!c || !out) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  std::lock_guard lock(window_mutex());
  *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style,      c->procedure, c->class_extra,
                     c->window_extra,     c->instance,   c->icon,      c->cursor,
                     c->background,       nullptr,       class_name,   c->icon_small};
  return TRUE;
}

namespace {
std::shared_ptr<WindowClass> class_of(HWND window) {
  const auto w = find_window(window);
  if (!w) return nullptr;
  std::lock_guard lock(window_mutex());
  return w->window_class;
}

// The caller holds window_mutex(). An unknown index gives 0 and sets no error.
ULONG_PTR class_value(const WindowClass& c, int index) {
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.icon_small);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.window_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.class_extra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.procedure);
    case GCL_STYLE: return c.style;
    default: return 0;
  }
}
}  // namespace

ULONG_PTR GetClassLongPtrW(HWND window, int index) {
  const auto c = class_of(window);
  if (!c) return 0;
  std::lock_guard lock(window_mutex());
  return class_value(*c, index);
}

// The sizes of the extra data and the module can be read but not set, and end in
// ERROR_INVALID_INDEX. A new procedure reaches only windows created afterwards, since
// CreateWindowExW copies it; a new cursor shows on existing windows too, since WM_SETCURSOR reads
// it from the class.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) {
  const auto c = class_of(window);
  if (!c) return 0;
  std::lock_guard lock(window_mutex());
  const ULONG_PTR previous = class_value(*c, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c->icon_small = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c->procedure = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
  }
  return previous;
}

DWORD SetClassLongW(HWND window, int index, LONG value) {
  return static_cast<DWORD>(SetClassLongPtrW(window, index, value));
}
DWORD SetClassLongA(HWND window, int index, LONG value) { return SetClassLongW(window, index, value); }
