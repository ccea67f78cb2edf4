// The input object's life: creation with DirectInput, the mouse and keyboard records with their
// raw-input registration, release, and the small queries on the object.
#include <atomic>

#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/input/raw_input.h"
#include "platform/windows/window.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {
// Instance reads this without taking the lock, while Initialize and Release change it under the
// lock. A pointer obtained earlier is invalid once Release has deleted the object.
std::atomic<DIApplication*> instance{nullptr};

bool register_raw(USHORT usage, DWORD flags) {
  // The null target makes raw input follow the keyboard focus; RIDEV_REMOVE also requires it to be
  // null.
  const RAWINPUTDEVICE device{HID_USAGE_PAGE_GENERIC, usage, flags, nullptr};
  return RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

// Reads GetLastError itself, so it must be called straight after the failed registration.
void log_raw_failure(const char* label) {
  LogPrintfA("%s: RawInput initialize error. 0x%08x", label, HRESULT_FROM_WIN32(GetLastError()));
}
}  // namespace

DIApplication::DIApplication() { ClearPadState(&pad), ClearPadState(&previous_pad); }

DIApplication::~DIApplication() = default;

// The section is created on first use and never deleted, so it outlives each input object. A
// thread may enter it again while holding it, which Initialize relies on when it calls Release and
// RebuildKeyMaps.
CRITICAL_SECTION* DIApplication::Lock() {
  static CRITICAL_SECTION* const section = [] {
    auto* s = new CRITICAL_SECTION;
    InitializeCriticalSection(s);
    return s;
  }();
  return section;
}

DIApplication* DIApplication::Instance() { return instance.load(); }

HRESULT DIApplication::Initialize() {
  scoped_lock_t lock(Lock());
  Release();
  auto* object = new DIApplication;
  RebuildKeyMaps();
  // Stored before DirectInput is created, so that the Release call on failure finds this object
  // and deletes it.
  instance.store(object);
  void* created = nullptr;
  const HRESULT hr =
      DirectInput8Create(ShellGlobals().ModuleInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr);
  if (FAILED(hr)) {
    Release();
    LogPrintfA("%s: %s", "DIApplication::Initialize", GetHResultText(hr));
    return hr;
  }
  object->direct_input = static_cast<IDirectInput8A*>(created);
  object->window = ShellGlobals().MainWindow;
  return hr;
}

void DIApplication::Release() {
  scoped_lock_t lock(Lock());
  DIApplication* object = instance.load();
  if (!object) return;
  if (object->keyboard) register_raw(HID_USAGE_GENERIC_KEYBOARD, RIDEV_REMOVE);
  if (object->mouse) register_raw(HID_USAGE_GENERIC_MOUSE, RIDEV_REMOVE);
  object->DropPad();
  if (object->direct_input) object->direct_input->Release();
  instance.store(nullptr);
  delete object;
}

void DIApplication::SetMouseDevice() {
  // A failed registration is not fatal: with raw at 0, OnRawInput feeds the record from ordinary
  // mouse messages instead.
  const bool raw = register_raw(HID_USAGE_GENERIC_MOUSE, 0);
  if (!raw) log_raw_failure("DIApplication::SetMouseDevice");
  mouse = std::make_unique<DIMouseRecord>();
  *mouse = DIMouseRecord{};
  mouse->raw = raw ? 1 : 0;
  swap_buttons = GetSystemMetrics(SM_SWAPBUTTON);
  const bool wheel = GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0;
  wheel_notch = wheel ? 120 : 0;
  wheel_threshold = wheel ? 60 : 0;
  wheel_offset = wheel ? 59 : 0;
}

void DIApplication::SetKeyboardDevice() {
  const bool raw = register_raw(HID_USAGE_GENERIC_KEYBOARD, 0);
  if (!raw) log_raw_failure("DIApplication::SetKeyboardDevice");
  keyboard = std::make_unique<DIKeyboardRecord>();
  *keyboard = DIKeyboardRecord{};
  keyboard->raw = raw ? 1 : 0;
  DWORD value = 0;
  // The setting runs from 0 to 3 in quarter-second steps, so 1 gives 0.5 s and 3 gives 1 s.
  repeat_delay = SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &value, 0) ? (value + 1) * 0.25 : 0.5;
  // The setting runs from 0 to 31: 0 gives 1.2 / 2.5 = 0.48 s between repeats, 31 gives 1.2 / 30 =
  // 0.04 s.
  repeat_interval =
      SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &value, 0) ? 1.2 / (value * 27.5 / 31.0 + 2.5) : 0.04;
}

void DIApplication::SetButtonState(BYTE& state, BYTE value) {
  // Repeated key-down messages for a held key write the same value and so request no frame.
  if (state == value) return;
  state = value;
  frame_request = 1;
}

bool DIApplication::TakeFrameRequest() {
  const bool wanted = frame_request != 0;
  frame_request = 0;
  return wanted;
}

int DIApplication::GetPadMode() const {
  if (!xinput) return 0;
  // Left trigger alone gives 3, cut to 1 below; right alone gives 2, both give 3, and neither
  // gives 2 cut to 0.
  const int mode = (xinput->mode & 1) ? 3 : 2;
  return (xinput->flags & 0x20000) ? mode : (mode & 1);
}

}  // namespace tovrane
