// What the player sees of the settings dialog, painted headless: the sound page, the voice page
// with one character not met yet, the character volume popup, the message page and its font
// dialog, the other options, and the system information of a fixed machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/dialogs/commdlg.h"
#include "platform/dialogs/controls.h"
#include "platform/windows/cursor.h"
#include "platform/windows/message_box.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_fixture.h"
#include "shell/dialogs/settings/system_info_fixture.h"
#include "shell/settings/message_font.h"
#include "shell/dialogs/settings/voice_page.h"
#include "support/golden_picture.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
namespace {
using namespace platform::test;

DialogStep Paint(test_support::Picture& picture) {
  return Call([&picture](HWND dialog) { PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height); });
}

TEST_F(SettingsTest, TheSoundPageShowsItsRowsBelowMinAndMax) {
  tovrane::Settings().SoundMute = 1;
  tovrane::Settings().MusicVolume = 60;
  test_support::Picture picture;
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Paint(picture)});
  Accelerator(VK_F8);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "settings_sound_page.png", 24, 0.01));
}

TEST_F(SettingsTest, TheVoicePageShowsACharacterNotMetYetAsUnknown) {
  const std::uint32_t quellorin = 55;  // met: only Vorelia is not
  RegWriteValue(tovrane::kVoiceSection, u"QUELLORIN", REG_DWORD, &quellorin, sizeof quellorin);
  tovrane::ReadVoiceSwitches();
  test_support::Picture picture;
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Paint(picture)});
  Accelerator(VK_F11);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "settings_voice_page.png", 24, 0.01));
}

TEST_F(SettingsTest, ThePopupShowsTheCharactersVolume) {
  SetCursorPos(900, 500);
  test_support::Picture picture;
  ScriptDialog(tovrane::shell::kVoiceVolumePopupId, {Paint(picture), Click(IDCANCEL)});
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Click(tovrane::shell::kVoiceRowButton + 1)});
  Accelerator(VK_F11);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "voice_volume_popup.png", 24, 0.01));
}

TEST_F(SettingsTest, TheMessagePageShowsTheDensityTheSampleAndTheFont) {
  tovrane::Settings().TextSpeed = 12;  // the whole sample at once
  tovrane::shell::LoadMessageFont();
  test_support::Picture picture;
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Paint(picture)});
  Accelerator(VK_F9);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "settings_message_page.png", 24, 0.01));
}

// The dialog opens on the message font's face, chosen here (DejaVu Sans, which has oblique
// styles too), so that the picture depends on neither the fonts' order nor an earlier test.
TEST_F(SettingsTest, TheFontDialogOverTheMessagePageOffersUprightStyles) {
  LOGFONTW chosen{};
  chosen.lfWeight = FW_NORMAL;
  chosen.lfCharSet = DEFAULT_CHARSET;
  const std::u16string_view face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), chosen.lfFaceName);
  RegWriteValue(tovrane::kMainSection, u"MessageFont", REG_BINARY, &chosen, sizeof chosen);
  tovrane::shell::LoadMessageFont();
  test_support::Picture picture;
  ScriptDialog(platform::kFontDialogId, {Paint(picture), Click(IDCANCEL)});
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Click(1339)});
  Accelerator(VK_F9);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "settings_font_dialog.png", 24, 0.01));
}

TEST_F(SettingsTest, TheOtherOptionsPageShowsItsGroups) {
  test_support::Picture picture;
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Paint(picture)});
  Accelerator(VK_F10);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "settings_other_page.png", 24, 0.01));
}

TEST_F(SettingsTest, TheSystemPageShowsTheMachine) {
  FixedMachine machine(home_.path());
  machine.Install();
  test_support::Picture picture;
  ScriptDialog(tovrane::shell::kSettingsDialogId, {Paint(picture)});
  Accelerator(VK_F7);
  machine.Remove();
  EXPECT_TRUE(test_support::MatchesGolden(picture, "settings_system_page.png", 24, 0.01));
}

}  // namespace
}  // namespace shell_test
