// The narrow forms of the window calls: text converted from UTF-8, the rest passed through.
#include "platform/windows/window_ansi.h"

#include <algorithm>
#include <cstring>

#include "platform/windows/message_box.h"
#include "platform/windows/window_internal.h"

using platform::win::from_utf8;
using platform::win::to_utf8;

namespace {
// Keeps an atom-as-pointer name as it is; converts a real name.
struct WideName {
  // An atom is a number below 0x10000 carried in a pointer, such as 0xC001, so its bits above 16
  // are zero and it must not be read as text. A null name sets neither atom nor present, which
  // keeps it distinct from an empty string.
  explicit WideName(LPCSTR name) {
    if (name && (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)
      atom = reinterpret_cast<LPCWSTR>(name);
    else if (name)
      text = from_utf8(name);
    present = name != nullptr;
  }
  // Gives back the atom, the converted text or null, in that order. The text pointer belongs to
  // this object, so callers keep the WideName in a local for as long as the wide call runs.
  LPCWSTR get() const { return atom ? atom : (present ? text.c_str() : nullptr); }
  std::u16string text;
  LPCWSTR atom = nullptr;
  bool present = false;
};
}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // The size is checked against the narrow structure; the wide one built below carries its own
  // size for RegisterClassExW to check.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WideName name(wc->lpszClassName);
  const WideName menu(wc->lpszMenuName);
  const WNDCLASSEXW wide{sizeof(WNDCLASSEXW), wc->style,  wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra,
                         wc->hInstance,       wc->hIcon,  wc->hCursor,     wc->hbrBackground, menu.get(),
                         name.get(),          wc->hIconSm};
  const ATOM atom = RegisterClassExW(&wide);
  if (atom) {
    std::lock_guard lock(platform::win::window_mutex());
    platform::win::find_class(name.get())->ansi = true;
  }
  return atom;
}

BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance) {
  const WideName name(class_name);
  return UnregisterClassW(name.get(), instance);
}

// Both converted strings live until CreateWindowExW returns, so the CREATESTRUCTW seen in
// WM_NCCREATE and WM_CREATE points at valid text. A procedure that wants the text later must copy
// it.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const WideName name(class_name);
  const WideName text(title);
  return CreateWindowExW(ex_style, name.get(), text.get(), style, x, y, width, height, parent, menu, instance, param);
}

// A null class or title stays null through WideName, and the wide search takes that as no filter.
HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  const WideName name(class_name);
  const WideName text(title);
  return FindWindowW(name.get(), text.get());
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  const WideName wide(text);
  return SetWindowTextW(window, wide.get());
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) { return GetWindowLongPtrW(window, index); }
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) { return SetWindowLongPtrW(window, index, value); }

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  // The caller's cbSize tells which of the two structures it owns, and so whether there is room
  // for the device name.
  if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The long wide form is requested whichever size the caller gave. Nothing is written to info
  // until that call has succeeded.
  MONITORINFOEXW wide{};
  wide.cbSize = sizeof wide;
  if (!GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&wide))) return FALSE;
  info->rcMonitor = wide.rcMonitor;
  info->rcWork = wide.rcWork;
  info->dwFlags = wide.dwFlags;
  if (info->cbSize == sizeof(MONITORINFOEXA)) {
    auto* ex = reinterpret_cast<MONITORINFOEXA*>(info);
    const std::string name = to_utf8(wide.szDevice);
    // Clearing the whole field first supplies the terminator, because the copy stops at
    // CCHDEVICENAME - 1 bytes.
    std::memset(ex->szDevice, 0, sizeof ex->szDevice);
    std::memcpy(ex->szDevice, name.data(), std::min<std::size_t>(name.size(), CCHDEVICENAME - 1));
  }
  return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    // The converted text only has to last until SendMessageW returns with the result.
    const WideName text(reinterpret_cast<LPCSTR>(lParam));
    return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(text.get()));
  }
  if (message == WM_GETTEXT) {
    auto* out = reinterpret_cast<char*>(lParam);
    if (!out || wParam == 0) return 0;
    // A UTF-16 unit becomes at least one UTF-8 byte, so wParam units are enough to fill a buffer
    // of wParam bytes.
    std::u16string wide(wParam, u'\0');
    SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(wide.data()));
    // Going through c_str() stops at the first null and drops the unused tail of the buffer.
    const std::string narrow = to_utf8(std::u16string(wide.c_str()));
    // One byte is kept for the terminator: 10 bytes of text with wParam 8 copy 7 and put the null
    // at out[7]. The zero test above keeps wParam - 1 from wrapping.
    const std::size_t count = std::min<std::size_t>(narrow.size(), wParam - 1);
    std::memcpy(out, narrow.data(), count);
    out[count] = 0;
    return static_cast<LRESULT>(count);
  }
  return SendMessageW(window, message, wParam, lParam);
}
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageW(window, message, wParam, lParam);
}
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
  return PeekMessageW(msg, window, filter_min, filter_max, remove);
}
BOOL GetMessageA(LPMSG msg, HWND window, UINT filter_min, UINT filter_max) {
  return GetMessageW(msg, window, filter_min, filter_max);
}
LRESULT DispatchMessageA(const MSG* msg) { return DispatchMessageW(msg); }
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(procedure, window, message, wParam, lParam);
}
int TranslateAcceleratorA(HWND window, HACCEL table, const MSG* msg) { return TranslateAcceleratorW(window, table, msg); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    const WideName text(reinterpret_cast<LPCSTR>(lParam));
    return DefWindowProcW(window, message, wParam, reinterpret_cast<LPARAM>(text.get()));
  }
  if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
    // Both messages need the whole title, since its length in UTF-8 is known only after
    // conversion. The buffer gets one unit more for the terminator, which the resize then cuts
    // off.
    const int length = static_cast<int>(DefWindowProcW(window, WM_GETTEXTLENGTH, 0, 0));
    std::u16string wide(static_cast<std::size_t>(length) + 1, u'\0');
    DefWindowProcW(window, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()));
    wide.resize(static_cast<std::size_t>(length));
    const std::string narrow = to_utf8(wide);
    // Counts bytes without the terminator: a title of one é gives 2, where the wide form gives 1.
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(narrow.size());
    auto* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || wParam == 0) return 0;
    const std::size_t count = std::min<std::size_t>(narrow.size(), wParam - 1);
    std::memcpy(buffer, narrow.data(), count);
    buffer[count] = 0;
    return static_cast<LRESULT>(count);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const WideName body(text);
  const WideName title(caption);
  return MessageBoxW(owner, body.get(), title.get(), type);
}
