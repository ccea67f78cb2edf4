// The input object: keyboard, mouse and one game pad gathered into one state record that the
// rest of the program reads directly once a frame, with a hold timer per input that says when a
// press or an auto-repeat fires. Keyboard and mouse arrive as raw input (window messages when raw
// input cannot be registered) through OnRawInput; the pad (XInput or DirectInput) is polled.
//
// Hold timers (seconds of the running time T): 0 not down; negative = fires in this poll (fresh
// press or repeat), its magnitude the time of the next repeat; positive = held, waiting for the
// time it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/dinput.h"
#include "platform/input/raw_input.h"
#include "platform/input/xinput.h"
#include "platform/kernel/sync.h"
#include "platform/kernel/types.h"

namespace tovrane {

struct DIKeyboardRecord {
  BYTE states[256];  // by virtual-key code, 0x80 = down
  BYTE raw;          // raw keyboard input registered
};

struct DIMouseRecord {
  std::int32_t x, y, wheel;  // accumulated since the last poll
  BYTE buttons[8];
  BYTE raw;
  std::int16_t last_x, last_y;  // last WM_MOUSEMOVE position
};

struct DIMouseState {
  std::int32_t x, y, wheel;
  BYTE buttons[8];  // 0 primary, 1 secondary, 2 middle, 3 X1, 4 X2; 0x80 = down
};

// The unified pad state: one joystick layout for XInput and DirectInput pads alike.
struct DIPadState {
  DIJOYSTATE2 joy;
  std::int32_t pov_x, pov_y;      // POV 0 as a stick
  std::int32_t stick_x, stick_y;  // the axes merged with the POV stick
};
static_assert(sizeof(DIPadState) == 288, "the pad record keeps its 288 bytes");

// One XInput reading; flags = the 16 button bits, 0x10000 left trigger > 30, 0x20000 right
// trigger > 30. merged_x/y: the left stick merged with the D-pad.
struct DIGamepadBlock {
  WORD buttons;
  BYTE left_trigger, right_trigger;
  SHORT left_x, left_y, right_x, right_y;
  DWORD flags;
  std::int32_t merged_x, merged_y;
};

// The current pad record: present while an XInput user is selected.
struct DIXInputRecord {
  std::int32_t user;
  DIGamepadBlock current, previous;
  double timers[32];  // one per flag bit
  BYTE mode;          // bit 0: the left trigger is held (pad mode 1, see GetPadMode)
  DWORD flags;        // 0x20000: the right trigger is held (pad mode 2); GetPadMode answers the full code
};

struct DIPadCaps {
  DIDEVCAPS caps;
  DWORD button_count;
};

constexpr BYTE KeypadEnterVk = 0xC3;

class DIApplication {
 public:
  // Creates the process-wide object (releasing a previous one) for the shell's program instance
  // and main window (ShellGlobals()); input is cleared while another window is active.
  static HRESULT Initialize();
  // The object, or null when there is none.
  static DIApplication* Instance();
  static void Release();
  // The input lock: set-up, pad selection, ranges, acquisition, polling and the key maps.
  static CRITICAL_SECTION* Lock();

  void SetMouseDevice();
  void SetKeyboardDevice();
  // user: 0..3 an XInput user, 4 and above automatic. S_FALSE when no pad was found.
  HRESULT SetPadDevice(const GUID* guid, int user);
  HRESULT SetPadRange();
  // flags bit 2: the pad.
  HRESULT SetAcquire(DWORD flags, bool acquire);
  // True when the message was WM_INPUT and consumed.
  bool OnRawInput(UINT message, WPARAM wParam, LPARAM lParam);
  void OnRawKey(UINT vk, bool up, const RAWKEYBOARD& event);
  void OnKeyMessage(UINT vk, bool up, LPARAM lParam);
  // Re-reads buttons and keys from the system (clear: zeroes them instead).
  HRESULT Update(bool clear);
  HRESULT Poll(DWORD device_mask);
  void ReportDevices() const;
  // 0 without a current pad record, else 3 (mode bit 0) or 2, reduced to bit 0 unless the
  // record's flags carry 0x20000.
  int GetPadMode() const;
  // The frame-request flag, read and cleared.
  bool TakeFrameRequest();
  // Down in this poll and up in the one before: a key code below 256, a pad button below 128.
  bool key_pressed(int code) const {
    return code >= 0 && code < 256 && (keys[code] & 0x80) != 0 && (previous_keys[code] & 0x80) == 0;
  }
  bool pad_pressed(int button) const {
    return button >= 0 && button < 128 && (pad.joy.rgbButtons[button] & 0x80) != 0 &&
           (previous_pad.joy.rgbButtons[button] & 0x80) == 0;
  }

