// Accelerator tables: a key message that matches an entry becomes WM_COMMAND for the window.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/input/keyboard.h"
#include "platform/windows/menus.h"
#include "platform/windows/window.h"

namespace {
// Handles are counter values used as map keys, not pointers. The counter advances before use, so
// the first handle is 0x30010, and destroying a table doesn't free its number for reuse.
struct Tables {
  std::mutex mutex;
  std::map<ULONG_PTR, std::vector<ACCEL>> tables;
  ULONG_PTR next = 0x30000;
};
Tables& tables() {
  static Tables value;
  return value;
}

bool down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Virtual-key entries match key-down messages and need the exact modifier state: an entry for
// Ctrl+S without FSHIFT is refused while Shift is held. Other entries match character messages.
bool matches(const ACCEL& entry, const MSG& msg) {
  const bool key_message = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool char_message = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (entry.fVirt & FVIRTKEY) {
    if (!key_message || entry.key != msg.wParam) return false;
    // Bit 29 of `lParam` tells whether Alt was down. F10 pressed alone also arrives as
    // WM_SYSKEYDOWN, with that bit clear.
    const bool alt = msg.message == WM_SYSKEYDOWN ? (msg.lParam & (1 << 29)) != 0 : down(VK_MENU);
    return ((entry.fVirt & FSHIFT) != 0) == down(VK_SHIFT) && ((entry.fVirt & FCONTROL) != 0) == down(VK_CONTROL) &&
           ((entry.fVirt & FALT) != 0) == alt;
  }
  if (!char_message || entry.key != msg.wParam) return false;
  // Shift isn't tested because the character already reflects it: 'a' and 'A' are different keys
  // here.
  return ((entry.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR);
}
}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  t.next += 0x10;
  t.tables[t.next].assign(entries, entries + count);
  return reinterpret_cast<HACCEL>(t.next);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  return t.tables.erase(reinterpret_cast<ULONG_PTR>(table)) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int capacity) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  const auto it = t.tables.find(reinterpret_cast<ULONG_PTR>(table));
  if (it == t.tables.end()) return 0;
  const int count = static_cast<int>(it->second.size());
  // A null destination asks only for the entry count, so a caller can size its array first.
  if (!entries) return count;
  const int copied = std::min(count, capacity);
  for (int i = 0; i < copied; ++i) entries[i] = it->second[static_cast<std::size_t>(i)];
  return copied;
}

int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg) {
  if (!msg || !IsWindow(window)) return 0;
  WORD command = 0;
  {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    const auto it = t.tables.find(reinterpret_cast<ULONG_PTR>(table));
    if (it == t.tables.end()) {
      SetLastError(ERROR_INVALID_ACCEL_HANDLE);
      return 0;
    }
    bool found = false;
    // The first matching entry wins, so table order decides between duplicates.
    for (const auto& entry : it->second) {
      if (!matches(entry, *msg)) continue;
      command = entry.cmd;
      found = true;
      break;
    }
    if (!found) return 0;
  }
  // Sent after the lock's scope ends, because the window's handler may create or destroy tables
  // and the mutex isn't recursive. The high word 1 marks an accelerator: command 40 gives `wParam`
  // 0x10028.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}
