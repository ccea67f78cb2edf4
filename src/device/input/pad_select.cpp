// Choosing the pad: an XInput user (given, or the first that answers), else a DirectInput game
// controller (given by instance, or the attached one with the smallest joystick id); its axis
// ranges, acquisition, and the device report for the log.
#include "device/input/input_state.h"
#include "platform/kernel/codepage.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {
void log_failure(const char* label, HRESULT hr) { LogPrintfA("%s: %s", label, GetHResultText(hr)); }

// Carries the enumeration's result: best holds one reference, which passes to whoever reads it
// after EnumDevices returns, and best_id means something only while best is set.
struct PadSearch {
  IDirectInput8A* direct_input;
  IDirectInputDevice8A* best = nullptr;
  DWORD best_id = 0;
};

// Keeps the device with the smallest joystick id and releases the others. With ids 2, 1, 3 the
// second replaces the first and the third is dropped; on equal ids the earlier one stays. A device
// that can't be created or gives no id is passed over without ending the search.
BOOL EnumPadCallback(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* search = static_cast<PadSearch*>(context);
  IDirectInputDevice8A* device = nullptr;
  if (FAILED(search->direct_input->CreateDevice(instance->guidInstance, &device, nullptr))) return DIENUM_CONTINUE;
  DIPROPDWORD id{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 0};
  if (FAILED(device->GetProperty(DIPROP_JOYSTICKID, &id.diph)) || (search->best && id.dwData >= search->best_id)) {
    device->Release();
    return DIENUM_CONTINUE;
  }
  if (search->best) search->best->Release();
  search->best = device;
  search->best_id = id.dwData;
  // No id is smaller than 0, so the search can end here.
  return id.dwData == 0 ? DIENUM_STOP : DIENUM_CONTINUE;
}

// EnumObjects doesn't hand back an error met inside its callback, so hr carries the last
// SetProperty result out. It stays S_OK when the device lists no axes.
struct RangeSetting {
  IDirectInputDevice8A* device;
  LONG minimum, maximum;
  HRESULT hr = S_OK;
};

BOOL EnumAxisCallback(const DIDEVICEOBJECTINSTANCEA* object, void* context) {
  auto* setting = static_cast<RangeSetting*>(context);
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID}, setting->minimum,
                    setting->maximum};
  setting->hr = setting->device->SetProperty(DIPROP_RANGE, &range.diph);
  return FAILED(setting->hr) ? DIENUM_STOP : DIENUM_CONTINUE;
}

const char* device_type_text(BYTE type) {
  switch (type) {
    case 0x12: return "mouse";
    case 0x13: return "keyboard";
    case 0x14: return "joystick";
    case 0x15: return "game pad";
    case 0x16: return "steering type";
    case 0x17: return "for Flight Simulator";
    case 0x18: return "for 1st person";
    case 0x1A: return "screen pointer";
    case 0x1B: return "remote control device";
    case 0x1C: return "supplemental";
    default: return "unknown";
  }
}

void write_gated(const char* line) {
  if (GetLogSwitch()) WriteLogA(CP_UTF8, line, true);
}
}  // namespace

// Clears both pad kinds, so that at most one of pad_device and xinput is set when a new choice
// begins.
void DIApplication::DropPad() {
  pad_caps = DIPadCaps{};
  if (pad_device) {
    pad_device->Unacquire();
    pad_device->Release();
    pad_device = nullptr;
  }
  xinput.reset();
}

// A user without a connected pad is still selected and given capabilities, just without the
// attached flag. The figures match what XInputToJoyState fills: X, Y, Z, Rx and Ry, ten buttons
// and one hat.
HRESULT DIApplication::SelectXInput(int user) {
  xinput = std::make_unique<DIXInputRecord>();
  *xinput = DIXInputRecord{};
  xinput->user = user;
  XINPUT_CAPABILITIES caps{};
  const DWORD error = XInputGetCapabilities(static_cast<DWORD>(user), XINPUT_FLAG_GAMEPAD, &caps);
  if (error != ERROR_SUCCESS && error != ERROR_DEVICE_NOT_CONNECTED) return S_OK;
  pad_caps.caps.dwSize = 48;
  pad_caps.caps.dwFlags = error == ERROR_SUCCESS ? DIDC_ATTACHED : 0;
  pad_caps.caps.dwDevType = 0x215;
  pad_caps.caps.dwAxes = 5;
  pad_caps.caps.dwButtons = 10;
  pad_caps.caps.dwPOVs = 1;
  pad_caps.button_count = 10;
  // Has no effect on an XInput pad: DropPad has left pad_device null, and SetAcquire then returns
  // at once.
  SetAcquire(4, true);
  return SetPadRange();
}

// Returns S_FALSE when the search succeeds but finds no controller. The device stays in a local
// until each setup call has succeeded, so a failure leaves pad_device null.
HRESULT DIApplication::SelectDirectInput(const GUID* guid) {
  if (!direct_input) return E_FAIL;
  IDirectInputDevice8A* device = nullptr;
  HRESULT hr = S_OK;
  if (guid) {
    hr = direct_input->CreateDevice(*guid, &device, nullptr);
  } else {
    PadSearch search{direct_input};
    hr = direct_input->EnumDevices(DI8DEVCLASS_GAMECTRL, EnumPadCallback, &search, DIEDFL_ATTACHEDONLY);
    // Taken over even when the enumeration failed, so that the failure branch below releases it.
    device = search.best;
    if (SUCCEEDED(hr) && !device) return S_FALSE;
  }
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof info;
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  // The format has to be set before the device can be acquired, and it makes the device report its
  // state as a DIJOYSTATE2.
  if (SUCCEEDED(hr)) hr = device->SetDataFormat(&c_dfDIJoystick2);
  if (SUCCEEDED(hr)) hr = device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  if (SUCCEEDED(hr)) hr = device->GetDeviceInfo(&info);
  if (SUCCEEDED(hr)) hr = device->GetCapabilities(&caps);
  if (FAILED(hr)) {
    if (device) device->Unacquire(), device->Release();
    log_failure("DIApplication::SetPadDevice", hr);
    return hr;
  }
  pad_caps.caps = caps;
  pad_caps.button_count = caps.dwButtons;
  pad_device = device;
  // The result is not passed on: the pad stays selected even if it can't be acquired yet, for
  // instance while the window is in the background.
  SetAcquire(4, true);
  return SetPadRange();
}

