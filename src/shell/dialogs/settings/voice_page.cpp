// The voice page: one row per character of the story's voice table (its check box and the
// volume button the page adds beside it), the group switches, "VoiceSkip" and the page's reset.
// A row's value is kept in memory and under the character's key of section "voice" together.
#include "shell/dialogs/settings/voice_page.h"

#include <cmath>
#include <optional>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/dialog_tool_tip.h"
#include "app/settings/settings_values.h"
#include "app/settings/voice_switches.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/format.h"
#include "platform/kernel/registry.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "script/sound/story_voices.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

constexpr int kMaleSwitch = 1307;
constexpr int kFemaleSwitch = 1308;
constexpr int kVoiceSkip = 1309;
constexpr int kVoiceResetButton = 1310;
// The off mark lies above the 16 bits of the volume, so switching a row off keeps its volume:
// 0x10050 is a row at 80 % that is off.
constexpr std::uint32_t kRowOff = 0x10000;

using script::CharacterVoiceRow;

int RowCount() { return script::character_voice_row_count(); }
const CharacterVoiceRow& Row(int row) { return script::character_voice_rows()[row]; }
// The lowest byte of the flags; any value but zero hides the character until a value is stored
// under its key.
bool HiddenUntilMet(const CharacterVoiceRow& row) { return (row.flags & 0xFF) != 0; }
// The second byte of the flags, since the shift binds tighter than the mask. Any value other than
// 1 counts as male.
bool Female(const CharacterVoiceRow& row) { return (row.flags >> 8 & 0xFF) == 1; }
// Gives the row whose table entry names this control, or -1, which OnVoiceCommand takes as "not a
// character's check box".
int RowOfCheckBox(int control) {
  for (int i = 0; i < RowCount(); ++i)
    if (Row(i).dialog_id == static_cast<std::uint32_t>(control)) return i;
  return -1;
}

// The display names ("product"."voice_name" by check box number), while the page is open.
std::optional<DialogTexts>& Names() {
  // Holds a value from InitializeVoicePage to CloseVoicePage; outside that time GetVoiceRowState
  // uses the control's own text.
  static std::optional<DialogTexts> names;
  return names;
}

std::u16string WindowText(HWND window) {
  WCHAR text[256] = {};
  if (window) GetWindowTextW(window, text, 256);
  return text;
}

// The row's value in memory; a row nothing was stored for starts from its default.
std::uint32_t& RowValue(int row) {
  VoiceSwitches& voices = Voices();
  const auto at = static_cast<std::size_t>(row);
  // The mark is not cleared here, so until WriteRowValue runs, each call puts the default back. A
  // change made through the returned reference has to be written before the next call, or it is
  // lost.
  if (voices.not_stored[at]) voices.words[at] = script::character_voice_default(row);
  return voices.words[at];
}

// Writes the row's value in memory under its key; from now on it is stored.
void WriteRowValue(int row) {
  // Read directly and not through RowValue, which would replace the new value of an unstored row
  // with its default.
  const std::uint32_t value = Voices().words[static_cast<std::size_t>(row)];
  RegWriteValue(kVoiceSection, Row(row).key, REG_DWORD, &value, sizeof value);
  Voices().not_stored[static_cast<std::size_t>(row)] = 0;
}

void ShowRows(HWND page) {
  // Read once for all rows, to spare two registry reads per row.
  const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
  for (int row = 0; row < RowCount(); ++row) ShowVoiceRow(page, row, switches.male, switches.female);
}

