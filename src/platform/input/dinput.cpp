// DirectInput 8 over the pad slots: each connected pad is one game-controller device named by its
// instance GUID. Devices read their pad when polled, scale the axes to the ranges set on them
// (dead zone and saturation included) and lose acquisition when their pad is unplugged or, for a
// foreground device, when their window is no longer the foreground window.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/input/dinput.h"
#include "platform/input/game_pads.h"
#include "platform/windows/window.h"

// Presents connected pads through DirectInput's interfaces. DirectInput8Create returns the root
// object, whose EnumDevices lists pads and whose CreateDevice binds a PadDevice to an instance
// GUID. A device needs SetDataFormat and then Acquire before its state can be read. Each read
// takes a new snapshot through refresh, and current_state turns that into a joystick structure
// using the per-axis settings. These two format objects are also the only ones a device accepts.
const DIDATAFORMAT c_dfDIJoystick = {24, 16, 0x1 /* DIDF_ABSAXIS */, sizeof(DIJOYSTATE), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick2 = {24, 16, 0x1 /* DIDF_ABSAXIS */, sizeof(DIJOYSTATE2), 0, nullptr};

namespace {
using platform::pads::PadSnapshot;
// An axis index has several uses that must stay in step: the GUID and name tables, the settings in
// axes_, the object instance number and, times four, the offset in the joystick structure.
constexpr int kAxes = 5;  // X, Y, Z, Rx, Ry
constexpr int kButtons = 10;
constexpr DWORD kDevType = DI8DEVTYPE_GAMEPAD | (DI8DEVTYPEGAMEPAD_STANDARD << 8) | DIDEVTYPE_HID;
const GUID* const kAxisGuids[kAxes] = {&GUID_XAxis, &GUID_YAxis, &GUID_ZAxis, &GUID_RxAxis, &GUID_RyAxis};
const char* const kAxisNames[kAxes] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation"};
// The position in this list is the button number reported to callers, so reordering it would
// change existing button bindings.
constexpr PadButton kButtonOrder[kButtons] = {PadButton::A, PadButton::B, PadButton::X, PadButton::Y,
                                              PadButton::LeftShoulder, PadButton::RightShoulder, PadButton::Back,
                                              PadButton::Start, PadButton::LeftStick, PadButton::RightStick};

int find_slot(const GUID& instance, PadSnapshot* snapshot) { return platform::pads::FindPad(instance, snapshot); }

void copy_name(CHAR* target, const std::string& name) {
  // Longer names are cut to 259 characters, which leaves one for the terminating zero.
  const std::size_t n = std::min<std::size_t>(name.size(), 259);
  std::memcpy(target, name.data(), n);
  target[n] = 0;
}

DIDEVICEINSTANCEA describe(const PadSnapshot& pad) {
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof info;
  info.guidInstance = pad.instance;
  // The first field packs the vendor in the low word and the product in the high word: 0x1234 and
  // 0x5678 give 0x56781234. Pads of one model thus share a product GUID but differ in
  // guidInstance.
  info.guidProduct = GUID{MAKELONG(pad.vendor, pad.product), 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
  info.dwDevType = kDevType;
  copy_name(info.tszInstanceName, pad.name);
  copy_name(info.tszProductName, pad.name);
  info.wUsagePage = 1;
  info.wUsage = 5;
  return info;
}

// The hat in hundredths of a degree clockwise from up; opposite directions cancel.
DWORD pov_of(const PadSnapshot& pad) {
  const auto down = [&](PadButton b) { return pad.buttons[static_cast<int>(b)] ? 1 : 0; };
  const int x = down(PadButton::DPadRight) - down(PadButton::DPadLeft);
  const int y = down(PadButton::DPadDown) - down(PadButton::DPadUp);
  if (x == 0 && y == 0) return 0xFFFFFFFFu;
  // Rows run from up to down and columns from left to right. Up with right gives x = 1 and y = -1,
  // hence table[0][2] = 4500. The middle entry is never read, since the centred hat returned
  // above.
  constexpr DWORD table[3][3] = {{31500, 0, 4500}, {27000, 0, 9000}, {22500, 18000, 13500}};
  return table[y + 1][x + 1];
}

class PadDevice final : public IDirectInputDevice8A {
 public:
  PadDevice(const PadSnapshot& pad, int slot) : pad_(pad), instance_(pad.instance), joystick_id_(slot) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IDirectInputDevice8A)) return E_NOINTERFACE;
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetCapabilities(DIDEVCAPS* caps) override {
    // The shorter size of 24 is accepted as well. The answer is built in a full structure and only
    // as many bytes as the caller declared are copied, so a short buffer is not overrun.
    if (!caps || (caps->dwSize != sizeof(DIDEVCAPS) && caps->dwSize != 24)) return DIERR_INVALIDPARAM;
    DIDEVCAPS full{};
    full.dwSize = caps->dwSize;
    full.dwFlags = connected() ? DIDC_ATTACHED : 0;
    full.dwDevType = kDevType;
    full.dwAxes = kAxes;
    full.dwButtons = kButtons;
    full.dwPOVs = 1;
    std::memcpy(caps, &full, caps->dwSize);
    return DI_OK;
  }

  HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) override;
  HRESULT GetProperty(DIPROPERTY property, DIPROPHEADER* header) override;
  HRESULT SetProperty(DIPROPERTY property, const DIPROPHEADER* header) override;

  HRESULT Acquire() override {
    // A size of 0 means that no data format was set yet, and without one GetDeviceState could not
    // tell what to copy.
    if (format_size_ == 0) return DIERR_INVALIDPARAM;
    if (acquired_) return DI_NOEFFECT;
    if (!connected()) return DIERR_UNPLUGGED;
    if (!in_foreground()) return DIERR_OTHERAPPHASPRIO;
    acquired_ = true;
    return DI_OK;
  }
  HRESULT Unacquire() override {
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    return DI_OK;
  }
  HRESULT Poll() override { return refresh(); }
  HRESULT GetDeviceState(DWORD size, void* data) override {
    // The size must equal that of the chosen format, which keeps the copy below within both the
    // caller's buffer and the local state.
    if (!data || size != format_size_) return DIERR_INVALIDPARAM;
    const HRESULT hr = refresh();
    if (FAILED(hr)) return hr;
    DIJOYSTATE2 state = current_state();
    // DIJOYSTATE is the leading part of DIJOYSTATE2, so copying the first bytes serves both
    // formats.
    std::memcpy(data, &state, size);
    return DI_OK;
  }
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override {
    if (!format) return DIERR_INVALIDPARAM;
    // The format stays fixed while acquired, so readers can rely on one state size; call Unacquire
    // before changing it.
    if (acquired_) return DIERR_ACQUIRED;
    // Formats are recognised by address, so a copy with equal contents is refused.
    if (format != &c_dfDIJoystick && format != &c_dfDIJoystick2) return DIERR_UNSUPPORTED;
    format_size_ = format->dwDataSize;
    return DI_OK;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override {
    // Exactly one flag of each pair must be set; giving both or neither is an error.
    const bool one_mode = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
    const bool one_time = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
    if (!one_mode || !one_time) return DIERR_INVALIDPARAM;
    if ((flags & DISCL_FOREGROUND) && !IsWindow(window)) return E_HANDLE;
    // The window is remembered for in_foreground, which consults it just for foreground devices.
    // Nothing is stored when the arguments were refused.
    window_ = window;
    cooperation_ = flags;
    return DI_OK;
  }
  HRESULT GetDeviceInfo(DIDEVICEINSTANCEA* instance) override {
    if (!instance || instance->dwSize != sizeof(DIDEVICEINSTANCEA)) return DIERR_INVALIDPARAM;
    *instance = describe(pad_);
    return DI_OK;
  }

 private:
  // Dead zone and saturation are in ten-thousandths of the way from centre to end: 2000 is 20
  // percent. By default there is no dead zone and full travel is needed to reach the end of the
  // range.
  struct AxisSetting {
    LONG min = 0, max = 65535;
    DWORD dead_zone = 0, saturation = 10000;
  };

  // Besides answering, this updates pad_ with the new snapshot, and current_state depends on that.
  // When the pad is gone, pad_ keeps its last contents, so GetDeviceInfo can still describe it.
  bool connected() {
    PadSnapshot now;
    if (find_slot(instance_, &now) < 0) return false;
    pad_ = now;
    return true;
  }
  bool in_foreground() const {
    if (!(cooperation_ & DISCL_FOREGROUND)) return true;
    const HWND foreground = GetForegroundWindow();
    // Foreground windows are top-level, so a device bound to a child window is accepted through
    // its root ancestor.
    return foreground && (foreground == window_ || GetAncestor(window_, GA_ROOT) == foreground);
  }
  // Losing the pad or the foreground is reported once as DIERR_INPUTLOST and drops the
  // acquisition. Later calls return DIERR_NOTACQUIRED until the caller succeeds with Acquire
  // again.
  HRESULT refresh() {
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (!connected() || !in_foreground()) {
      acquired_ = false;
      return DIERR_INPUTLOST;
    }
    return DI_OK;
  }
  LONG scale(int axis, int raw) const;
  DIJOYSTATE2 current_state() const;
  // Axes a property header names: all for the device, else the one by offset or by id.
  int first_axis(const DIPROPHEADER& header, int* count) const;

  std::atomic<ULONG> references_{1};
  PadSnapshot pad_;
  GUID instance_;
  // This is the slot at creation time and is not updated, while the pad itself is found by GUID on
  // every read.
  int joystick_id_;
  DWORD format_size_ = 0;
  HWND window_ = nullptr;
  DWORD cooperation_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool acquired_ = false;
  AxisSetting axes_[kAxes];
};

// Maps a raw value to -1..1, applies the dead zone and saturation, then stretches it over the set
// range. With a dead zone of 2000, full saturation and the range 0 to 65535, 0.6 becomes (0.6 -
// 0.2) / 0.8 = 0.5 and the result is 32767.5 + 0.5 * 32767.5, rounded to 49151.
LONG PadDevice::scale(int axis, int raw) const {
  const AxisSetting& s = axes_[axis];
  // The raw range is not symmetric, so it is shifted first: -32768 gives exactly -1 and 32767
  // exactly 1.
  double n = (raw + 32768.0) / 65535.0 * 2.0 - 1.0;
  const double dead = s.dead_zone / 10000.0;
  // Saturation is raised to at least the dead zone. If the two are equal, one of the first two
  // branches applies, and the division below never sees a zero divisor.
  const double saturation = std::max(dead, s.saturation / 10000.0);
  const double magnitude = std::fabs(n);
  if (magnitude <= dead) n = 0.0;
  else if (magnitude >= saturation) n = n < 0 ? -1.0 : 1.0;
  else n = (n < 0 ? -1.0 : 1.0) * (magnitude - dead) / (saturation - dead);
  // The sums are done in double because the limits are free LONG values whose sum or difference
  // could overflow.
  const double centre = (static_cast<double>(s.min) + s.max) / 2.0;
  return static_cast<LONG>(std::lround(centre + n * (static_cast<double>(s.max) - s.min) / 2.0));
}

DIJOYSTATE2 PadDevice::current_state() const {
  DIJOYSTATE2 state{};
  const auto axis = [&](PadAxis a) { return static_cast<int>(pad_.axes[static_cast<int>(a)]); };
  state.lX = scale(0, axis(PadAxis::LeftX));
  state.lY = scale(1, axis(PadAxis::LeftY));
  // Both triggers share the Z axis as a difference, so equal pulls cancel and leave it centred.
  // The clamp keeps the difference within what scale expects.
  state.lZ = scale(2, std::clamp(axis(PadAxis::LeftTrigger) - axis(PadAxis::RightTrigger), -32767, 32767));
  state.lRx = scale(3, axis(PadAxis::RightX));
  state.lRy = scale(4, axis(PadAxis::RightY));
  state.rgdwPOV[0] = pov_of(pad_);
  // The structure has room for four hats but a pad has one; the others must read as centred, since
  // 0 would mean up.
  state.rgdwPOV[1] = state.rgdwPOV[2] = state.rgdwPOV[3] = 0xFFFFFFFFu;
  // A pressed button sets the high bit of its byte. Bytes past the tenth button stay 0 from the
  // initialisation.
  for (int b = 0; b < kButtons; ++b)
    state.rgbButtons[b] = pad_.buttons[static_cast<int>(kButtonOrder[b])] ? 0x80 : 0;
  return state;
}

HRESULT PadDevice::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKA callback, void* context, DWORD flags) {
  if (!callback) return DIERR_INVALIDPARAM;
  const auto wanted = [&](DWORD type) { return flags == DIDFT_ALL || (flags & type) != 0; };
  DIDEVICEOBJECTINSTANCEA object{};
  object.dwSize = sizeof object;
  object.wUsagePage = 1;
  // One object is refilled for every callback, so a callback that wants to keep the data must copy
  // it. A stop request makes offer return false, which ends the enumeration with DI_OK, not an
  // error.
  const auto offer = [&](const GUID& guid, DWORD offset, DWORD type, const std::string& name) {
    object.guidType = guid;
    object.dwOfs = offset;
    object.dwType = type;
    copy_name(object.tszName, name);
    return callback(&object, context) != DIENUM_STOP;
  };
  if (wanted(DIDFT_ABSAXIS))
    for (int a = 0; a < kAxes; ++a)
      if (!offer(*kAxisGuids[a], static_cast<DWORD>(a) * 4, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(a), kAxisNames[a]))
        return DI_OK;
  // The offsets given to callers are those in the joystick structure: axes from 0, the hat at 32
  // and buttons from 48. They have to match the layout that GetDeviceState copies out.
  if (wanted(DIDFT_POV) && !offer(GUID_POV, 32, DIDFT_POV | DIDFT_MAKEINSTANCE(0), "Hat Switch")) return DI_OK;
  if (wanted(DIDFT_PSHBUTTON))
    for (int b = 0; b < kButtons; ++b)
      if (!offer(GUID_Button, 48 + static_cast<DWORD>(b), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(b),
                 "Button " + std::to_string(b)))
        return DI_OK;
  return DI_OK;
}

