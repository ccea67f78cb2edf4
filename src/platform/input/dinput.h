// DirectInput 8 for game controllers: the devices are the pads of game_pads.h, shown as a
// standard game pad (X/Y left stick, Rx/Ry right stick, Z the triggers, POV 0 the D-pad, ten
// buttons A, B, X, Y, LB, RB, Back, Start, left and right thumb). Keyboard and mouse devices
// are not offered; the engine reads them through raw input.
#pragma once

#include "platform/kernel/types.h"

// Declares the DirectInput 8 names, records and interfaces through which a caller finds a game
// controller, sets it up and reads it. Control starts at DirectInput8Create, which hands out an
// IDirectInput8A; EnumDevices passes a DIDEVICEINSTANCEA for a pad to a callback, and its
// guidInstance goes to CreateDevice to get an IDirectInputDevice8A. That device is given a data
// format and cooperative level, is acquired, and then fills a DIJOYSTATE or DIJOYSTATE2.
// Properties travel separately, in records that begin with a DIPROPHEADER.
constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DI_OK = S_OK;
// DI_NOEFFECT is a success code like DI_OK, so a SUCCEEDED test cannot tell them apart; compare
// with the exact value where the difference matters, as with GetDeviceStatus.
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = E_ACCESSDENIED;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
// Codes of the form 0x8007nnnn carry a Win32 error number in their low 16 bits, here 2. The cast
// is needed because the literal exceeds the signed range, and the set top bit is what makes the
// value test as a failure.
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_UNPLUGGED = static_cast<HRESULT>(0x80040209u);

constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// In the DirectInput layout dwDevType holds the type in its low byte and the subtype in the next
// one: 0x15 | (0x02 << 8) is 0x0215, and DIDEVTYPE_HID makes it 0x00010215.
constexpr BYTE DI8DEVTYPE_GAMEPAD = 0x15;
constexpr BYTE DI8DEVTYPEGAMEPAD_STANDARD = 0x02;
constexpr DWORD DIDEVTYPE_HID = 0x00010000;
constexpr DWORD DIDC_ATTACHED = 0x00000001;
constexpr DWORD DIDC_POLLEDDEVICE = 0x00000002;
constexpr DWORD DIDC_EMULATED = 0x00000004;

// A cooperative level joins one flag of the first pair with one of the second, for example
// DISCL_NONEXCLUSIVE | DISCL_BACKGROUND = 0xA.
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr DWORD DISCL_BACKGROUND = 0x8;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// DIDFT_ALL is zero, so it can't be found with a bit test; a filter has to compare the kind bits
// with it as a case of its own.
constexpr DWORD DIDFT_ALL = 0x00000000;
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
// This is both axis bits together (1 | 2), just as DIDFT_BUTTON is both button bits (4 | 8), so
// one mask matches either kind.
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
// An object id keeps its kind in bits 0-7 and its instance number in bits 8-23. Button 3 is
// DIDFT_MAKEINSTANCE(3) | DIDFT_PSHBUTTON = 0x304, from which DIDFT_GETINSTANCE gives 3 and
// DIDFT_GETTYPE gives 4. Bits of n above the low 16 are dropped.
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n) { return (n & 0xFFFF) << 8; }
constexpr DWORD DIDFT_GETINSTANCE(DWORD type) { return (type >> 8) & 0xFFFF; }
constexpr DWORD DIDFT_GETTYPE(DWORD type) { return type & 0xFF; }

// These values go in dwHow and decide how dwObj is read: the whole device, an offset in the data
// format, or an object id built as above.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr LONG DIPROPRANGE_NOMIN = static_cast<LONG>(0x80000000u);
constexpr LONG DIPROPRANGE_NOMAX = 0x7FFFFFFF;

// Properties are named by small numbers that take the place of a GUID pointer.
using DIPROPERTY = const GUID*;
// These pointers hold small integers, not addresses, so compare them by value and never
// dereference them. They are const and not constexpr because reinterpret_cast is not allowed in a
// constant expression.
inline const DIPROPERTY DIPROP_RANGE = reinterpret_cast<DIPROPERTY>(4);
inline const DIPROPERTY DIPROP_DEADZONE = reinterpret_cast<DIPROPERTY>(5);
inline const DIPROPERTY DIPROP_SATURATION = reinterpret_cast<DIPROPERTY>(6);
inline const DIPROPERTY DIPROP_INSTANCENAME = reinterpret_cast<DIPROPERTY>(13);
inline const DIPROPERTY DIPROP_PRODUCTNAME = reinterpret_cast<DIPROPERTY>(14);
inline const DIPROPERTY DIPROP_JOYSTICKID = reinterpret_cast<DIPROPERTY>(15);