// The check box gives 76 x s pixels of its right end to the row's volume button (72 x s wide),
// which follows it in the tab order.
void AddRowButton(HWND page, int row, HWND check_box, const std::u16string& name, float scale) {
  RECT rect{};
  GetWindowRect(check_box, &rect);
  // The rectangle is in screen coordinates, but a child window is placed in those of its parent.
  POINT at{rect.left, rect.top};
  ScreenToClient(page, &at);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // At scale 1.5 a check box 400 pixels wide shrinks by 114 to 286. The button is 108 wide and
  // starts at 292, which leaves a gap of 6 pixels between them.
  SetWindowPos(check_box, nullptr, 0, 0, width - static_cast<int>(std::trunc(76 * scale)), height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int button_width = static_cast<int>(std::trunc(72 * scale));
  // For a child window the menu argument carries the control id. OnVoiceCommand subtracts
  // kVoiceRowButton from it to get the row back.
  const HWND button = CreateWindowExW(0, WC_BUTTON, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                      at.x + width - button_width, at.y, button_width, height, page,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kVoiceRowButton + row)),
                                      ShellGlobals().ModuleInstance, nullptr);
  if (!button) return;
  // A window made by hand starts with the system font, so it is given the page's.
  SendMessageW(button, WM_SETFONT, SendMessageW(page, WM_GETFONT, 0, 0), FALSE);
  // Puts the button directly after its check box in the window order, which the Tab key follows;
  // otherwise the buttons would not alternate with their check boxes.
  SetWindowPos(button, check_box, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  AttachToolTip(button, platform::Format(GetLocalizedFormatAt(SystemTexts(), 202, "W"), name.c_str()));
}

void InitializeVoicePage(HWND page) {
  MovePageOntoTab(page);
  // The names have to be loaded before the loop below, because GetVoiceRowState looks them up for
  // the tool tips.
  Names().emplace();
  ReadDialogTexts(*Names(), "product", true, "voice_name");
  const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
  const float scale = GetWindowDpiScale(page);
  for (int row = 0; row < RowCount(); ++row) {
    const HWND check_box = GetDlgItem(page, static_cast<int>(Row(row).dialog_id));
    if (!check_box) continue;  // no button either
    VoiceRowState state;
    GetVoiceRowState(state, page, row, switches.male, switches.female);
    AttachToolTip(check_box, platform::Format(GetLocalizedFormatAt(SystemTexts(), 147, "W"), state.name.c_str()));
    AddRowButton(page, row, check_box, state.name, scale);
  }
  LocalizeShellDialog(page, kVoicePageId);
  ShowCheck(page, kVoiceSkip, Settings().VoiceSkip != 0);
  ShowCheck(page, kMaleSwitch, switches.male != 0);
  ShowCheck(page, kFemaleSwitch, switches.female != 0);
  AttachPageToolTips(page, {{kMaleSwitch, 76}, {kFemaleSwitch, 77}, {kVoiceSkip, 32}, {kVoiceResetButton, 198},
                            {1350, 222}, {IDCANCEL, 14}});
  // Gives the row buttons, created without text, their percentages, and sets each row's name, tick
  // and enabled state.
  ShowRows(page);
  // Takes the same path as a later change of scale, so the group switches are fitted to their
  // texts from the start.
  SendMessageW(page, kPageRescaleMessage, 0, 0);
}

void SwitchRow(HWND page, int row) {
  std::uint32_t& value = RowValue(row);
  const bool ticked = IsDlgButtonChecked(page, static_cast<int>(Row(row).dialog_id)) == BST_CHECKED;
  // Only the off bit changes: 0x10050 becomes 0x50 when ticked, and 0x50 becomes 0x10050 when
  // unticked.
  value = ticked ? value & ~kRowOff : value | kRowOff;
  WriteRowValue(row);
  const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
  // Has to follow the write, because ShowVoiceRow takes the value from the registry and not from
  // memory.
  ShowVoiceRow(page, row, switches.male, switches.female);
}

