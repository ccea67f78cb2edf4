// The pad slots behind DirectInput and XInput: SDL game controllers opened as they appear (never
// in a test program), and pads connected by tests. Reads happen on the caller's thread under one
// mutex; the host's controllers are brought up to date on each read.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/input/game_pads.h"

namespace platform::pads {
namespace {
// The Count enumerators give 15 buttons and 6 axes. These size the arrays and bound the loops that
// cast an index straight to the SDL enumerations, so the order of PadButton and PadAxis must stay
// that of SDL.
constexpr int kButtons = static_cast<int>(PadButton::Count);
constexpr int kAxes = static_cast<int>(PadAxis::Count);

struct Slot {
  bool used = false;
  SDL_GameController* controller = nullptr;  // null for a test pad
  // SDL's id for this connection. open_host_pad compares it to see whether a listed controller
  // already has a slot.
  SDL_JoystickID id = -1;
  PadSnapshot snapshot;
  WORD rumble_low = 0;
  WORD rumble_high = 0;
};

struct Pads {
  std::mutex mutex;
  std::array<Slot, kMaxSlots> slots{};
  int host_state = 0;  // 0 not tried, 1 ready, -1 unavailable
};
// The static is built on first use. The helpers here take no lock themselves, so whoever calls
// them must already hold the mutex, which is not recursive.
Pads& pads() {
  static Pads value;
  return value;
}

// The environment is looked up once; setting the variable after the first call changes nothing.
bool testing() {
  static const bool value = std::getenv("ZERIN_TESTING") != nullptr;
  return value;
}

// The lowest free slot wins: with 0 and 2 in use the answer is 1. A full table gives -1.
int free_slot(const Pads& p) {
  for (int i = 0; i < kMaxSlots; ++i)
    if (!p.slots[i].used) return i;
  return -1;
}

void store_snapshot(Slot& slot, const std::int16_t* axes, const bool* buttons) {
  PadSnapshot& s = slot.snapshot;
  // The counter rises by one for each read that differs, not for each control: two buttons and a
  // stick moved between reads add 1, and an identical read adds nothing.
  const bool same = std::equal(axes, axes + kAxes, s.axes) && std::equal(buttons, buttons + kButtons, s.buttons);
  if (same) return;
  std::copy(axes, axes + kAxes, s.axes);
  std::copy(buttons, buttons + kButtons, s.buttons);
  ++s.changes;
}

GUID host_instance(SDL_Joystick* joystick, const Pads& p) {
  const SDL_JoystickGUID sdl = SDL_JoystickGetGUID(joystick);
  GUID guid{};
  // The SDL GUID is 16 bytes like GUID, and its bytes are copied as they stand.
  std::memcpy(&guid, sdl.data, sizeof guid);
  // A second controller of the same kind gets its own instance.
  BYTE twins = 0;
  // Only the first 12 bytes are compared, because the last byte may already have been altered for
  // an earlier twin. With one match twins is 1 and the last byte is XORed with 1; with none the
  // GUID stays as SDL gave it.
  for (const Slot& s : p.slots)
    if (s.used && s.controller && std::memcmp(&s.snapshot.instance, &guid, 12) == 0) ++twins;
  guid.Data4[7] = static_cast<BYTE>(guid.Data4[7] ^ twins);
  return guid;
}

void open_host_pad(Pads& p, int index) {
  // The device index is only a position in SDL's current list and can shift as controllers come
  // and go, so the slot is matched by instance id.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  for (const Slot& s : p.slots)
    if (s.used && s.controller && s.id == id) return;
  // Looking for a slot before opening means that no handle is left without an owner when the table
  // is full. The controller is tried again on the next refresh.
  const int free = free_slot(p);
  if (free < 0) return;
  SDL_GameController* controller = SDL_GameControllerOpen(index);
  if (!controller) return;
  Slot& slot = p.slots[free];
  slot = Slot{};
  slot.used = true;
  slot.controller = controller;
  slot.id = id;
  slot.snapshot.connected = true;
  const char* name = SDL_GameControllerName(controller);
  slot.snapshot.name = name ? name : "Game Controller";
  slot.snapshot.vendor = SDL_GameControllerGetVendor(controller);
  slot.snapshot.product = SDL_GameControllerGetProduct(controller);
  slot.snapshot.instance = host_instance(SDL_GameControllerGetJoystick(controller), p);
}

void read_host_pad(Slot& slot) {
  std::int16_t axes[kAxes];
  bool buttons[kButtons];
  for (int a = 0; a < kAxes; ++a)
    axes[a] = SDL_GameControllerGetAxis(slot.controller, static_cast<SDL_GameControllerAxis>(a));
  for (int b = 0; b < kButtons; ++b)
    buttons[b] = SDL_GameControllerGetButton(slot.controller, static_cast<SDL_GameControllerButton>(b)) != 0;
  store_snapshot(slot, axes, buttons);
}

void refresh_host(Pads& p) {
  if (testing() || p.host_state < 0) return;
  if (p.host_state == 0) {
    // A failed start is remembered as -1 and not tried again, so later reads see only empty slots.
    p.host_state = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? 1 : -1;
    if (p.host_state < 0) return;
  }
  SDL_GameControllerUpdate();
  // Detached controllers are closed before new ones are opened, so that a slot freed here can be
  // taken in the same pass. Resetting the slot also clears its rumble speeds and change count.
  for (Slot& s : p.slots) {
    if (!s.used || !s.controller || SDL_GameControllerGetAttached(s.controller)) continue;
    SDL_GameControllerClose(s.controller);
    s = Slot{};
  }
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i)
    if (SDL_IsGameController(i)) open_host_pad(p, i);
  // Reading comes last so that a pad opened just above has its real state on its first read.
  for (Slot& s : p.slots)
    if (s.used && s.controller) read_host_pad(s);
}
}  // namespace