int PadDevice::first_axis(const DIPROPHEADER& header, int* count) const {
  *count = 1;
  // A request for the whole device must leave dwObj at 0; otherwise the count is 0 and callers
  // report that no object was found.
  if (header.dwHow == DIPH_DEVICE) {
    *count = header.dwObj == 0 ? kAxes : 0;
    return 0;
  }
  for (int a = 0; a < kAxes; ++a) {
    const DWORD id = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(a);
    // Axes lie four bytes apart, so offset 8 names axis 2, the Z axis.
    if (header.dwHow == DIPH_BYOFFSET && header.dwObj == static_cast<DWORD>(a) * 4) return a;
    // The mask compares the instance number and the two axis type bits and ignores the other flags
    // in the id.
    if (header.dwHow == DIPH_BYID && (header.dwObj & 0xFFFF03) == (id & 0xFFFF03)) return a;
  }
  *count = 0;
  return 0;
}

HRESULT PadDevice::GetProperty(DIPROPERTY property, DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  // The joystick id belongs to the device and not to an axis, so it is answered before any axis is
  // looked up.
  if (property == DIPROP_JOYSTICKID) {
    if (header->dwHow != DIPH_DEVICE || header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = static_cast<DWORD>(joystick_id_);
    return DI_OK;
  }
  int count = 0;
  const int axis = first_axis(*header, &count);
  if (property == DIPROP_RANGE) {
    // Reading is refused for the whole device, because the axes may hold different values and
    // there is room for just one answer. SetProperty does allow it and writes to all of them.
    if (header->dwSize != sizeof(DIPROPRANGE) || header->dwHow == DIPH_DEVICE) return DIERR_INVALIDPARAM;
    if (count == 0) return DIERR_OBJECTNOTFOUND;
    auto* range = reinterpret_cast<DIPROPRANGE*>(header);
    range->lMin = axes_[axis].min;
    range->lMax = axes_[axis].max;
    return DI_OK;
  }
  if (property == DIPROP_DEADZONE || property == DIPROP_SATURATION) {
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow == DIPH_DEVICE) return DIERR_INVALIDPARAM;
    if (count == 0) return DIERR_OBJECTNOTFOUND;
    const AxisSetting& s = axes_[axis];
    reinterpret_cast<DIPROPDWORD*>(header)->dwData = property == DIPROP_DEADZONE ? s.dead_zone : s.saturation;
    return DI_OK;
  }
  return DIERR_UNSUPPORTED;
}