void AskRowVolume(HWND page, int row) {
  const VoiceGroupSwitches switches = ReadVoiceGroupSwitches();
  VoiceRowState state;
  GetVoiceRowState(state, page, row, switches.male, switches.female);
  // The popup gets this record by address and the result is read from it afterwards. It can stay
  // on the stack because DialogBoxParamW returns only when the popup has closed.
  VoiceVolumeRecord record{page, row, static_cast<BYTE>(state.off ? 0 : 1), state.volume};
  if (DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kVoiceVolumePopupId), page, VoiceVolumeDialogProc,
                      reinterpret_cast<LPARAM>(&record)) != 1)
    return;
  RowValue(row);  // a row nothing was stored for starts from its default
  // Has to come before WriteRowValue, which takes what it stores from the value in memory.
  script::set_character_voice(Row(row).dialog_id, record.volume, record.on != 0);
  WriteRowValue(row);
  ShowVoiceRow(page, row, switches.male, switches.female);
}

void SwitchGroup(HWND page, bool female) {
  VoiceSwitches& voices = Voices();
  voices.male = IsDlgButtonChecked(page, kMaleSwitch) == BST_CHECKED ? 1 : 0;
  voices.female = IsDlgButtonChecked(page, kFemaleSwitch) == BST_CHECKED ? 1 : 0;
  // A missing value counts as 1 in ReadVoiceGroupSwitches, so 1 is written only over a value that
  // already exists, while 0 is always written.
  for (const auto& [name, value] : {std::pair{u"male", voices.male}, std::pair{u"female", voices.female}})
    if (value != 1 || RegValueExists(kVoiceSection, name)) RegWriteValue(kVoiceSection, name, REG_DWORD, &value, sizeof value);
  const bool group_on = (female ? voices.female : voices.male) != 0;
  for (int row = 0; row < RowCount(); ++row) {
    if (Female(Row(row)) != female) continue;
    std::uint32_t& value = Voices().words[static_cast<std::size_t>(row)];
    value = group_on ? value & ~kVoiceGenderOff : value | kVoiceGenderOff;
    // A stored key is what marks a hidden character as met. Writing only where a key exists keeps
    // a group switch from revealing characters the player has not met.
    if (RegValueExists(kVoiceSection, Row(row).key)) WriteRowValue(row);
    ShowVoiceRow(page, row, static_cast<BYTE>(voices.male), static_cast<BYTE>(voices.female));
  }
}

// Met characters go back to 100 % and on; those not met yet stay so.
void ResetVoicePage(HWND page) {
  // Nothing has been changed yet when the player declines.
  if (!ConfirmPageReset(page)) return;
  Settings().VoiceSkip = 0;
  ShowCheck(page, kVoiceSkip, false);
  // The values are removed instead of being written as defaults; ReadVoiceGroupSwitches reads the
  // two missing switches as 1.
  RegRemoveValue(kMainSection, u"VoiceSkip");
  RegRemoveValue(kVoiceSection, u"male");
  RegRemoveValue(kVoiceSection, u"female");
  Voices().male = Voices().female = 1;
  ShowCheck(page, kMaleSwitch, true);
  ShowCheck(page, kFemaleSwitch, true);
  for (int row = 0; row < RowCount(); ++row) {
    // Runs for every row, but the loop writes to the registry only where a key exists.
    script::set_character_voice(Row(row).dialog_id, 100, true);
    if (RegValueExists(kVoiceSection, Row(row).key)) WriteRowValue(row);
    ShowVoiceRow(page, row, 1, 1);
  }
}

void OnVoiceCommand(HWND page, int control, int code) {
  // Other notifications of these buttons arrive through the same message and must not act as
  // clicks.
  if (code != BN_CLICKED) return;
  // The voice table is asked first, so the ids in it have to differ from those of the buttons and
  // switches tested after it.
  if (const int row = RowOfCheckBox(control); row >= 0) SwitchRow(page, row);
  else if (control >= kVoiceRowButton && control < kVoiceRowButton + RowCount()) AskRowVolume(page, control - kVoiceRowButton);
  else if (control == kMaleSwitch || control == kFemaleSwitch) SwitchGroup(page, control == kFemaleSwitch);
  else if (control == kVoiceSkip) Settings().VoiceSkip = IsDlgButtonChecked(page, kVoiceSkip) == BST_CHECKED ? 1 : 0;
  else if (control == kVoiceResetButton) ResetVoicePage(page);
}

