// The sound page (143): the five channel rows, the voice boost and the page's reset. Each
// change is heard at once: the channel levels every sound plays at follow the rows, the music
// window takes the music level, and dragging a thumb of effects or voices plays their sample.
#include <array>
#include <functional>
#include <initializer_list>
#include <optional>

#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "device/sound/music_player.h"
#include "platform/files/files.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/settings/volume_rows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

constexpr int kBoostSwitch = 1247;
constexpr int kVolumeResetButton = 1248;
constexpr int kRowLine = 1386;
constexpr WCHAR kVoiceSample[] = u"Lq00017";

// The five rows, made on the page's first message and kept for the run. Each row's notify
// keeps its channel level and, for master, the other rows in step.
struct VolumeRows {
  SettingsRecord& s = Settings();
  ChannelLevels& levels = VolumeLevels();
  volume_t master{1232, 1233, 1231, 1234, &s.MasterVolume, &s.MasterMute};
  volume_t music{1236, 1237, 1235, 1238, &s.MusicVolume, &s.MusicMute};
  se_volume_t sound{1240, 1241, 1239, 1242, &s.SoundVolume, &s.SoundMute, DSSound::kEffect, u"se076", &levels.sound,
                    {nullptr, nullptr}, true};
  se_volume_t voice{1244, 1245, 1243, 1246, &s.VoiceVolume, &s.VoiceMute, DSSound::kVoice, kVoiceSample, &levels.voice,
                    {&s.VoicePower, &VoiceBoostFactor()}, true};
  // No sample, and its level goes to no playing voice: the story's back voices are not of the
  // voice kind, so the voices that are keep the voice level.
  se_volume_t back{1252, 1254, 1250, 1256, &s.BackVolume, &s.BackMute, DSSound::kVoice, u"", &levels.back,
                   {nullptr, nullptr}, false};

  // In the order messages go to them.
  std::array<volume_t*, 5> all() { return {&master, &music, &sound, &voice, &back}; }

  VolumeRows() {
    master.set_notify([this](volume_t::notify_t code) -> long {
      const std::array<volume_t*, 4> others{&music, &sound, &voice, &back};
      switch (code) {
        case volume_t::volume_changed:
          for (volume_t* row : others) row->notify(code);
          return 0;
        case volume_t::mute_changed:
          for (volume_t* row : others) row->refresh_mute();
          return 0;
        case volume_t::reset_to_default:
          s.MasterVolume = 100;
          s.MasterMute = 0;
          return 0;
        case volume_t::silenced: return s.MasterMute != 0;
        default: return 0;
      }
    });
    music.set_notify(ChannelNotify(s.MusicVolume, s.MusicMute, 35, [this] {
      levels.music = GetMusicVolume(100.0);
      if (const HWND window = MusicWindow()) SendMessageW(window, kMusicVolume, static_cast<WPARAM>(levels.music), 0);
    }));
    sound.set_notify(ChannelNotify(s.SoundVolume, s.SoundMute, 95, [this] { levels.sound = GetSoundVolume(100.0); }));
    voice.set_notify(ChannelNotify(s.VoiceVolume, s.VoiceMute, 100,
                                   [this] { levels.voice = levels.voice_copy = GetVoiceVolume(100.0); }));
    back.set_notify(ChannelNotify(s.BackVolume, s.BackMute, 100, [this] { levels.back = GetBackVoiceVolume(100.0); }));
  }

  // A channel row's notify: `changed` keeps the channel's level, a reset gives the default volume
  // unmuted, and the row is silenced while master or the channel is muted.
  static volume_t::notify_fn ChannelNotify(std::int32_t& volume, std::int32_t& mute, std::int32_t default_volume,
                                           std::function<void()> changed) {
    return [&volume, &mute, default_volume, changed = std::move(changed)](volume_t::notify_t code) -> long {
      switch (code) {
        case volume_t::volume_changed: changed(); return 0;
        case volume_t::reset_to_default:
          volume = default_volume;
          mute = 0;
          return 0;
        case volume_t::silenced: return Settings().MasterMute != 0 || mute != 0;
        default: return 0;
      }
    };
  }
};

VolumeRows& Rows() {
  static VolumeRows rows;
  return rows;
}

// Whether the back voices' archive lies beside the program; looked up once per run.
std::optional<bool>& BackVoiceArchiveFound() {
  static std::optional<bool> found;
  return found;
}
bool BackVoiceArchiveExists() {
  std::optional<bool>& found = BackVoiceArchiveFound();
  if (!found) {
    const LPCWSTR path = CreateFileName(ResourceFileNames, 0, u"backvoice.pak");
    found = path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
  }
  return *found;
}

