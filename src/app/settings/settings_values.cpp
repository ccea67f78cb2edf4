// The settings of section "main" and their start-up read.
#include "app/settings/settings_values.h"

#include <cstring>
#include <iterator>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/registry.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane {

// Holds the settings in memory and moves them to and from the registry through one table. Each
// entry pairs a value name with a function that returns a reference to its storage, so the same
// read and write code serves both this record and the shell globals. Machine defaults are set
// first, then ReadMainSettings walks the table and settles the window colour last. A failed read
// leaves the storage alone, so whatever was there before the read acts as the default.
SettingsRecord& Settings() {
  static SettingsRecord settings;
  return settings;
}

namespace {

// An entry whose global is the member of Settings() of the same name.
#define SETTING(member, value, at_start_up) \
  SettingEntry { u"" #member, value, [] () -> std::int32_t& { return Settings().member; }, at_start_up }
// Like SETTING, but always read at start-up and with an upper bound whose violation restores a
// fixed value.
#define VOLUME(member, value, above, reset)                                                              \
  SettingEntry {                                                                                         \
    u"" #member, value, [] () -> std::int32_t& { return Settings().member; }, true, SettingLimit::AboveResets, \
        above, reset                                                                                     \
  }

std::int32_t& mip_map() { return ShellGlobals().MipMapSetting; }
// This storage lies outside SettingsRecord, so code that copies or resets the record does not
// touch it.
std::int32_t& image_cache() { return ShellGlobals().EnableImageCache; }
std::int32_t& shader_enable() { return ShellGlobals().ShaderEnable; }
// A signed view of the unsigned ordinal (the same object, as the registry stores it).
std::int32_t& display_adapter() { return reinterpret_cast<std::int32_t&>(ShellGlobals().AdapterOrdinal); }
// Viewing an unsigned integer through its signed counterpart is allowed by the aliasing rules, so
// a write through the entry changes WndColor itself.
std::int32_t& window_color() { return reinterpret_cast<std::int32_t&>(Settings().WndColor); }

constexpr bool kStartUp = true;
constexpr bool kOwnStep = false;

// ReadSetting does not apply the default given here: an absent value keeps what its storage holds.
// A changed default must therefore also be changed in the storage's initialiser. The lambdas
// capture nothing, which lets them convert to plain function pointers, and the storage is looked
// up at each call.
const SettingEntry kEntries[] = {
    SETTING(SafetyQuit, 0, kOwnStep),  // the crash marker's step
    SETTING(SafetyPause, 0, kOwnStep),
    SETTING(PauseInactive, 0, kStartUp),
    SETTING(D3D9On12, 0, kOwnStep),  // read with the Direct3D object
    SETTING(MsgSkipUnseen, 0, kStartUp),
    SETTING(MsgSkipLowCancel, 0, kStartUp),
    SETTING(TextSpeed, 8, kStartUp),
    SETTING(MsgAutoInterval, 1000, kStartUp),
    SETTING(MsgAutoUnit, 60, kStartUp),
    SETTING(MsgAutoNoVoiceToSkip, 0, kStartUp),
    SETTING(MsgUseRuby, 1, kStartUp),
    SETTING(MsgAlreadyColor, 0, kStartUp),
    SETTING(MsgBtnAutoHide, 0, kStartUp),
    SETTING(VoiceSkip, 0, kStartUp),
    SETTING(MasterVolume, 100, kStartUp),
    VOLUME(SoundVolume, 95, 100, 95),
    VOLUME(MusicVolume, 35, 100, 35),
    VOLUME(VoiceVolume, 100, 100, 100),
    VOLUME(BackVolume, 100, 100, 100),
    SETTING(MasterMute, 0, kStartUp),
    SETTING(SoundMute, 0, kStartUp),
    SETTING(MusicMute, 0, kStartUp),
    SETTING(VoiceMute, 0, kStartUp),
    SETTING(BackMute, 0, kStartUp),
    SETTING(VoicePower, 0, kStartUp),
    SETTING(AdvEffectEnable, 1, kStartUp),
    SettingEntry{u"EnableImageCache", 0, image_cache, kStartUp},  // default set by SetMachineDefaults
    SETTING(LimitDifferenceCG, 0, kStartUp),
    SettingEntry{u"MipMap", 1, mip_map, kStartUp},
    SETTING(DwmComposition, 1, kStartUp),
    SETTING(MovieSkip, 0, kStartUp),
    SETTING(EvrMode2, 0, kStartUp),
    SETTING(HSceneSkip, 1, kStartUp),
    SETTING(ShadowEnable, 1, kStartUp),
    SETTING(GlareEnable, 1, kStartUp),
    SETTING(BumpEnable, 1, kStartUp),
    SETTING(ReflectLevel, 1, kStartUp),
    // "WndColorHSV" (16 bytes) comes here; "WndColor" is read only when it was not used.
    SettingEntry{u"WndColor", static_cast<std::int32_t>(0x99FFFFFFu), window_color, kOwnStep},
    SETTING(BalloonEnable, 1, kStartUp),
    SETTING(BalloonTime, 500, kStartUp),
    SETTING(CursorAutoMove, 1, kStartUp),
    SETTING(CursorSpeed, 4, kStartUp),
    SETTING(CursorImage, 2, kStartUp),
    SETTING(WindowDisguiseType, 2, kStartUp),
    SETTING(FullScreenDisguiseType, 2, kStartUp),
    SETTING(CaptureFormat, 3, kStartUp),
    SETTING(BtlSkipEnable, 0, kStartUp),
    SETTING(BtlTextVisible, 1, kStartUp),
    SETTING(BtlReopen, 1, kStartUp),
    SETTING(BtlExclamation, 1, kStartUp),
    SETTING(BtlSortMode, 2, kStartUp),
    SETTING(Language, 0, kOwnStep),
    SETTING(ConnectNetwork, 1, kOwnStep),
    SETTING(AutoUpdate, 1, kOwnStep),
    // "UserAccount" (binary) comes here, read through the account store.
    SETTING(PadEnable, 1, kOwnStep),
    SETTING(PadState, 0, kOwnStep),
    SETTING(TextureFilterMin, 1, kOwnStep),
    SETTING(TextureFilterMag, 1, kOwnStep),
    // "WindowRect" (16 bytes) comes here, read by the main window.
    // The display and device values.
    SETTING(Fullscreen, 0, kOwnStep),
    SETTING(ScreenWidth, 0, kOwnStep),
    SETTING(ScreenHeight, 0, kOwnStep),
    SETTING(RefreshRate, 0, kOwnStep),
    SettingEntry{u"DisplayAdapter", 0, display_adapter, kOwnStep},
    SETTING(Fullcolor, 1, kOwnStep),
    SETTING(Vsync, 1, kOwnStep),
    SETTING(HWCursor, 1, kOwnStep),
    SettingEntry{u"ShaderEnable", 1, shader_enable, kOwnStep},
    SETTING(WheelEnable, 1, kOwnStep),
    SETTING(DrawMode, 0, kOwnStep),
    SETTING(DepthFormat, 0, kOwnStep),
    SETTING(FieldReduce, 0, kOwnStep),
    SETTING(CharReduce, 0, kOwnStep),
    SETTING(DevType, 1, kOwnStep),
    // "PadIdentity" (4 or 16 bytes) comes last, read by the pad settings.
};

#undef SETTING
#undef VOLUME

// Keeps the two forms of the colour in step: whichever one is read, the other is computed from it.
// The stored record wins over the ARGB word when both exist.
void ReadWindowColor() {
  SettingsRecord& settings = Settings();
  WindowColorRecord stored{};
  DWORD size = 0;
  // Only a full 16-byte record is accepted; a shorter one would leave some of the four fields at
  // the zero they were initialised with.
  if (RegReadValue(kMainSection, u"WndColorHSV", stored, &size) && size == sizeof stored) {
    settings.WndColorHSV = stored;
    settings.WndColor = HsvToArgb(stored);
    return;
  }
  // The lookup cannot give null, because the table has an entry of this name; renaming that entry
  // means changing this line too.
  ReadSetting(*FindSetting(u"WndColor"));
  // Runs even when nothing was stored. The initial 0x99FFFFFF then gives hue 0, saturation 0,
  // brightness 255 and density 153, the same as the record's initial value.
  settings.WndColorHSV = ArgbToHsv(settings.WndColor);
}

}  // namespace

std::span<const SettingEntry> MainSettingEntries() { return kEntries; }

// A linear, case-sensitive search. The name must be a terminated string, not null. The result
// points into the static table, so it stays valid and must not be freed.
const SettingEntry* FindSetting(const WCHAR* name) {
  for (const SettingEntry& entry : kEntries)
    if (std::u16string_view(entry.name) == name) return &entry;
  return nullptr;
}

// The limit is 2^30 = 1073741824, and a machine with exactly that amount already gets 1.
std::int32_t DefaultImageCache() {
  constexpr std::uint64_t kOneGibibyte = std::uint64_t{1} << 30;
  return get_total_physical_memory() >= kOneGibibyte ? 1 : 0;
}

// Overwrites the global without looking at the registry, so calling it after ReadMainSettings
// would discard the stored choice.
void SetMachineDefaults() { ShellGlobals().EnableImageCache = DefaultImageCache(); }

// Works on a local copy, so the storage changes only after a successful read and never holds a
// value that the limit is about to replace.
bool ReadSetting(const SettingEntry& entry) {
  std::int32_t value = entry.value();  // a shorter stored value replaces only its own bytes
  if (!RegReadValue(kMainSection, entry.name, value)) return false;
  // A value over the bound is reset, not clamped: for SoundVolume, 100 stays 100 but 101 becomes
  // 95.
  if (entry.limit == SettingLimit::AboveResets && value > entry.above) value = entry.reset;
  entry.value() = value;
  return true;
}

// The storage changes before the registry is written, so after a false result the new value still
// holds for this run but may not be there at the next start. The entry's limit is applied only on
// reading.
bool WriteSetting(const SettingEntry& entry, const std::int32_t value) {
  entry.value() = value;
  return RegWriteValue(kMainSection, entry.name, REG_DWORD, &value, sizeof value) != 0;
}

void ReadMainSettings() {
  for (const SettingEntry& entry : kEntries) {
    // Entries with the flag off are left for their own steps, which may need to run at another
    // time.
    if (entry.read_at_start_up) ReadSetting(entry);
  }
  // The loop skips WndColor, so this is the one place here where the colour is read.
  ReadWindowColor();
}

}  // namespace tovrane