void CloseVoicePage(HWND page) {
  // A window gets WM_DESTROY before its children are destroyed, so the check box can still be read
  // here.
  Settings().VoiceSkip = IsDlgButtonChecked(page, kVoiceSkip) == BST_CHECKED ? 1 : 0;
  StoreMainSettings({u"VoiceSkip"});
  EndSettingsPage(kVoicePageId);
  Names().reset();
}

}  // namespace

VoiceGroupSwitches ReadVoiceGroupSwitches() {
  std::int32_t male = 1, female = 1;
  RegReadValue(kVoiceSection, u"male", male);
  RegReadValue(kVoiceSection, u"female", female);
  // Any stored value other than 0 becomes 1.
  return {static_cast<BYTE>(male != 0 ? 1 : 0), static_cast<BYTE>(female != 0 ? 1 : 0)};
}

void GetVoiceRowState(VoiceRowState& state, HWND page, int row, BYTE male, BYTE female) {
  const CharacterVoiceRow& character = Row(row);
  state.check_box = static_cast<int>(character.dialog_id);
  // What a row shows when nothing is stored for it and it is not hidden: 100 % and on.
  std::uint32_t value = 100;
  const bool stored = RegReadValue(kVoiceSection, character.key, value) != 0;
  // A character not met yet gets a substitute name and a disabled row, whatever its group switch
  // says.
  if (!stored && HiddenUntilMet(character)) {
    state.name = SystemText(75);
    state.off = 0;
    state.enabled = 0;
    state.volume = 100;
    return;
  }
  state.off = (value & kRowOff) ? 1 : 0;
  // The group switch decides only whether the row can be used; the row's own tick still shows its
  // own choice.
  state.enabled = Female(character) ? female : male;
  // Takes the low 16 bits only, so 0x10050 gives 80 with or without the off mark.
  state.volume = static_cast<std::int16_t>(value & 0xFFFF);
  state.name.clear();
  if (Names()) {
    const auto found = Names()->texts.find(state.check_box);
    if (found != Names()->texts.end()) state.name = found->second;
  }
  if (state.name.empty()) state.name = WindowText(GetDlgItem(page, state.check_box));
}

// Shows a row from the registry, so callers that change a value store it first. Either control may
// be missing and is then skipped.
void ShowVoiceRow(HWND page, int row, BYTE male, BYTE female) {
  VoiceRowState state;
  GetVoiceRowState(state, page, row, male, female);
  if (const HWND check_box = GetDlgItem(page, state.check_box)) {
    SetWindowTextW(check_box, state.name.c_str());
    EnableWindow(check_box, state.enabled ? TRUE : FALSE);
    ShowCheck(page, state.check_box, !state.off);
  }
  if (const HWND button = GetDlgItem(page, kVoiceRowButton + row)) {
    SetWindowTextW(button, platform::Format(u"%d %%", state.volume).c_str());
    // The volume can be changed only while both the group and the row are on.
    EnableWindow(button, state.enabled && !state.off ? TRUE : FALSE);
  }
}

INT_PTR VoicePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeVoicePage(page); return FALSE;  // the focus stays where it is
    case WM_COMMAND: OnVoiceCommand(page, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case kPageRescaleMessage:
      RescaleSettingsPage(kVoicePageId, wParam, lParam);
      // The two switches stand as titles on the frames' top lines, so after rescaling they are
      // fitted to their texts again.
      FitControlToText(GetDlgItem(page, kMaleSwitch));
      FitControlToText(GetDlgItem(page, kFemaleSwitch));
      return TRUE;
    case WM_DESTROY: CloseVoicePage(page); return FALSE;
    default: return FALSE;
  }
}

}  // namespace tovrane::shell