void MoveDown(HWND page, std::initializer_list<int> controls, int pixels) {
  for (const int id : controls) {
    const HWND control = GetDlgItem(page, id);
    RECT rect{};
    if (!control || !GetWindowRect(control, &rect)) continue;
    POINT at{rect.left, rect.top + pixels};
    ScreenToClient(page, &at);
    SetWindowPos(control, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Without back voices their row goes and the rows above spread into its place.
void LayOutWithoutBackVoices(HWND page) {
  MoveDown(page, {kRowLine}, 8);
  MoveDown(page, {1385, 1235, 1236, 1237, 1238}, 16);
  MoveDown(page, {1384, 1239, 1240, 1241, 1242}, 32);
  MoveDown(page, {1383, 1243, 1244, 1245, 1246}, 48);
  for (const int id : {1382, 1250, 1252, 1254, 1256}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
}

void InitializeVolumePage(HWND page) {
  BeginSettingsPage(page, kVolumePageId);
  VolumeRows& rows = Rows();
  for (volume_t* row : {static_cast<volume_t*>(&rows.back), static_cast<volume_t*>(&rows.voice),
                        static_cast<volume_t*>(&rows.sound), &rows.music, &rows.master})
    row->attach(page);
  ShowCheck(page, kBoostSwitch, Settings().VoicePower != 0);
  if (!BackVoiceArchiveExists()) LayOutWithoutBackVoices(page);
  AttachPageToolTips(page, {{1232, 184}, {1233, 184}, {1236, 42}, {1237, 42}, {1240, 43}, {1241, 43}, {1244, 44},
                            {1245, 44}, {1252, 234}, {1254, 234}, {1231, 185}, {1235, 186}, {1239, 187}, {1243, 188},
                            {1250, 189}, {kBoostSwitch, 49}, {kVolumeResetButton, 198}, {IDCANCEL, 14}});
}

// The boost switched: the voice sample once, as loud as a voice now plays.
void SwitchBoost(HWND page) {
  SettingsRecord& s = Settings();
  s.VoicePower = IsDlgButtonChecked(page, kBoostSwitch) == BST_CHECKED ? 1 : 0;
  const LPCWSTR path = CreateFileName(ResourceFileNames, VoiceFileKind, kVoiceSample);
  if (path && *path)
    DSSound_Play(path, VolumeLevels().voice - kFullVolume, 0x80, s.VoicePower ? VoiceBoostFactor() : 1.0f);
}

void ResetVolumePage(HWND page) {
  if (!ConfirmPageReset(page)) return;
  for (volume_t* row : Rows().all()) row->reset();
  Settings().VoicePower = 0;
  VoiceBoostFactor() = kDefaultVoiceBoost;
  if (IsWindowEnabled(GetDlgItem(page, kBoostSwitch))) ShowCheck(page, kBoostSwitch, false);
  for (const WCHAR* name : {u"MasterVolume", u"SoundVolume", u"MusicVolume", u"VoiceVolume", u"BackVolume", u"MasterMute",
                            u"SoundMute", u"MusicMute", u"VoiceMute", u"BackMute", u"VoicePower"})
    RegRemoveValue(kMainSection, name);
}

void CloseVolumePage() {
  VolumeRows& rows = Rows();
  for (volume_t* row : {static_cast<volume_t*>(&rows.back), static_cast<volume_t*>(&rows.voice),
                        static_cast<volume_t*>(&rows.sound), &rows.music, &rows.master})
    row->preview_stop();
  StoreMainSettings({u"MasterVolume", u"SoundVolume", u"MusicVolume", u"VoiceVolume", u"BackVolume", u"MasterMute",
                     u"SoundMute", u"MusicMute", u"VoiceMute", u"BackMute", u"VoicePower"});
  EndSettingsPage(kVolumePageId);
}

}  // namespace

INT_PTR VolumePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  VolumeRows& rows = Rows();
  switch (message) {
    case WM_INITDIALOG: InitializeVolumePage(page); return FALSE;  // the focus stays where it is
    case WM_HSCROLL:
      for (volume_t* row : rows.all())
        if (row->on_hscroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam))) return TRUE;
      return FALSE;
    case WM_COMMAND: {
      const int control = LOWORD(wParam), code = HIWORD(wParam);
      if (control == kBoostSwitch && code == BN_CLICKED) SwitchBoost(page);
      else if (control == kVolumeResetButton && code == BN_CLICKED) ResetVolumePage(page);
      else
        for (volume_t* row : rows.all())
          if (row->on_command(control, code)) break;
      return TRUE;
    }
    case kPageRescaleMessage: RescaleSettingsPage(kVolumePageId, wParam, lParam); return TRUE;
    case WM_DESTROY: CloseVolumePage(); return FALSE;
    default: return FALSE;
  }
}

namespace test {
void ForgetBackVoiceArchive() { BackVoiceArchiveFound().reset(); }
}  // namespace test

}  // namespace tovrane::shell