  // Key maps and names.
  static void RebuildKeyMaps();
  static UINT ScanToVk(UINT scan, UINT flags);
  struct KeyInfo {
    UINT prefix;  // 0xE0 or 0
    UINT vk;
    UINT scan;
  };
  static KeyInfo DecodeKeyInfo(LPARAM info);
  static std::u16string GetKeyName(LPARAM info, UINT vk);
  static std::u16string GetKeyNameByVk(UINT vk);
  // kind: 0 the current device's table, 1 DirectInput, 2 XInput.
  static std::u16string GetButtonName(int button, int kind);

  // ---- The state record, read directly by the program ----------------------------------------
  IDirectInput8A* direct_input = nullptr;
  std::unique_ptr<DIKeyboardRecord> keyboard;
  std::unique_ptr<DIMouseRecord> mouse;
  IDirectInputDevice8A* pad_device = nullptr;
  std::unique_ptr<DIXInputRecord> xinput;  // the current pad record
  std::int32_t poll_count = 1;            // the input snapshot number; never 0
  BYTE frame_request = 0;                 // set whenever a key or button state byte changes
  HWND window = nullptr;
  BYTE keys[256] = {};
  BYTE previous_keys[256] = {};
  double repeat_delay = 0.5;
  double repeat_interval = 0.04;
  double running_time = 0.0;  // seconds, advanced by the frame loop
  DIMouseState mouse_state{};
  DIMouseState previous_mouse{};
  std::int32_t swap_buttons = 0;
  // 120, 60 and 59 when a wheel is present, else 0.
  std::int32_t wheel_notch = 0;
  std::int32_t wheel_threshold = 0;
  std::int32_t wheel_offset = 0;
  DIPadState pad{};
  DIPadState previous_pad{};
  DIPadCaps pad_caps{};
  std::int32_t axis_minimum = -1000;
  std::int32_t axis_maximum = 1000;
  std::int32_t direction_threshold = 500;
  double key_timers[256] = {};
  double mouse_timers[8] = {};
  double pad_timers[128] = {};
  double stick_timers[4] = {};  // combined stick left, right, up, down
  // Return and keypad Return pressed with Alt held: the window's chord (the screen-mode switch),
  // which the program never sees as a press of its own; they read as up until released.
  BYTE window_chord_keys[2] = {};

  ~DIApplication();

 private:
  DIApplication();
  void SetButtonState(BYTE& state, BYTE value);
  void OnRawMouse(const RAWMOUSE& mouse_data);
  void OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ClearInactive();
  HRESULT PollXInput();
  void SetPadModeFromTriggers();
  HRESULT PollDirectInput(bool* skip_timers);
  void CombineStick();
  void StepTimers();
  // Return and keypad Return pressed with Alt held read as up until they are released.
  void TakeWindowChords();
  HRESULT SelectXInput(int user);
  HRESULT SelectDirectInput(const GUID* guid);
  void DropPad();
  // The key-message form of the key's scan code (extended bit for E0 keys), 0 when unknown.
  static LPARAM KeyInfoOfVk(UINT vk);

  std::vector<BYTE> raw_buffer_;
};

// Both values, or the significant one (first preferred), per axis, clamped to [minimum, maximum].
void MergeStick(std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2, std::int32_t minimum,
                std::int32_t maximum, std::int32_t* out_x, std::int32_t* out_y);
// An XInput reading as the unified joystick layout, axes in [minimum, maximum].
void XInputToJoyState(const DIGamepadBlock& gamepad, std::int32_t minimum, std::int32_t maximum, DIJOYSTATE2* state);
// All zero, POVs centred.
void ClearPadState(DIPadState* state);
// Hold timers step; see the top of this file.
void StepHoldTimer(double& timer, bool down_now, bool down_before, double now, double first, double repeat);
// Mouse-button and modifier mask: 1 left, 2 right, 4 Shift, 8 Control, 16 middle, 32 X1, 64 X2.
DWORD GetMouseKeyFlags();
bool IsMouseOrPadVk(UINT vk);

}  // namespace tovrane
