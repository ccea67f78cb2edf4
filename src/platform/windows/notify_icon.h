// The shell's notification area (Shell_NotifyIconW/A). SDL has none on Linux: adding an icon
// answers FALSE (written once per run to the debug output), so callers take their way without
// one; deleting an icon that is not there answers TRUE. Tests put a fake area in its place that
// takes icons and clicks them.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/types.h"

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_DELETE = 0x00000002;

constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;

// The members up to the tip, as callers fill them; the tip holds 128 units with its terminator.
struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[128];
};
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[128];
};

// An icon is known by its window and id. NIM_ADD of an icon already there fails.
BOOL Shell_NotifyIconW(DWORD message, const NOTIFYICONDATAW* data);
BOOL Shell_NotifyIconA(DWORD message, const NOTIFYICONDATAA* data);

namespace platform::test {
struct NotificationIcon {
  HWND window;
  UINT id;
  UINT flags;
  UINT callback;  // the message the icon sends its window
  HICON icon;
  std::u16string tip;
};
// On: adding succeeds and the icons are kept; off: the area is gone again with its icons.
void FakeNotificationArea(bool on);
std::vector<NotificationIcon> NotificationIcons();
// Sends the newest icon's callback message to its window (wParam its id, lParam as given, such
// as WM_LBUTTONUP); false when there is no icon.
bool ClickNotificationIcon(LPARAM lparam);
}  // namespace platform::test
