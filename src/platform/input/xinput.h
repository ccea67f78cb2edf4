// XInput: up to four game pads by user index, read as button bits, triggers and thumb sticks.
// The pads behind it are the game controllers of game_pads.h (SDL game controllers, or the
// pads a test connects); user n is pad slot n.
#pragma once

#include "platform/kernel/types.h"

constexpr DWORD XUSER_MAX_COUNT = 4;
constexpr DWORD XINPUT_FLAG_GAMEPAD = 0x00000001;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

constexpr BYTE XINPUT_DEVTYPE_GAMEPAD = 0x01;
constexpr BYTE XINPUT_DEVSUBTYPE_GAMEPAD = 0x01;
constexpr WORD XINPUT_CAPS_VOICE_SUPPORTED = 0x0004;

struct XINPUT_GAMEPAD {
  WORD wButtons;
  BYTE bLeftTrigger;
  BYTE bRightTrigger;
  SHORT sThumbLX;
  SHORT sThumbLY;
  SHORT sThumbRX;
  SHORT sThumbRY;
};
struct XINPUT_STATE {
  DWORD dwPacketNumber;
  XINPUT_GAMEPAD Gamepad;
};
struct XINPUT_VIBRATION {
  WORD wLeftMotorSpeed;
  WORD wRightMotorSpeed;
};
struct XINPUT_CAPABILITIES {
  BYTE Type;
  BYTE SubType;
  WORD Flags;
  XINPUT_GAMEPAD Gamepad;
  XINPUT_VIBRATION Vibration;
};
static_assert(sizeof(XINPUT_GAMEPAD) == 12 && sizeof(XINPUT_STATE) == 16 && sizeof(XINPUT_CAPABILITIES) == 20,
              "XInput records keep their Windows sizes");

// ERROR_SUCCESS, ERROR_DEVICE_NOT_CONNECTED, or ERROR_BAD_ARGUMENTS for a user above 3 or a null
// record. The packet number changes whenever the state does.
DWORD XInputGetState(DWORD user, XINPUT_STATE* state);
// The pad's capabilities: a standard game pad with every button, full triggers and sticks.
DWORD XInputGetCapabilities(DWORD user, DWORD flags, XINPUT_CAPABILITIES* capabilities);
// Rumble; 0 and 0 stop it.
DWORD XInputSetState(DWORD user, XINPUT_VIBRATION* vibration);
// While disabled, states read as neutral (nothing pressed) and vibration is stopped.
void XInputEnable(BOOL enable);
