// Raw-input registration and the records behind WM_INPUT. Records are kept in a ring of the
// last 256, each under a handle that is never reused, so a stale handle is refused.
#include <array>
#include <cstring>
#include <mutex>

#include "platform/input/raw_input.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
// Ring length, and the modulus that maps a handle to its slot. Once 256 newer records have been
// stored, a handle's slot belongs to another record.
constexpr std::size_t kKept = 256;

// The handle is kept beside the record so a reader can tell whether the slot still holds the
// record it asks for.
struct Stored {
  ULONG_PTR handle = 0;
  UINT size = 0;
  RAWINPUT record{};
};

struct RawState {
  std::mutex mutex;
  RawTarget keyboard;
  RawTarget mouse;
  std::array<Stored, kKept> ring{};
  // Last handle given out. It is incremented before use, so the first record gets 1 and 0 stays
  // free to mean no record.
  ULONG_PTR next_handle = 0;
};
RawState& state() {
  static RawState value;
  return value;
}

// The pointer leads into the shared state, so the caller must hold the mutex while using it. Null
// means a usage this module does not track.
RawTarget* target_for(USHORT page, USHORT usage) {
  if (page != HID_USAGE_PAGE_GENERIC) return nullptr;
  if (usage == HID_USAGE_GENERIC_KEYBOARD) return &state().keyboard;
  if (usage == HID_USAGE_GENERIC_MOUSE) return &state().mouse;
  return nullptr;
}
}  // namespace

RawTarget raw_keyboard_target() {
  std::lock_guard lock(state().mutex);
  return state().keyboard;
}

RawTarget raw_mouse_target() {
  std::lock_guard lock(state().mutex);
  return state().mouse;
}

LPARAM store_raw_input(const void* record, UINT size) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const ULONG_PTR handle = ++s.next_handle;
  // Handles 1 and 257 both land in slot 1, so storing 257 replaces record 1, and a later read of
  // handle 1 finds 257 there and fails.
  Stored& slot = s.ring[handle % kKept];
  slot.handle = handle;
  slot.size = size;
  std::memcpy(&slot.record, record, std::min<std::size_t>(size, sizeof(RAWINPUT)));
  return static_cast<LPARAM>(handle);
}

}  // namespace platform::win

using namespace platform::win;

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size) {
  if (!devices || count == 0 || size != sizeof(RAWINPUTDEVICE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The whole array is checked before any entry is applied, so a bad entry leaves the earlier
  // registrations as they were.
  for (UINT i = 0; i < count; ++i) {
    const auto& d = devices[i];
    if (d.hwndTarget && !IsWindow(d.hwndTarget)) return FALSE;
    if ((d.dwFlags & RIDEV_REMOVE) && d.hwndTarget) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  std::lock_guard lock(state().mutex);
  for (UINT i = 0; i < count; ++i) {
    const auto& d = devices[i];
    RawTarget* target = target_for(d.usUsagePage, d.usUsage);
    if (!target) continue;  // other devices register fine and never report
    if (d.dwFlags & RIDEV_REMOVE) {
      *target = RawTarget{};
      continue;
    }
    target->registered = true;
    // RIDEV_NOLEGACY is two bits, 0x30, so both must be set. RIDEV_PAGEONLY (0x20) alone gives
    // 0x20 and does not count.
    target->no_legacy = (d.dwFlags & RIDEV_NOLEGACY) == RIDEV_NOLEGACY;
    target->sink = (d.dwFlags & (RIDEV_INPUTSINK | RIDEV_EXINPUTSINK)) != 0;
    target->target = d.hwndTarget;
  }
  return TRUE;
}

UINT GetRegisteredRawInputDevices(RAWINPUTDEVICE* devices, UINT* count, UINT size) {
  if (!count || size != sizeof(RAWINPUTDEVICE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<UINT>(-1);
  }
  std::vector<RAWINPUTDEVICE> list;
  {
    std::lock_guard lock(state().mutex);
    const auto add = [&](const RawTarget& t, USHORT usage) {
      if (!t.registered) return;
      // Flags are rebuilt from the two stored booleans, so a device registered with
      // RIDEV_EXINPUTSINK is listed with RIDEV_INPUTSINK.
      const DWORD flags = (t.no_legacy ? RIDEV_NOLEGACY : 0) | (t.sink ? RIDEV_INPUTSINK : 0);
      list.push_back(RAWINPUTDEVICE{HID_USAGE_PAGE_GENERIC, usage, flags, t.target});
    };
    add(state().mouse, HID_USAGE_GENERIC_MOUSE);
    add(state().keyboard, HID_USAGE_GENERIC_KEYBOARD);
  }
  // Both a size query and a short buffer write the needed number of entries, not bytes, to *count;
  // only the short buffer is an error.
  if (!devices || *count < list.size()) {
    *count = static_cast<UINT>(list.size());
    if (!devices) return 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(-1);
  }
  std::copy(list.begin(), list.end(), devices);
  return static_cast<UINT>(list.size());
}

UINT GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, UINT* size, UINT header_size) {
  if (!size || header_size != sizeof(RAWINPUTHEADER) || (command != RID_INPUT && command != RID_HEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<UINT>(-1);
  }
  const auto handle = reinterpret_cast<ULONG_PTR>(input);
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const Stored& slot = s.ring[handle % kKept];
  // Unused slots hold handle 0, so without the explicit test a zero handle would match the
  // untouched slot 0.
  if (handle == 0 || slot.handle != handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<UINT>(-1);
  }
  const UINT needed = command == RID_HEADER ? static_cast<UINT>(sizeof(RAWINPUTHEADER)) : slot.size;
  if (!data) {
    *size = needed;
    return 0;
  }
  if (*size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(-1);
  }
  // The copy runs under the lock, so a new record cannot overwrite the slot halfway through.
  std::memcpy(data, &slot.record, needed);
  return needed;
}
