// Raw input for the keyboard and the mouse: after RegisterRawInputDevices, every key and mouse
// event also arrives as WM_INPUT whose lParam names a record read with GetRawInputData.
// Records keep the Windows layout of a 64-bit process.
#pragma once

#include "platform/kernel/types.h"

ZERIN_DECLARE_HANDLE(HRAWINPUT);

constexpr DWORD RIDEV_REMOVE = 0x00000001;
constexpr DWORD RIDEV_EXCLUDE = 0x00000010;
constexpr DWORD RIDEV_PAGEONLY = 0x00000020;
constexpr DWORD RIDEV_NOLEGACY = 0x00000030;
constexpr DWORD RIDEV_INPUTSINK = 0x00000100;
constexpr DWORD RIDEV_CAPTUREMOUSE = 0x00000200;
constexpr DWORD RIDEV_NOHOTKEYS = 0x00000200;
constexpr DWORD RIDEV_APPKEYS = 0x00000400;
constexpr DWORD RIDEV_EXINPUTSINK = 0x00001000;
constexpr DWORD RIDEV_DEVNOTIFY = 0x00002000;

constexpr USHORT HID_USAGE_PAGE_GENERIC = 0x01;
constexpr USHORT HID_USAGE_GENERIC_MOUSE = 0x02;
constexpr USHORT HID_USAGE_GENERIC_KEYBOARD = 0x06;

constexpr DWORD RIM_TYPEMOUSE = 0;
constexpr DWORD RIM_TYPEKEYBOARD = 1;
constexpr DWORD RIM_TYPEHID = 2;
constexpr WPARAM RIM_INPUT = 0;
constexpr WPARAM RIM_INPUTSINK = 1;

constexpr UINT RID_INPUT = 0x10000003;
constexpr UINT RID_HEADER = 0x10000005;

// RAWKEYBOARD.Flags
constexpr USHORT RI_KEY_MAKE = 0;
constexpr USHORT RI_KEY_BREAK = 1;
constexpr USHORT RI_KEY_E0 = 2;
constexpr USHORT RI_KEY_E1 = 4;
// RAWMOUSE.usFlags
constexpr USHORT MOUSE_MOVE_RELATIVE = 0;
constexpr USHORT MOUSE_MOVE_ABSOLUTE = 1;
// RAWMOUSE.usButtonFlags
constexpr USHORT RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
constexpr USHORT RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
constexpr USHORT RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr USHORT RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr USHORT RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr USHORT RI_MOUSE_BUTTON_5_UP = 0x0200;
constexpr USHORT RI_MOUSE_WHEEL = 0x0400;
constexpr USHORT RI_MOUSE_HWHEEL = 0x0800;

struct RAWINPUTDEVICE {
  USHORT usUsagePage;
  USHORT usUsage;
  DWORD dwFlags;
  HWND hwndTarget;
};
struct RAWINPUTHEADER {
  DWORD dwType;
  DWORD dwSize;
  HANDLE hDevice;
  WPARAM wParam;
};
struct RAWMOUSE {
  USHORT usFlags;
  union {
    ULONG ulButtons;
    struct {
      USHORT usButtonFlags;
      USHORT usButtonData;
    };
  };
  ULONG ulRawButtons;
  LONG lLastX;
  LONG lLastY;
  ULONG ulExtraInformation;
};
struct RAWKEYBOARD {
  USHORT MakeCode;
  USHORT Flags;
  USHORT Reserved;
  USHORT VKey;
  UINT Message;
  ULONG ExtraInformation;
};
struct RAWHID {
  DWORD dwSizeHid;
  DWORD dwCount;
  BYTE bRawData[1];
};
struct RAWINPUT {
  RAWINPUTHEADER header;
  union {
    RAWMOUSE mouse;
    RAWKEYBOARD keyboard;
    RAWHID hid;
  } data;
};
static_assert(sizeof(RAWINPUTHEADER) == 24 && sizeof(RAWMOUSE) == 24 && sizeof(RAWKEYBOARD) == 16,
              "raw-input records keep their 64-bit Windows sizes");

// Registers (or with RIDEV_REMOVE and no target, unregisters) the generic keyboard and mouse.
// Other usages are accepted and never produce input. cbSize must be sizeof(RAWINPUTDEVICE).
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size);
UINT GetRegisteredRawInputDevices(RAWINPUTDEVICE* devices, UINT* count, UINT size);
// With data null, *size receives the bytes needed and 0 is answered; a buffer too small answers
// (UINT)-1 with ERROR_INSUFFICIENT_BUFFER. A record stays readable for the last 256 records.
UINT GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, UINT* size, UINT header_size);
