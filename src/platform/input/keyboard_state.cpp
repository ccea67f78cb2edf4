// The key-state tables. As on Windows there are two: the physical state (GetAsyncKeyState),
// changed when a device event is turned into messages, and the state as of the last input
// message taken out of the queue (GetKeyState, GetKeyboardState), which moves in step with the
// messages the program handles. The generic Shift, Ctrl and Alt keys are down while either side is.
#include <algorithm>
#include <array>
#include <atomic>

#include "platform/input/keyboard.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
using Table = std::array<std::atomic<BYTE>, 256>;
Table physical{};
Table taken{};

bool is_toggle(UINT vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

void set_generic(Table& t, UINT generic, UINT left, UINT right) {
  const bool down = (t[left] & 0x80) || (t[right] & 0x80);
  t[generic] = static_cast<BYTE>((t[generic] & 0x01) | (down ? 0x80 : 0));
}

void set_in(Table& t, UINT vk, bool down) {
  if (vk >= 256) return;
  BYTE value = t[vk];
  if (down && !(value & 0x80) && is_toggle(vk)) value ^= 0x01;
  t[vk] = static_cast<BYTE>((value & 0x01) | (down ? 0x80 : 0));
  set_generic(t, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  set_generic(t, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  set_generic(t, VK_MENU, VK_LMENU, VK_RMENU);
}
}  // namespace

void set_key_state(UINT vk, bool down) { set_in(physical, vk, down); }

void set_key_toggle(UINT vk, bool on) {
  if (vk >= 256) return;
  physical[vk] = static_cast<BYTE>((physical[vk] & 0x80) | (on ? 0x01 : 0));
  taken[vk] = static_cast<BYTE>((taken[vk] & 0x80) | (on ? 0x01 : 0));
}

bool key_down(UINT vk) { return vk < 256 && (physical[vk] & 0x80) != 0; }
bool key_toggled(UINT vk) { return vk < 256 && (physical[vk] & 0x01) != 0; }

DWORD key_change(UINT vk, bool down) { return 0x80000000u | (down ? 0x100u : 0u) | (vk & 0xFF); }

void apply_key_change(DWORD change) {
  if (change & 0x80000000u) set_in(taken, change & 0xFF, (change & 0x100) != 0);
}

}  // namespace platform::win

using namespace platform::win;

SHORT GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key >= 256) return 0;
  const BYTE value = taken[static_cast<std::size_t>(virtual_key)];
  return static_cast<SHORT>(((value & 0x80) ? 0x8000 : 0) | (value & 0x01));
}

SHORT GetAsyncKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key >= 256) return 0;
  return static_cast<SHORT>((physical[static_cast<std::size_t>(virtual_key)] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* out) {
  if (!out) return FALSE;
  for (std::size_t i = 0; i < 256; ++i) out[i] = taken[i];
  return TRUE;
}

namespace platform::test {
void ResetKeyboardState() {
  for (auto& s : physical) s = 0;
  for (auto& s : taken) s = 0;
}
}  // namespace platform::test
