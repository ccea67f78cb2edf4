// The game pads that DirectInput and XInput both read: SDL game controllers on the host, or pads
// that a test connects (a test program never opens the host's controllers). Each connected pad
// holds a slot from 0 up, kept while it stays connected; XInput user n is slot n.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"

// Buttons and axes in the game-controller order SDL uses. Sticks are -32768..32767 with y
// growing downwards; triggers 0..32767.
enum class PadButton : int {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight, Count
};
enum class PadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

namespace platform::pads {
constexpr int kMaxSlots = 8;

struct PadSnapshot {
  bool connected = false;
  std::int16_t axes[static_cast<int>(PadAxis::Count)] = {};
  bool buttons[static_cast<int>(PadButton::Count)] = {};
  std::uint32_t changes = 0;  // grows whenever a button or axis changes
  std::string name;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  GUID instance{};  // stable for one device while the program runs
};

// Brings the host's controllers up to date (outside test programs) and reads one slot.
// False, with a disconnected snapshot, for an empty or out-of-range slot.
bool ReadPad(int slot, PadSnapshot* snapshot);
// The slot of the connected pad with this instance (read into snapshot), or -1.
int FindPad(const GUID& instance, PadSnapshot* snapshot);
// Starts (or, with both 0, stops) rumble; speeds 0..65535. False when the slot is empty.
bool RumblePad(int slot, WORD low, WORD high);
}  // namespace platform::pads

namespace platform::test {
// Connects a pad in the first free slot and answers the slot (-1 when all are taken).
int ConnectPad(const char* name = "Test Pad", std::uint16_t vendor = 0x045E, std::uint16_t product = 0x028E);
void DisconnectPad(int slot);
void SetPadButton(int slot, PadButton button, bool down);
void SetPadAxis(int slot, PadAxis axis, int value);
// The last rumble speeds asked of a slot.
void LastPadRumble(int slot, WORD* low, WORD* high);
// Every test pad disconnected and XInput enabled again.
void ResetPads();
}  // namespace platform::test