HRESULT PadDevice::SetProperty(DIPROPERTY property, const DIPROPHEADER* header) {
  if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
  int count = 0;
  const int axis = first_axis(*header, &count);
  if (property == DIPROP_RANGE) {
    if (header->dwSize != sizeof(DIPROPRANGE)) return DIERR_INVALIDPARAM;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    // An empty or reversed range is refused, so the minimum always lies below the maximum in
    // axes_.
    if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
    if (count == 0) return DIERR_OBJECTNOTFOUND;
    // For the whole device this runs over axes 0 to 4, for a single object over that axis alone.
    // The next state read already uses the new range, since scale looks the settings up each time.
    for (int a = axis; a < axis + count; ++a) axes_[a].min = range->lMin, axes_[a].max = range->lMax;
    return DI_OK;
  }
  if (property == DIPROP_DEADZONE || property == DIPROP_SATURATION) {
    if (header->dwSize != sizeof(DIPROPDWORD)) return DIERR_INVALIDPARAM;
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    // The limit corresponds to 100 percent. A dead zone above the saturation is still accepted
    // here, and scale deals with that case.
    if (value > 10000) return DIERR_INVALIDPARAM;
    if (count == 0) return DIERR_OBJECTNOTFOUND;
    for (int a = axis; a < axis + count; ++a) (property == DIPROP_DEADZONE ? axes_[a].dead_zone : axes_[a].saturation) = value;
    return DI_OK;
  }
  return DIERR_UNSUPPORTED;
}

