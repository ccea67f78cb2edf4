// The pad group of the launcher's settings page: whether pads are used ("PadEnable"), whether
// the input layer picks one by itself or uses the chosen one ("PadState"), and the chosen pad
// among the connected XInput ports and DirectInput game controllers ("PadIdentity": a port as a
// DWORD or an instance GUID as 16 bytes). Start-up reads them to select the pad.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/dinput.h"
#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr int kPadSwitch = 1283, kPadStateList = 1349, kPadList = 1343;

struct PadSettings {
  bool enabled;
  int state;  // 0 automatic, 1 chosen
};
// "PadEnable" (true when not stored) and "PadState" (1 when stored and nonzero).
PadSettings ReadPadSettings();
// Writes "PadState", except a 0 that is not stored yet.
bool StorePadState(int value);

// One DirectInput game controller and its joystick id.
struct DirectInputPad {
  DIDEVICEINSTANCEA instance;
  std::uint32_t joystick_id;
};
// Ascending joystick ids; pads of one id keep their order.
void SortByJoystickId(std::vector<DirectInputPad>& pads);

// Fills the automatic/choose list, then the group.
void InitPadControls(HWND page);
// The group from the settings: the switch, the list of the state and, when a pad is to be
// chosen, the list of connected pads with the stored one selected (a placeholder when none is).
void FillPadControls(HWND page);
// The group's commands; false for other controls.
bool OnPadCommand(HWND page, int control, WORD code);

}  // namespace tovrane::shell
