// Reading section "main": defaults, limits, the window colour and the values kept by the device.
#include "app/settings/settings_values.h"

#include <gtest/gtest.h>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/system_info.h"
#include "support/temp_home.h"
#include "tlib/sys/registry_settings.h"

namespace {

using tovrane::Settings;

// Writes values into the registry section of the main settings, runs ReadMainSettings and checks
// what reaches the settings record and the device's shell globals. Both records are shared by the
// process, so SetUp resets the first and saves the second, and TearDown undoes the changes. Other
// tests read single settings through FindSetting and ReadSetting, or set the defaults that depend
// on the machine's memory.
class MainSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings() = tovrane::SettingsRecord{};
    saved_globals_ = tovrane::ShellGlobals();
  }
  void TearDown() override {
    Settings() = tovrane::SettingsRecord{};
    tovrane::ShellGlobals() = saved_globals_;
  }
  // Writes exactly four bytes as REG_DWORD. Values of other types or sizes are written by the
  // tests themselves.
  static void Store(const WCHAR* name, const std::int32_t value) {
    ASSERT_TRUE(RegWriteValue(tovrane::kMainSection, name, REG_DWORD, &value, sizeof value));
  }
  test_support::TempHome home_;
  tovrane::DeviceShellGlobals saved_globals_;
};

TEST_F(MainSettings, NothingStoredLeavesEveryDefault) {
  tovrane::ReadMainSettings();
  EXPECT_EQ(Settings().TextSpeed, 8);
  EXPECT_EQ(Settings().MsgAutoInterval, 1000);
  EXPECT_EQ(Settings().CursorImage, 2);
  EXPECT_EQ(Settings().WndColor, 0x99FFFFFFu);
  EXPECT_EQ(Settings().WndColorHSV.brightness, 255);
  // The density is the top byte of the colour word: 0x99 = 153. The other three bytes are FF,
  // which is white at brightness 255.
  EXPECT_EQ(Settings().WndColorHSV.density, 153);
  EXPECT_EQ(tovrane::ShellGlobals().MipMapSetting, 1);
}

TEST_F(MainSettings, VolumesAboveOneHundredFallBackToTheirDefaultsButTheMasterVolumeIsKept) {
  Store(u"MasterVolume", 250);
  Store(u"SoundVolume", 250);
  Store(u"MusicVolume", 250);
  // 101 is the first value out of range and falls back to the default of 100, while 100 in the
  // next line is the last one accepted.
  Store(u"VoiceVolume", 101);
  Store(u"BackVolume", 100);
  tovrane::ReadMainSettings();
  EXPECT_EQ(Settings().MasterVolume, 250);
  EXPECT_EQ(Settings().SoundVolume, 95);
  EXPECT_EQ(Settings().MusicVolume, 35);
  EXPECT_EQ(Settings().VoiceVolume, 100);
  EXPECT_EQ(Settings().BackVolume, 100);
}

TEST_F(MainSettings, ASixteenByteColourRecordGivesTheColourWord) {
  // Hue 120 at full saturation and brightness is pure green, and density 255 gives the top byte
  // FF: 0xFF00FF00. The separately stored colour word differs, so the result shows that a complete
  // record takes precedence.
  const tovrane::WindowColorRecord green{120, 255, 255, 255};
  ASSERT_TRUE(RegWriteValue(tovrane::kMainSection, u"WndColorHSV", REG_BINARY, &green, sizeof green));
  Store(u"WndColor", 0x12345678);
  tovrane::ReadMainSettings();
  EXPECT_EQ(Settings().WndColor, 0xFF00FF00u);
  EXPECT_EQ(Settings().WndColorHSV.hue, 120);
}

TEST_F(MainSettings, AColourRecordOfTwelveBytesIsIgnoredAndTheColourWordDecides) {
  const std::int32_t short_record[3] = {120, 255, 255};
  ASSERT_TRUE(RegWriteValue(tovrane::kMainSection, u"WndColorHSV", REG_BINARY, short_record, sizeof short_record));
  // The value exceeds the range of a signed 32-bit integer; the cast keeps its bits, and they are
  // read back as unsigned.
  Store(u"WndColor", static_cast<std::int32_t>(0xFFFF0080u));
  tovrane::ReadMainSettings();
  EXPECT_EQ(Settings().WndColor, 0xFFFF0080u);
  // Red 255, green 0 and blue 128 give 60 * (0 - 128) / 255, about -30, which wraps round to 330.
  // The smallest channel is 0, so the saturation is 255.
  EXPECT_EQ(Settings().WndColorHSV.hue, 330);
  EXPECT_EQ(Settings().WndColorHSV.saturation, 255);
}