bool ReadPad(int slot, PadSnapshot* snapshot) {
  Pads& p = pads();
  std::lock_guard lock(p.mutex);
  refresh_host(p);
  if (slot < 0 || slot >= kMaxSlots || !p.slots[slot].used) {
    if (snapshot) *snapshot = PadSnapshot{};
    return false;
  }
  if (snapshot) *snapshot = p.slots[slot].snapshot;
  return true;
}

int FindPad(const GUID& instance, PadSnapshot* snapshot) {
  Pads& p = pads();
  std::lock_guard lock(p.mutex);
  refresh_host(p);
  // When nothing matches, the snapshot is left untouched, unlike in ReadPad, which resets it.
  for (int slot = 0; slot < kMaxSlots; ++slot) {
    if (!p.slots[slot].used || !(p.slots[slot].snapshot.instance == instance)) continue;
    if (snapshot) *snapshot = p.slots[slot].snapshot;
    return slot;
  }
  return -1;
}

bool RumblePad(int slot, WORD low, WORD high) {
  Pads& p = pads();
  std::lock_guard lock(p.mutex);
  // No refresh happens here, so the slots are those that the last read left behind.
  if (slot < 0 || slot >= kMaxSlots || !p.slots[slot].used) return false;
  Slot& s = p.slots[slot];
  s.rumble_low = low;
  s.rumble_high = high;
  // The last argument is a duration in milliseconds, so 0xFFFF is about 65 seconds; stopping
  // passes 0.
  if (s.controller) SDL_GameControllerRumble(s.controller, low, high, (low || high) ? 0xFFFFu : 0u);
  return true;
}

}  // namespace platform::pads

namespace platform::test {
using platform::pads::pads;

int ConnectPad(const char* name, std::uint16_t vendor, std::uint16_t product) {
  auto& p = pads();
  std::lock_guard lock(p.mutex);
  const int slot = platform::pads::free_slot(p);
  if (slot < 0) return -1;
  auto& s = p.slots[slot];
  s = {};
  s.used = true;
  s.snapshot.connected = true;
  s.snapshot.name = name ? name : "";
  s.snapshot.vendor = vendor;
  s.snapshot.product = product;
  // The slot number goes into the first field and the last byte, so two test pads with equal
  // vendor and product still differ. Reconnecting the same kind in the same slot gives the same
  // instance.
  s.snapshot.instance = GUID{0x5A504144u + static_cast<DWORD>(slot), vendor, product,
                             {'t', 'e', 's', 't', 'p', 'a', 'd', static_cast<BYTE>(slot)}};
  return slot;
}

void DisconnectPad(int slot) {
  auto& p = pads();
  std::lock_guard lock(p.mutex);
  // A slot with an SDL controller is left alone, since clearing it would lose the open handle
  // without closing it.
  if (slot >= 0 && slot < platform::pads::kMaxSlots && !p.slots[slot].controller) p.slots[slot] = {};
}

void SetPadButton(int slot, PadButton button, bool down) {
  auto& p = pads();
  std::lock_guard lock(p.mutex);
  if (slot < 0 || slot >= platform::pads::kMaxSlots || !p.slots[slot].used) return;
  auto& snap = p.slots[slot].snapshot;
  bool& b = snap.buttons[static_cast<int>(button)];
  // The comparison must come before the assignment; setting a button to the state it already has
  // doesn't count as a change.
  if (b != down) ++snap.changes;
  b = down;
}

void SetPadAxis(int slot, PadAxis axis, int value) {
  auto& p = pads();
  std::lock_guard lock(p.mutex);
  if (slot < 0 || slot >= platform::pads::kMaxSlots || !p.slots[slot].used) return;
  auto& snap = p.slots[slot].snapshot;
  // Out-of-range values are clamped before the narrowing cast, so 40000 becomes 32767 and does not
  // wrap to a negative number.
  const auto v = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
  std::int16_t& a = snap.axes[static_cast<int>(axis)];
  if (a != v) ++snap.changes;
  a = v;
}

void LastPadRumble(int slot, WORD* low, WORD* high) {
  auto& p = pads();
  std::lock_guard lock(p.mutex);
  // Only the range is checked: an empty slot has been reset and answers 0, as does a slot number
  // out of range.
  const bool ok = slot >= 0 && slot < platform::pads::kMaxSlots;
  if (low) *low = ok ? p.slots[slot].rumble_low : 0;
  if (high) *high = ok ? p.slots[slot].rumble_high : 0;
}

}  // namespace platform::test