inline constexpr GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
inline constexpr GUID IID_IDirectInputDevice8A = {0x54D41080, 0xDC15, 0x4833, {0xA4, 0x1B, 0x74, 0x8F, 0x73, 0xA3, 0x81, 0x79}};
inline constexpr GUID GUID_XAxis = {0xA36D02E0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_YAxis = {0xA36D02E1, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_ZAxis = {0xA36D02E2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RxAxis = {0xA36D02F4, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_RyAxis = {0xA36D02F5, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_Button = {0xA36D02F0, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr GUID GUID_POV = {0xA36D02F2, 0xC9F3, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The offsets follow from 4-byte fields: the axes start at 0, the sliders at 24, the POVs at 32
// and the buttons at 48, which gives 80 bytes in all.
struct DIJOYSTATE {
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  // By DirectInput convention a POV is an angle in hundredths of a degree clockwise from up, so
  // right is 9000, and a centred one is 0xFFFFFFFF.
  DWORD rgdwPOV[4];
  // By DirectInput convention the high bit (0x80) of a byte means that the button is down.
  BYTE rgbButtons[32];
};
// The first 80 bytes match DIJOYSTATE, so axes, POVs and the first 32 buttons have the same
// offsets in both. The longer button array ends at 176, and three further blocks of 32 bytes bring
// the size to 272.
struct DIJOYSTATE2 {
  LONG lX, lY, lZ, lRx, lRy, lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];
  BYTE rgbButtons[128];
  LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
  LONG rglVSlider[2];
  LONG lAX, lAY, lAZ, lARx, lARy, lARz;
  LONG rglASlider[2];
  LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
  LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE) == 80 && sizeof(DIJOYSTATE2) == 272, "joystick states keep their sizes");

struct DIOBJECTDATAFORMAT {
  const GUID* pguid;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
};
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwObjSize;
  DWORD dwFlags;
  DWORD dwDataSize;
  DWORD dwNumObjs;
  const DIOBJECTDATAFORMAT* rgodf;
};
// The two predefined joystick formats; the devices accept no other.
extern const DIDATAFORMAT c_dfDIJoystick;
extern const DIDATAFORMAT c_dfDIJoystick2;

struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
  DWORD dwFFSamplePeriod;
  DWORD dwFFMinTimeResolution;
  DWORD dwFirmwareRevision;
  DWORD dwHardwareRevision;
  DWORD dwFFDriverVersion;
};
struct DIDEVICEINSTANCEA {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType;
  CHAR tszInstanceName[260];
  CHAR tszProductName[260];
  GUID guidFFDriver;
  WORD wUsagePage;
  WORD wUsage;
};
struct DIDEVICEOBJECTINSTANCEA {
  DWORD dwSize;
  GUID guidType;
  DWORD dwOfs;
  DWORD dwType;
  DWORD dwFlags;
  CHAR tszName[260];
  DWORD dwFFMaxForce;
  DWORD dwFFForceResolution;
  WORD wCollectionNumber;
  WORD wDesignatorIndex;
  WORD wUsagePage;
  WORD wUsage;
  DWORD dwDimension;
  WORD wExponent;
  WORD wReportId;
};
static_assert(sizeof(DIDEVCAPS) == 44 && sizeof(DIDEVICEINSTANCEA) == 580 && sizeof(DIDEVICEOBJECTINSTANCEA) == 316,
              "device records keep their sizes");

// This is the first member of every property record below, which lets GetProperty and SetProperty
// take a DIPROPHEADER pointer for all of them. dwSize is the size of the whole record (20 for
// DIPROPDWORD, 24 for DIPROPRANGE), while dwHeaderSize is that of this header, 16.
struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;
  DWORD dwHow;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};
struct DIPROPSTRING {
  DIPROPHEADER diph;
  WCHAR wsz[260];
};

using LPDIENUMDEVICESCALLBACKA = BOOL (*)(const DIDEVICEINSTANCEA* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACKA = BOOL (*)(const DIDEVICEOBJECTINSTANCEA* object, void* context);

class IDirectInputDevice8A {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
  // Objects of the given DIDFT_ kinds (DIDFT_ALL for every one), in order: axes, POV, buttons.
  virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) = 0;
  virtual HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) = 0;
  virtual HRESULT SetProperty(DIPROPERTY property, const DIPROPHEADER* header) = 0;
  virtual HRESULT Acquire() = 0;
  virtual HRESULT Unacquire() = 0;
  // The size goes with the chosen format: 80 bytes for c_dfDIJoystick and 272 for c_dfDIJoystick2.
  virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
  virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) = 0;
  virtual HRESULT Poll() = 0;

 protected:
  // The destructor is protected, so deleting through an interface pointer does not compile;
  // callers give up a reference with Release.
  virtual ~IDirectInputDevice8A() = default;
};
using LPDIRECTINPUTDEVICE8A = IDirectInputDevice8A*;

class IDirectInput8A {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, void* outer) = 0;
  virtual HRESULT EnumDevices(DWORD device_class, LPDIENUMDEVICESCALLBACKA callback, void* context, DWORD flags) = 0;
  // DI_OK when attached, DI_NOEFFECT when known but not attached, DIERR_DEVICENOTREG otherwise.
  virtual HRESULT GetDeviceStatus(REFGUID instance) = 0;

 protected:
  virtual ~IDirectInput8A() = default;
};
using LPDIRECTINPUT8A = IDirectInput8A*;

// Only IID_IDirectInput8A at version 0x0800 is offered.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** object, void* outer);
