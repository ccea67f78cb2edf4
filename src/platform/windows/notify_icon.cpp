// The notification area: none on this platform, or the tests' fake one that keeps its icons.
#include "platform/windows/notify_icon.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/kernel/codepage.h"
#include "platform/kernel/debug_output.h"
#include "platform/windows/window.h"

namespace {
// The state of the fake area, shared by the shell calls and the test functions. The mutex guards
// both members after it, and icons stay in the order they were added.
struct Area {
  std::mutex mutex;
  bool fake = false;
  std::vector<platform::test::NotificationIcon> icons;
};
Area& area() {
  static Area value;
  return value;
}

// Stops after 128 units, so a tip that fills its array without a terminator is still read within
// bounds.
std::u16string TipOf(const WCHAR* tip) {
  const WCHAR* const end = std::find(tip, tip + 128, u'\0');
  return std::u16string(tip, end);
}

bool Same(const platform::test::NotificationIcon& icon, HWND window, UINT id) {
  return icon.window == window && icon.id == id;
}

BOOL Add(const NOTIFYICONDATAW& data) {
  Area& a = area();
  std::lock_guard lock(a.mutex);
  if (!a.fake) {
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    // The flag is set by the first failed add, so a program that keeps trying writes the line
    // once.
    if (!told.test_and_set()) OutputDebugStringA("Shell_NotifyIconW: there is no notification area.\n");
    return FALSE;
  }
  if (!IsWindow(data.hWnd)) return FALSE;
  if (std::any_of(a.icons.begin(), a.icons.end(), [&](const auto& icon) { return Same(icon, data.hWnd, data.uID); }))
    return FALSE;
  // Only members whose flag is set are taken over; the others are stored as 0, null or empty text,
  // whatever the caller left in them.
  a.icons.push_back({data.hWnd, data.uID, data.uFlags, (data.uFlags & NIF_MESSAGE) ? data.uCallbackMessage : 0,
                     (data.uFlags & NIF_ICON) ? data.hIcon : nullptr,
                     (data.uFlags & NIF_TIP) ? TipOf(data.szTip) : std::u16string{}});
  return TRUE;
}

// Needs no fake area: with no icons there is nothing to erase and the answer is still TRUE.
BOOL Delete(HWND window, UINT id) {
  Area& a = area();
  std::lock_guard lock(a.mutex);
  std::erase_if(a.icons, [&](const auto& icon) { return Same(icon, window, id); });
  return TRUE;
}
}  // namespace

BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data) {
  if (!data) return FALSE;
  switch (message) {
    case NIM_ADD: return Add(*data);
    case NIM_DELETE: return Delete(data->hWnd, data->uID);
    default: return FALSE;
  }
}

BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data) {
  if (!data) return FALSE;
  NOTIFYICONDATAW wide{sizeof(NOTIFYICONDATAW), data->hWnd,           data->uID, data->uFlags,
                       data->uCallbackMessage,  data->hIcon,           {}};
  if (data->uFlags & NIF_TIP) {
    const char* const end = std::find(data->szTip, data->szTip + 128, '\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, data->szTip, static_cast<int>(end - data->szTip), wide.szTip, 127);
    // The length was passed without a terminator, so none is written by the conversion. A failed
    // conversion returns 0 and leaves an empty tip.
    wide.szTip[std::clamp(units, 0, 127)] = u'\0';
  }
  return Shell_NotifyIconW(message, &wide);
}

namespace platform::test {
void FakeNotificationArea(bool on) {
  Area& a = area();
  std::lock_guard lock(a.mutex);
  a.fake = on;
  // Switching in either direction starts with no icons, so nothing carries over between tests.
  a.icons.clear();
}

std::vector<NotificationIcon> NotificationIcons() {
  Area& a = area();
  std::lock_guard lock(a.mutex);
  return a.icons;
}

bool ClickNotificationIcon(LPARAM lparam) {
  NotificationIcon icon{};
  {
    Area& a = area();
    std::lock_guard lock(a.mutex);
    if (a.icons.empty()) return false;
    icon = a.icons.back();
  }
  // Sent from a copy after the lock is released, because the window may add or delete icons in
  // response and that takes the same mutex. An icon without a callback message sends nothing but
  // still counts as clicked.
  if (icon.callback) SendMessageW(icon.window, icon.callback, icon.id, lparam);
  return true;
}
}  // namespace platform::test
