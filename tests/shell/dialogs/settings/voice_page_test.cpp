// The voice page and its popup: characters not met yet, the group switches, the page's reset,
// the popup's OK and Cancel, its preview, and a row's volume on its button.
#include <gtest/gtest.h>

#include "script/sound/story_voices.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_fixture.h"
#include "shell/dialogs/settings/voice_page.h"

namespace shell_test {
namespace {
using namespace platform::test;
using tovrane::DSSound;
using tovrane::shell::kSettingsDialogId;
using tovrane::shell::kVoiceRowButton;
using tovrane::shell::kVoiceVolumePopupId;

// Rows of the voice table: 0 Tolk (male, no preview), 1 Lorvane, 2 Vorelia and 3 Quellorin
// (hidden until met), 4 the other women.
constexpr int kLorvane = 1040, kVorelia = 1041, kQuellorin = 1042, kOtherWomen = 1192, kOtherMen = 1191;

struct RowView {
  std::u16string name;
  bool enabled = false;
  bool ticked = false;
  std::u16string volume;
  bool volume_enabled = false;
};

class VoicePageTest : public SettingsTest {
 protected:
  void OpenWith(std::vector<DialogStep> steps) {
    ScriptDialog(kSettingsDialogId, std::move(steps));
    Accelerator(VK_F11);
    ASSERT_EQ(DialogCalls().back().template_id, kSettingsDialogId);
  }
  static DialogStep View(int check_box, int row, RowView& view) {
    return Call([=, &view](HWND dialog) {
      const HWND box = Item(dialog, check_box), button = Item(dialog, kVoiceRowButton + row);
      view = RowView{Text(box), IsWindowEnabled(box) != FALSE, IsDlgButtonChecked(PageOf(dialog), check_box) == BST_CHECKED,
                     Text(button), IsWindowEnabled(button) != FALSE};
    });
  }
  static void StoreVoice(const WCHAR* key, std::uint32_t value) {
    RegWriteValue(tovrane::kVoiceSection, key, REG_DWORD, &value, sizeof value);
    tovrane::ReadVoiceSwitches();
  }
};

TEST_F(VoicePageTest, ACharacterNotMetYetIsUnknownUntilItHasSpoken) {
  RowView before, after;
  OpenWith({View(kVorelia, 2, before)});
  EXPECT_EQ(before.name, u"???");
  EXPECT_FALSE(before.enabled);
  EXPECT_FALSE(before.volume_enabled);
  EXPECT_EQ(before.volume, u"100 %");

  EXPECT_EQ(tovrane::script::character_voice_volume(u"Vo0001", true), 100);  // she speaks
  OpenWith({View(kVorelia, 2, after)});
  EXPECT_EQ(after.name, u"Vorelia");
  EXPECT_TRUE(after.enabled);
  EXPECT_TRUE(after.ticked);
  EXPECT_TRUE(after.volume_enabled);
}

TEST_F(VoicePageTest, SwitchingTheWomenOffDisablesTheirRowsAndMarksOnlyStoredValues) {
  StoreVoice(u"LORVANE", 80);
  RowView lorvane, men;
  OpenWith({Click(1308), View(kLorvane, 1, lorvane), View(kOtherMen, 0, men)});
  EXPECT_FALSE(lorvane.enabled);
  EXPECT_FALSE(lorvane.volume_enabled);
  EXPECT_TRUE(men.enabled);
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"female"), 0u);
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"LORVANE"), 80u | 0x20000u);
  EXPECT_FALSE(Stored(tovrane::kVoiceSection, u"PRELNA").has_value()) << "a value not stored stays so";
  EXPECT_FALSE(Stored(tovrane::kVoiceSection, u"male").has_value()) << "an untouched switch at 1 is not written";
  EXPECT_EQ(tovrane::script::character_voice_volume(u"Lv0001", false), 0) << "the story hears the switch";
}

TEST_F(VoicePageTest, ResetKeepsCharactersNotMetYetUnmet) {
  StoreVoice(u"LORVANE", 0x10000 | 30);  // off at 30 %
  RegWriteValue(tovrane::kVoiceSection, u"male", REG_DWORD, "\0\0\0\0", 4);
  tovrane::Settings().VoiceSkip = 1;
  ScriptMessageBox(IDYES);
  RowView lorvane, vorelia;
  OpenWith({Click(1310), View(kLorvane, 1, lorvane), View(kVorelia, 2, vorelia)});
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"LORVANE"), 100u);
  EXPECT_FALSE(Stored(tovrane::kVoiceSection, u"VORELIA").has_value());
  EXPECT_FALSE(Stored(tovrane::kVoiceSection, u"male").has_value());
  EXPECT_FALSE(Stored(tovrane::kMainSection, u"VoiceSkip").has_value());
  EXPECT_EQ(tovrane::Settings().VoiceSkip, 0);
  EXPECT_TRUE(lorvane.ticked);
  EXPECT_EQ(lorvane.volume, u"100 %");
  EXPECT_EQ(vorelia.name, u"???");
}

