// The settings of section "main": every value the program reads, with its default, as one
// process-wide record whose member names are the value names, and one table that gives each
// value its name, default, limit and storage, in the order start-up reads them. The values the
// device layer reads ("MipMap", "DisplayAdapter", "EnableImageCache", "ShaderEnable") are kept
// only in the device's ShellGlobals(). Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/settings/window_color.h"
#include "platform/kernel/types.h"

namespace tovrane {

struct SettingsRecord {
  // Crash marker and start-up.
  std::int32_t SafetyQuit = 0;
  std::int32_t SafetyPause = 0;
  std::int32_t PauseInactive = 0;
  std::int32_t D3D9On12 = 0;
  // Messages of the story engine.
  std::int32_t MsgSkipUnseen = 0;
  std::int32_t MsgSkipLowCancel = 0;
  std::int32_t TextSpeed = 8;
  std::int32_t MsgAutoInterval = 1000;
  std::int32_t MsgAutoUnit = 60;
  std::int32_t MsgAutoNoVoiceToSkip = 0;
  std::int32_t MsgUseRuby = 1;
  std::int32_t MsgAlreadyColor = 0;
  std::int32_t MsgBtnAutoHide = 0;
  std::int32_t VoiceSkip = 0;
  // Volumes (percent) and mutes.
  std::int32_t MasterVolume = 100;
  std::int32_t SoundVolume = 95;
  std::int32_t MusicVolume = 35;
  std::int32_t VoiceVolume = 100;
  std::int32_t BackVolume = 100;
  std::int32_t MasterMute = 0;
  std::int32_t SoundMute = 0;
  std::int32_t MusicMute = 0;
  std::int32_t VoiceMute = 0;
  std::int32_t BackMute = 0;
  std::int32_t VoicePower = 0;
  // Graphics and scenes.
  std::int32_t AdvEffectEnable = 1;
  std::int32_t LimitDifferenceCG = 0;
  std::int32_t DwmComposition = 1;
  std::int32_t MovieSkip = 0;
  std::int32_t EvrMode2 = 0;
  std::int32_t HSceneSkip = 1;
  std::int32_t ShadowEnable = 1;
  std::int32_t GlareEnable = 1;
  std::int32_t BumpEnable = 1;
  std::int32_t ReflectLevel = 1;
  WindowColorRecord WndColorHSV{0, 0, 255, 153};
  std::uint32_t WndColor = 0x99FFFFFF;
  // Menus, cursor, disguises, screenshots, battle.
  std::int32_t BalloonEnable = 1;
  std::int32_t BalloonTime = 500;
  std::int32_t CursorAutoMove = 1;
  std::int32_t CursorSpeed = 4;
  std::int32_t CursorImage = 2;
  std::int32_t WindowDisguiseType = 2;
  std::int32_t FullScreenDisguiseType = 2;
  std::int32_t CaptureFormat = 3;
  std::int32_t BtlSkipEnable = 0;
  std::int32_t BtlTextVisible = 1;
  std::int32_t BtlReopen = 1;
  std::int32_t BtlExclamation = 1;
  std::int32_t BtlSortMode = 2;
  // Read by their own start-up steps.
  std::int32_t Language = 0;  // none stored: 0
  std::int32_t ConnectNetwork = 1;
  std::int32_t AutoUpdate = 1;
  std::int32_t PadEnable = 1;
  std::int32_t PadState = 0;
  std::int32_t TextureFilterMin = 1;
  std::int32_t TextureFilterMag = 1;
  // Display and device (read by the display settings).
  std::int32_t Fullscreen = 0;
  std::int32_t ScreenWidth = 0;   // 0 = not stored: the window size is chosen
  std::int32_t ScreenHeight = 0;
  std::int32_t RefreshRate = 0;
  std::int32_t Fullcolor = 1;
  std::int32_t Vsync = 1;
  std::int32_t HWCursor = 1;
  std::int32_t WheelEnable = 1;
  std::int32_t DrawMode = 0;
  std::int32_t DepthFormat = 0;
  std::int32_t FieldReduce = 0;
  std::int32_t CharReduce = 0;
  std::int32_t DevType = 1;  // read only
};

SettingsRecord& Settings();

// How a value is limited after reading.
enum class SettingLimit : std::uint8_t {
  None,
  AboveResets,  // a value above `limit` becomes `reset`
};

// One DWORD value of section "main".
struct SettingEntry {
  const WCHAR* name;
  std::int32_t default_value;
  std::int32_t& (*value)();  // the value's storage
  bool read_at_start_up;     // false: read by its own step or by the display settings
  SettingLimit limit = SettingLimit::None;
  std::int32_t above = 0;
  std::int32_t reset = 0;
};

// Every DWORD value of section "main" in read order: first the start-up list, then the
// display and device values.
std::span<const SettingEntry> MainSettingEntries();
// The entry of that name (case as stored), or null.
const SettingEntry* FindSetting(const WCHAR* name);

// Section "main" and the value names of the binary values.
inline constexpr WCHAR kMainSection[] = u"main";
inline constexpr WCHAR kVoiceSection[] = u"voice";

// Defaults that depend on the machine: "EnableImageCache" is 1 with at least 1 GiB of memory.
// Called before start-up reads anything.
void SetMachineDefaults();
// The default of "EnableImageCache" on this machine.
std::int32_t DefaultImageCache();
// Start-up's read of section "main": every value of the start-up list in order (an absent or
// oversized value keeps the global), the volume limits, and the window colour (a 16-byte
// "WndColorHSV" gives "WndColor"; otherwise "WndColor" gives "WndColorHSV").
void ReadMainSettings();
// Reads one DWORD value into its global by the entry's rules; false when it was not stored.
bool ReadSetting(const SettingEntry& entry);
// Writes a DWORD value and its global.
bool WriteSetting(const SettingEntry& entry, std::int32_t value);

}  // namespace tovrane
