// The pad group: the settings, the device lists and the group's controls.
#include "shell/dialogs/launcher/pad_group.h"

#include <algorithm>
#include <exception>
#include <string>

#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/dialog_text.h"
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/input/xinput.h"
#include "platform/kernel/format.h"
#include "platform/kernel/registry.h"
#include "platform/windows/window.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/pad_identity.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

// One XInput port that answered, or one DirectInput game controller.
struct PadRecord {
  // Tells which fields count: `port` for an XInput pad, `direct` for a DirectInput one.
  bool xinput;
  // 0 to 3 for XInput, -1 for a DirectInput controller.
  std::int32_t port;
  // False for an XInput port that answered without a pad in it. DirectInput records are stored as
  // connected, since only attached devices are enumerated.
  bool connected;
  DirectInputPad direct;
};

// The devices of the last fill; the list's item data is the record's index + 1 (0 the
// placeholder), so a fill replaces them only after the list was emptied.
struct PadGroup {
  std::vector<PadRecord> records;
  int filling = 0;
};
PadGroup& Group() {
  static PadGroup group;
  return group;
}

// Nonzero while a fill runs: the list's own notifications during a fill are ignored that way.
class FillGuard {
 public:
  // Only the outermost guard sets the flag, and only that one clears it. A nested guard reports
  // held() as false, which FillPadControls takes as the sign to leave.
  FillGuard() : held_(Group().filling == 0) {
    if (held_) Group().filling = 1;
  }
  ~FillGuard() {
    if (held_) Group().filling = 0;
  }
  FillGuard(const FillGuard&) = delete;
  FillGuard& operator=(const FillGuard&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

// Tells a missing value from a stored 0; the value read is not used.
bool Stored(const WCHAR* name) {
  DWORD value = 0, size = 0;
  return RegReadValue(kMainSection, name, &value, sizeof value, 0, &size) != 0;
}

void WriteDword(const WCHAR* name, const std::int32_t value) {
  RegWriteValue(kMainSection, name, REG_DWORD, &value, sizeof value);
}

void AddXInputPorts(std::vector<PadRecord>& records) {
  for (DWORD port = 0; port < 4; ++port) {
    XINPUT_CAPABILITIES capabilities{};
    const DWORD answer = XInputGetCapabilities(port, XINPUT_FLAG_GAMEPAD, &capabilities);
    // A port without a pad is kept, so it can be chosen before the pad is plugged in. Any other
    // error drops the port.
    if (answer != ERROR_SUCCESS && answer != ERROR_DEVICE_NOT_CONNECTED) continue;
    records.push_back(PadRecord{true, static_cast<std::int32_t>(port), answer == ERROR_SUCCESS, {}});
  }
}

BOOL CollectDevice(const DIDEVICEINSTANCEA* instance, void* context) {
  // Copied into the caller's vector, so that the devices are opened only after the enumeration has
  // ended.
  static_cast<std::vector<DIDEVICEINSTANCEA>*>(context)->push_back(*instance);
  return DIENUM_CONTINUE;
}

// The attached game controllers that answer a joystick id, in the order of their ids.
std::vector<DirectInputPad> DirectInputPads() {
  std::vector<DirectInputPad> pads;
  IDirectInput8A* input = nullptr;
  // When DirectInput cannot be created the result is empty, and the pad list still offers the
  // XInput ports.
  if (FAILED(DirectInput8Create(ShellGlobals().ModuleInstance, 0x0800, IID_IDirectInput8A,
                                reinterpret_cast<void**>(&input), nullptr)) ||
      !input)
    return pads;
  try {
    std::vector<DIDEVICEINSTANCEA> devices;
    input->EnumDevices(DI8DEVCLASS_GAMECTRL, &CollectDevice, &devices, DIEDFL_ATTACHEDONLY);
    for (const DIDEVICEINSTANCEA& device : devices) {
      IDirectInputDevice8A* opened = nullptr;
      // A device that cannot be opened is left out, as is one that gives no joystick id below; the
      // others are still listed.
      if (FAILED(input->CreateDevice(device.guidInstance, &opened, nullptr)) || !opened) continue;
      // DirectInput checks this header: dwSize is the whole structure, dwHeaderSize only the
      // header, and DIPH_DEVICE asks about the device as a whole, with dwObj left at 0.
      DIPROPDWORD id{};
      id.diph.dwSize = sizeof id;
      id.diph.dwHeaderSize = sizeof id.diph;
      id.diph.dwHow = DIPH_DEVICE;
      if (SUCCEEDED(opened->GetProperty(DIPROP_JOYSTICKID, &id.diph))) pads.push_back({device, id.dwData});
      // The device was opened only to read its id; the list keeps the instance data and not the
      // interface.
      opened->Release();
    }
  } catch (const std::exception&) {
    // A failing enumeration ends the list where it is.
  }
  // Placed after the handler, so the interface is also released when the enumeration ended early.
  // The pads found until then are sorted and returned.
  input->Release();
  SortByJoystickId(pads);
  return pads;
}

std::u16string ItemText(const PadRecord& record) {
  if (!record.xinput) return AnsiToWide(record.direct.instance.tszInstanceName);
  // Ports are shown counted from 1, so port 0 reads as 1. The second argument is text 206 for a
  // connected pad and empty otherwise.
  return platform::Format(GetLocalizedFormatAt(SystemTexts(), 207, "iW"), record.port + 1,
                          record.connected ? SystemText(206) : u"");
}

// An identity of any other kind matches no record, which leads FillPadList to its placeholder.
bool Matches(const PadRecord& record, const PadIdentity& identity) {
  if (identity.kind == 3) return !record.xinput && record.direct.instance.guidInstance == identity.instance;
  if (identity.kind == 2) return record.xinput && record.port == identity.port;
  return false;
}

// Expects an empty list, empty records and a held FillGuard, as FillPadControls arranges. XInput
// ports come first, then the DirectInput pads by joystick id.
void FillPadList(HWND page, const PadIdentity& identity) {
  PadGroup& group = Group();
  try {
    AddXInputPorts(group.records);
  } catch (const std::exception&) {
  }
  for (const DirectInputPad& pad : DirectInputPads()) group.records.push_back(PadRecord{false, -1, true, pad});
  const HWND list = GetDlgItem(page, kPadList);
  int selected = -1;
  for (std::size_t i = 0; i < group.records.size(); ++i) {
    const std::u16string text = ItemText(group.records[i]);
    const auto item = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // The data, not the position in the list, links an item to its record: the third record (i =
    // 2) gets 3, and StoreChosenPad turns that back into records[2].
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i + 1));
    if (selected < 0 && Matches(group.records[i], identity)) selected = static_cast<int>(item);
  }
  // The stored pad is not among the devices, or none was stored. The placeholder carries 0, which
  // StoreChosenPad ignores, so the stored identity stays untouched.
  if (selected < 0) {
    selected = static_cast<int>(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SystemText(215))));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(selected), 0);
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  FitComboDropWidth(list);
  EnableWindow(list, TRUE);
  // Puts back the chosen state that FillPadControls set to automatic before the search. It comes
  // last, so a search that never finishes leaves the setting on automatic.
  WriteDword(u"PadState", 1);
}