// A character nothing was stored for shows 100 %; switching it off and on keeps that volume.
TEST_F(VoicePageTest, SwitchingACharacterNothingWasStoredForKeepsItsVolume) {
  RowView off, on;
  OpenWith({Click(kOtherMen), View(kOtherMen, 0, off), Click(kOtherMen), View(kOtherMen, 0, on)});
  EXPECT_FALSE(off.ticked);
  EXPECT_FALSE(off.volume_enabled);
  EXPECT_EQ(off.volume, u"100 %");
  EXPECT_TRUE(on.ticked);
  EXPECT_EQ(on.volume, u"100 %");
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"TOLK"), 100u);
  EXPECT_EQ(tovrane::script::character_voice_volume(u"To0001", false), 100);
}

TEST_F(VoicePageTest, CancellingThePopupAfterADragKeepsTheVolume) {
  StoreVoice(u"LORVANE", 80);
  std::size_t previews = 0;
  ScriptDialog(kVoiceVolumePopupId, {Scroll(1244, TB_THUMBTRACK, 30),
                                     Call([&](HWND) { previews = SoundsOfKind(DSSound::kVoice).size(); }),
                                     Key(VK_ESCAPE)});
  RowView lorvane;
  OpenWith({Click(kVoiceRowButton + 1), View(kLorvane, 1, lorvane)});
  EXPECT_EQ(previews, 1u) << "the drag was heard";
  EXPECT_TRUE(SoundsOfKind(DSSound::kVoice).empty()) << "and nothing plays after the popup";
  EXPECT_EQ(lorvane.volume, u"80 %");
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"LORVANE"), 80u);
}

TEST_F(VoicePageTest, OkKeepsTheVolumeAndTheRowsButtonShowsIt) {
  int popup_volume = -1;
  std::u16string caption;
  ScriptDialog(kVoiceVolumePopupId,
               {Call([&](HWND popup) {
                  popup_volume = static_cast<int>(SendDlgItemMessageW(popup, 1244, TBM_GETPOS, 0, 0));
                  caption = Text(popup);
                }),
                Select(1244, 55), Click(IDOK)});
  RowView others;
  OpenWith({Click(kVoiceRowButton + 4), View(kOtherWomen, 4, others)});
  EXPECT_EQ(popup_volume, 100) << "a row nothing was stored for is at 100 %";
  EXPECT_EQ(caption, u"Other women");
  EXPECT_EQ(others.volume, u"55 %");
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"PRELNA"), 55u);
  EXPECT_EQ(tovrane::script::character_voice_volume(u"Pr0001", false), 55) << "the story plays her at 55 %";
}

TEST_F(VoicePageTest, ThePopupsNumberAndThumbShowOneVolume) {
  int thumb = -1;
  std::u16string number;
  ScriptDialog(kVoiceVolumePopupId,
               {SelectAll(1245), Type(1245, u"2"),
                Call([&](HWND popup) { thumb = static_cast<int>(SendDlgItemMessageW(popup, 1244, TBM_GETPOS, 0, 0)); }),
                Scroll(1244, TB_PAGEDOWN, 7), Call([&](HWND popup) { number = Text(GetDlgItem(popup, 1245)); }),
                Click(IDOK)});
  OpenWith({Click(kVoiceRowButton + 1)});
  EXPECT_EQ(thumb, 2);
  EXPECT_EQ(number, u"7");
  EXPECT_EQ(Stored(tovrane::kVoiceSection, u"LORVANE"), 7u);
}

TEST_F(VoicePageTest, ThePreviewPlaysTheCharactersLastLineAndNothingForTolk) {
  WriteSample("voice/Lv0042.wav");
  tovrane::script::voice_sample_names()[1] = u"Lv0042";
  std::size_t lorvane_previews = 0, tolk_previews = 1;
  ScriptDialog(kVoiceVolumePopupId, {Scroll(1244, TB_THUMBTRACK, 60), Call([&](HWND) {
                                       lorvane_previews = SoundsOfKind(DSSound::kVoice).size();
                                     }),
                                     Scroll(1244, TB_THUMBPOSITION, 60), Click(IDOK)});
  ScriptDialog(kVoiceVolumePopupId, {Scroll(1244, TB_THUMBTRACK, 60), Call([&](HWND) {
                                       tolk_previews = SoundsOfKind(DSSound::kVoice).size();
                                     }),
                                     Scroll(1244, TB_THUMBPOSITION, 60), Click(IDOK)});
  OpenWith({Click(kVoiceRowButton + 1), Click(kVoiceRowButton + 0)});
  EXPECT_EQ(lorvane_previews, 1u);
  EXPECT_EQ(tolk_previews, 0u);
}

}  // namespace
}  // namespace shell_test
