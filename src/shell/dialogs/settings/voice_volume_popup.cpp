// The character volume popup (149): a track bar and a number for one character's voice volume,
// opened just above the pointer. Dragging the thumb plays the character's last recorded line (or
// its sample) looping at the volume being chosen; the release stops it. OK keeps the volume,
// Cancel and the close box forget it.
#include <optional>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_tool_tip.h"
#include "app/dialogs/slider_edit.h"
#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/format.h"
#include "platform/windows/cursor.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "script/sound/story_voices.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/voice_page.h"
#include "shell/dialogs/settings/volume_rows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/text_table.h"

namespace tovrane::shell {
namespace {

constexpr int kTrackBar = 1244;
constexpr int kNumberField = 1245;
constexpr int kMaxVolume = 100;
constexpr WCHAR kDefaultSample[] = u"Lq00017";

// The preview: it lives from the start of a thumb drag to its release.
std::optional<VolumeSamplePlayer>& Preview() {
  static std::optional<VolumeSamplePlayer> preview;
  return preview;
}

VoiceVolumeRecord* RecordOf(HWND popup) { return reinterpret_cast<VoiceVolumeRecord*>(GetWindowLongPtrW(popup, DWLP_USER)); }

// The character's last recorded line, else its table sample ("*": none), else the default one.
std::u16string PreviewLine(int row) {
  const auto& recorded = script::voice_sample_names();
  if (const auto found = recorded.find(row); found != recorded.end() && !found->second.empty()) return found->second;
  const char16_t* sample = script::character_voice_rows()[row].sample;
  if (sample) return std::u16string(sample) == u"*" ? std::u16string() : std::u16string(sample);
  return kDefaultSample;
}

void StartPreview(const VoiceVolumeRecord& record) {
  const std::u16string line = PreviewLine(record.row);
  if (line.empty()) return;
  SettingsRecord& s = Settings();
  Preview().emplace(DSSound::kVoice, line, &VolumeLevels().voice, VolumeSamplePlayer::boost_t{&s.VoicePower, &VoiceBoostFactor()},
                    false);
  Preview()->set_percent(record.volume);
  Preview()->play();
}

void ReleasePreview() {
  if (Preview()) Preview()->stop();
  Preview().reset();
}

// The client area's centre one small caption above the pointer.
void PlaceAbovePointer(HWND popup) {
  POINT pointer{};
  GetCursorPos(&pointer);
  pointer.y -= GetSystemMetrics(SM_CYSMCAPTION);
  RECT window{}, client{};
  GetWindowRect(popup, &window);
  GetClientRect(popup, &client);
  POINT origin{0, 0};
  ClientToScreen(popup, &origin);
  const int left = pointer.x - client.right / 2 - (origin.x - window.left);
  const int top = pointer.y - client.bottom / 2 - (origin.y - window.top);
  SetWindowPos(popup, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitializeVoiceVolumePopup(HWND popup, VoiceVolumeRecord* record) {
  LocalizeShellDialog(popup, kVoiceVolumePopupId);
  SetWindowLongPtrW(popup, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  const HWND bar = GetDlgItem(popup, kTrackBar);
  SendMessageW(bar, TBM_SETTICFREQ, 10, 0);
  SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kMaxVolume));
  SendMessageW(bar, TBM_SETPOS, TRUE, record->volume);
  SendDlgItemMessageW(popup, kNumberField, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(popup, kNumberField, static_cast<UINT>(record->volume), FALSE);
  PlaceAbovePointer(popup);
  const HWND check_box = GetDlgItem(record->page, static_cast<int>(script::character_voice_rows()[record->row].dialog_id));
  std::u16string tip = SystemText(44);
  if (check_box) {
    WCHAR name[256] = {};
    GetWindowTextW(check_box, name, 256);
    SetWindowTextW(popup, name);
    tip = platform::Format(GetLocalizedFormatAt(SystemTexts(), 202, "W"), name);
  }
  AttachToolTip(bar, tip);
  AttachToolTip(GetDlgItem(popup, kNumberField), tip);
}

void OnVolumeScroll(HWND popup, VoiceVolumeRecord& record, int code) {
  const auto position = static_cast<int>(SendDlgItemMessageW(popup, kTrackBar, TBM_GETPOS, 0, 0));
  SyncSliderEdit(popup, kTrackBar, kNumberField, record.volume, position, kMaxVolume);
  if (code == TB_THUMBPOSITION) {
    ReleasePreview();
    return;
  }
  if (code == TB_THUMBTRACK && !Preview()) StartPreview(record);
  if (Preview()) {
    Preview()->set_percent(record.volume);
    Preview()->apply_volume();
  }
}

}  // namespace

INT_PTR VoiceVolumeDialogProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  VoiceVolumeRecord* record = message == WM_INITDIALOG ? nullptr : RecordOf(popup);
  switch (message) {
    case WM_INITDIALOG: InitializeVoiceVolumePopup(popup, reinterpret_cast<VoiceVolumeRecord*>(lParam)); return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(popup, 1);
      else if (LOWORD(wParam) == IDCANCEL) EndDialog(popup, 0);
      else if (LOWORD(wParam) == kNumberField && HIWORD(wParam) == EN_UPDATE && record)
        SyncSliderEdit(popup, kTrackBar, kNumberField, record->volume,
                       static_cast<int>(GetDlgItemInt(popup, kNumberField, nullptr, FALSE)), kMaxVolume);
      return TRUE;
    case WM_HSCROLL:
      if (record) OnVolumeScroll(popup, *record, LOWORD(wParam));
      return TRUE;
    case WM_CLOSE: EndDialog(popup, 0); return TRUE;
    case WM_DPICHANGED: ShellDialogFont(kVoiceVolumePopupId).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY:
      ReleasePreview();  // a popup closed in the middle of a drag leaves nothing playing
      ShellDialogFont(kVoiceVolumePopupId).detach();
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace tovrane::shell