LRESULT SelectedData(HWND page, const int control) {
  const LRESULT item = SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0);
  // Returns -1 without a selection, which both callers take as nothing to store.
  return item < 0 ? -1 : SendDlgItemMessageW(page, control, CB_GETITEMDATA, static_cast<WPARAM>(item), 0);
}

// The chosen pad is stored; the list stays as it is.
void StoreChosenPad(HWND page) {
  const LRESULT data = SelectedData(page, kPadList);
  const std::vector<PadRecord>& records = Group().records;
  // Leaves on no selection (-1), on the placeholder (0) and on data beyond the records, so the
  // index below stays in range.
  if (data <= 0 || static_cast<std::size_t>(data) > records.size()) return;
  const PadRecord& record = records[static_cast<std::size_t>(data - 1)];
  if (record.xinput)
    WriteDword(u"PadIdentity", record.port);
  else
    RegWriteValue(kMainSection, u"PadIdentity", REG_BINARY, &record.direct.instance.guidInstance, 16);
}

}  // namespace

PadSettings ReadPadSettings() {
  DWORD enabled = 1, state = 0, size = 0;
  const bool enable_stored = RegReadValue(kMainSection, u"PadEnable", &enabled, sizeof enabled, 0, &size) != 0;
  const bool state_stored = RegReadValue(kMainSection, u"PadState", &state, sizeof state, 0, &size) != 0;
  // Missing values mean pads on and automatic choice. A stored state is reduced to 0 or 1, so a
  // stored 5 reads as 1.
  return PadSettings{!enable_stored || enabled != 0, state_stored && state != 0 ? 1 : 0};
}