// A valid user number wins over the guid, and one out of range counts as none. The XInput users
// are probed only when neither is given, so a guid alone leads straight to DirectInput. The old
// pad is dropped first, so a failed choice leaves no pad selected.
HRESULT DIApplication::SetPadDevice(const GUID* guid, int user) {
  // SetAcquire and SetPadRange take this lock again further down, so it has to be re-entrant.
  scoped_lock_t lock(Lock());
  DropPad();
  int chosen = user >= 0 && user < static_cast<int>(XUSER_MAX_COUNT) ? user : -1;
  if (chosen < 0 && !guid) {
    for (DWORD u = 0; u < XUSER_MAX_COUNT && chosen < 0; ++u) {
      XINPUT_CAPABILITIES caps{};
      if (XInputGetCapabilities(u, XINPUT_FLAG_GAMEPAD, &caps) == ERROR_SUCCESS) chosen = static_cast<int>(u);
    }
  }
  return chosen >= 0 ? SelectXInput(chosen) : SelectDirectInput(guid);
}

// Sets -1000 to 1000 on each axis. axis_minimum and axis_maximum change only on full success, so
// they keep describing the range in force.
HRESULT DIApplication::SetPadRange() {
  scoped_lock_t lock(Lock());
  if (xinput) {
    axis_minimum = -1000, axis_maximum = 1000;
    return S_OK;
  }
  if (!pad_device) return E_FAIL;
  RangeSetting setting{pad_device, -1000, 1000};
  const HRESULT listed = pad_device->EnumObjects(EnumAxisCallback, &setting, DIDFT_AXIS);
  if (SUCCEEDED(listed) && SUCCEEDED(setting.hr)) {
    axis_minimum = -1000, axis_maximum = 1000;
    return S_OK;
  }
  if (FAILED(setting.hr)) log_failure("DIApplication::SetPadRange", setting.hr);
  if (FAILED(listed)) log_failure("DIApplication::SetPadRange", listed);
  // Some axes may already have the new range when a later one fails, so the former range is put
  // back on them. The result of this second pass is ignored.
  RangeSetting previous{pad_device, axis_minimum, axis_maximum};
  pad_device->EnumObjects(EnumAxisCallback, &previous, DIDFT_AXIS);
  return FAILED(setting.hr) ? setting.hr : listed;
}

// Only flag 4 concerns the pad; without it, or without a DirectInput device, there is nothing to
// do and the call succeeds.
HRESULT DIApplication::SetAcquire(DWORD flags, bool acquire) {
  scoped_lock_t lock(Lock());
  if (!pad_device || !(flags & 4)) return S_OK;
  HRESULT hr;
  do {
    hr = acquire ? pad_device->Acquire() : pad_device->Unacquire();
  } while (hr == DIERR_INPUTLOST);
  // Access denied is what a foreground device answers while another window is in front, so it is
  // returned but not logged.
  if (FAILED(hr) && hr != E_ACCESSDENIED) log_failure("DIApplication::SetAcquire", hr);
  return hr;
}

void DIApplication::ReportDevices() const {
  const char* type = "game pad";
  if (xinput) {
    write_gated("Game Controller: XInput");
    LogPrintfA("  User index: %d", xinput->user);
  } else if (!pad_device) {
    write_gated("Game Controller: No devices.");
    return;
  } else {
    write_gated("Game Controller: DirectInput");
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof info;
    if (SUCCEEDED(pad_device->GetDeviceInfo(&info)))
      LogPrintfA("  Device name: %s(%s)", info.tszProductName, info.tszInstanceName);
    LogPrintfA("  Firmware Revision: %d", static_cast<int>(pad_caps.caps.dwFirmwareRevision));
    LogPrintfA("  Hardware Revision: %d", static_cast<int>(pad_caps.caps.dwHardwareRevision));
    LogPrintfA("  Driver Version: %d", static_cast<int>(pad_caps.caps.dwFFDriverVersion));
    // The low byte of dwDevType is the type and the next one the subtype: 0x215 is type 0x15,
    // subtype 0x02.
    type = device_type_text(static_cast<BYTE>(pad_caps.caps.dwDevType & 0xFF));
  }
  LogPrintfA("  Device Type: %s (0x%02x, sub:0x%02x)", type, pad_caps.caps.dwDevType & 0xFF,
             (pad_caps.caps.dwDevType >> 8) & 0xFF);
  LogPrintfA("  Axes: %d", static_cast<int>(pad_caps.caps.dwAxes));
  LogPrintfA("  Buttons: %d", static_cast<int>(pad_caps.caps.dwButtons));
  LogPrintfA("  POVs: %d", static_cast<int>(pad_caps.caps.dwPOVs));
}

}  // namespace tovrane