TEST_F(MainSettings, TheDeviceReadValuesLiveInTheDeviceRecordOnly) {
  Store(u"MipMap", 0);
  Store(u"EnableImageCache", 0);
  Store(u"ShaderEnable", 0);
  Store(u"DisplayAdapter", 1);
  // Starts at 1 so that the 0 expected below can only have come from the stored value.
  tovrane::ShellGlobals().EnableImageCache = 1;
  tovrane::ReadMainSettings();
  EXPECT_EQ(tovrane::ShellGlobals().MipMapSetting, 0);
  EXPECT_EQ(tovrane::ShellGlobals().EnableImageCache, 0);
  // The display values are read by the display settings, not by the start-up list.
  EXPECT_EQ(tovrane::ShellGlobals().ShaderEnable, 1);
  // Read by name, the same stored values do arrive, so the list read before passed them over
  // although they were present.
  ASSERT_TRUE(tovrane::ReadSetting(*tovrane::FindSetting(u"ShaderEnable")));
  ASSERT_TRUE(tovrane::ReadSetting(*tovrane::FindSetting(u"DisplayAdapter")));
  EXPECT_EQ(tovrane::ShellGlobals().ShaderEnable, 0);
  EXPECT_EQ(tovrane::ShellGlobals().AdapterOrdinal, 1u);
}

TEST_F(MainSettings, AValueLongerThanADwordCountsAsMissing) {
  // The low four bytes alone would read as a valid 3; the default of 8 shows that the value is
  // rejected for its size and not cut short.
  const std::int64_t wide = 3;
  ASSERT_TRUE(RegWriteValue(tovrane::kMainSection, u"TextSpeed", REG_QWORD, &wide, sizeof wide));
  tovrane::ReadMainSettings();
  EXPECT_EQ(Settings().TextSpeed, 8);
}

TEST_F(MainSettings, ValuesOfTheirOwnStepsAreNotReadWithTheList) {
  // Both are stored as 1, so the zeros below mean that the list read left them untouched.
  Store(u"D3D9On12", 1);
  Store(u"SafetyQuit", 1);
  tovrane::ReadMainSettings();
  EXPECT_EQ(Settings().D3D9On12, 0);
  EXPECT_EQ(Settings().SafetyQuit, 0);
}

TEST_F(MainSettings, EveryNameIsListedOnce) {
  const auto entries = tovrane::MainSettingEntries();
  // Addresses are compared, not names. If a name stood in the list twice, the lookup could return
  // only one of the two entries and the other would fail here.
  for (const tovrane::SettingEntry& entry : entries) EXPECT_EQ(tovrane::FindSetting(entry.name), &entry);
  EXPECT_EQ(tovrane::FindSetting(u"Fullscreen")->default_value, 0);
  EXPECT_EQ(tovrane::FindSetting(u"DevType")->default_value, 1);
  EXPECT_EQ(tovrane::FindSetting(u"NoSuchValue"), nullptr);
}

TEST_F(MainSettings, TheImageCacheIsOnWithAtLeastOneGibibyteOfMemory) {
  // 4096 bytes short of 2^30 = 1,073,741,824 leaves the cache off; exactly 2^30 turns it on, so
  // the limit itself is included.
  platform::test::SetTotalPhysicalMemory((1ull << 30) - 4096);
  tovrane::SetMachineDefaults();
  EXPECT_EQ(tovrane::ShellGlobals().EnableImageCache, 0);
  platform::test::SetTotalPhysicalMemory(1ull << 30);
  tovrane::SetMachineDefaults();
  EXPECT_EQ(tovrane::ShellGlobals().EnableImageCache, 1);
  platform::test::SetTotalPhysicalMemory(0);
}

}  // namespace