bool StorePadState(const int value) {
  // A missing value already reads as 0, so nothing is written and the call counts as a success.
  if (value == 0 && !Stored(u"PadState")) return true;
  const std::int32_t stored = value;
  return RegWriteValue(kMainSection, u"PadState", REG_DWORD, &stored, sizeof stored) != 0;
}

void SortByJoystickId(std::vector<DirectInputPad>& pads) {
  std::stable_sort(pads.begin(), pads.end(),
                   [](const DirectInputPad& a, const DirectInputPad& b) { return a.joystick_id < b.joystick_id; });
}

void InitPadControls(HWND page) {
  {
    // The guard must be gone before FillPadControls is called below; otherwise that call would
    // find a fill running and return without doing anything.
    const FillGuard guard;
    const HWND list = GetDlgItem(page, kPadStateList);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // Pairs of text number and item data. The data is the "PadState" value itself, so OnPadCommand
    // can store it directly.
    for (const auto& [text, data] : {std::pair{208u, 0}, std::pair{209u, 1}}) {
      const auto item = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SystemText(text)));
      SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(item), data);
    }
    FitComboDropWidth(list);
  }
  FillPadControls(page);
}

void FillPadControls(HWND page) {
  const FillGuard guard;
  // A fill is already running further up the call chain and will finish the group itself.
  if (!guard.held()) return;
  const PadSettings settings = ReadPadSettings();
  CheckDlgButton(page, kPadSwitch, settings.enabled ? BST_CHECKED : BST_UNCHECKED);
  const HWND states = GetDlgItem(page, kPadStateList);
  EnableWindow(states, settings.enabled ? TRUE : FALSE);
  const LRESULT count = SendMessageW(states, CB_GETCOUNT, 0, 0);
  // The state is found by item data and not by position, so the order of the items does not
  // matter.
  for (LRESULT item = 0; item < count; ++item)
    if (SendMessageW(states, CB_GETITEMDATA, static_cast<WPARAM>(item), 0) == (settings.state >= 1 ? 1 : 0))
      SendMessageW(states, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
  const HWND list = GetDlgItem(page, kPadList);
  EnableWindow(list, FALSE);
  // The list is emptied before the records, because its item data points into them.
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  Group().records.clear();
  // With pads off or chosen automatically, the list of pads stays empty and disabled.
  if (!settings.enabled || settings.state == 0) return;
  // Read with the state taken above, before the stored one is set to 0 for the time of the search.
  const PadIdentity identity = ReadPadIdentity(settings.state);
  // While the devices are looked for, the stored state says automatic.
  StorePadState(0);
  FillPadList(page, identity);
}

bool OnPadCommand(HWND page, const int control, const WORD code) {
  switch (control) {
    case kPadSwitch: {
      if (code != BN_CLICKED) return true;
      const bool enabled = IsDlgButtonChecked(page, kPadSwitch) == BST_CHECKED;
      // Checking the box while nothing is stored writes nothing, because a missing value already
      // means on. Unchecking writes 0, and from then on each change is written.
      if (!(enabled && !Stored(u"PadEnable"))) WriteDword(u"PadEnable", enabled ? 1 : 0);
      FillPadControls(page);
      return true;
    }
    case kPadStateList:
      // Changes reported during a fill come from the code and not from the user; storing them
      // would start another fill.
      if (code != CBN_SELCHANGE || Group().filling) return true;
      if (const LRESULT state = SelectedData(page, kPadStateList); state >= 0) StorePadState(static_cast<int>(state));
      // Refilled after the state is stored, because the fill reads it back from the settings.
      // "PadIdentity" is not touched on the way to automatic, so it is still there for a later
      // return to choosing.
      FillPadControls(page);
      return true;
    case kPadList:
      // The pad list is disabled while its contents are being replaced, so a change is stored only
      // when the list is enabled and no fill runs.
      if (code == CBN_SELCHANGE && !Group().filling && IsWindowEnabled(GetDlgItem(page, kPadList)))
        StoreChosenPad(page);
      return true;
    default: return false;
  }
}

}  // namespace tovrane::shell