class DirectInput final : public IDirectInput8A {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IDirectInput8A)) return E_NOINTERFACE;
    AddRef();
    *object = this;
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8A** device, void* outer) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    // Aggregation is not supported, so an outer object is refused.
    if (outer) return DIERR_NOINTERFACE;
    PadSnapshot pad;
    // The device starts with this snapshot and one reference, which passes to the caller. Creating
    // it twice for the same pad gives two devices with separate settings and acquisition.
    const int slot = find_slot(instance, &pad);
    if (slot < 0) return DIERR_DEVICENOTREG;
    *device = new PadDevice(pad, slot);
    return DI_OK;
  }
  HRESULT EnumDevices(DWORD device_class, LPDIENUMDEVICESCALLBACKA callback, void* context, DWORD) override {
    if (!callback) return DIERR_INVALIDPARAM;
    // Asking for another device class is not an error; the callback is just never called.
    if (device_class != DI8DEVCLASS_ALL && device_class != DI8DEVCLASS_GAMECTRL) return DI_OK;
    for (int slot = 0; slot < platform::pads::kMaxSlots; ++slot) {
      PadSnapshot pad;
      if (!platform::pads::ReadPad(slot, &pad)) continue;
      // The description is a local, valid only during the callback.
      const DIDEVICEINSTANCEA info = describe(pad);
      if (callback(&info, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  HRESULT GetDeviceStatus(REFGUID instance) override {
    PadSnapshot pad;
    return find_slot(instance, &pad) >= 0 ? DI_OK : DIERR_DEVICENOTREG;
  }

 private:
  std::atomic<ULONG> references_{1};
};
}  // namespace

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** object, void* outer) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return DIERR_NOINTERFACE;
  // The version must match exactly: lower values are reported as too old and higher ones as a
  // beta.
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (!(iid == IID_IDirectInput8A)) return DIERR_NOINTERFACE;
  *object = static_cast<IDirectInput8A*>(new DirectInput);
  return DI_OK;
}
