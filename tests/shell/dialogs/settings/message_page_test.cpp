// The message page: the sample typed at the chosen speed, the density typed and slid, the
// automatic advance presets, the message font and its dialog, the page's reset, and what is
// written when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/message_font.h"
#include "app/settings/window_color.h"
#include "platform/dialogs/commdlg.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/strings.h"
#include "shell/dialogs/settings/auto_advance_presets.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_fixture.h"
#include "shell/settings/message_font.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/text_table.h"

namespace shell_test {
namespace {
using namespace platform::test;
using tovrane::shell::kSettingsDialogId;

// Control numbers of the message page, which have to agree with the dialog's template.
constexpr int kDensityBar = 1325, kDensityNumber = 1251, kSpeedBar = 1253, kSample = 1255;
constexpr int kAutoBar = 1260, kAutoLabel = 1259, kFontFace = 1340, kFontButton = 1339, kMessageReset = 1265;
constexpr int kSkipUnseen = 1257;

// Stops at the null or at the end of the array, whichever comes first, so a name that fills all of
// lfFaceName is not read past its end.
std::u16string FaceOf(const LOGFONTW& font) {
  std::size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length]) ++length;
  return {font.lfFaceName, length};
}

class MessagePageTest : public SettingsTest {
 protected:
  // The message font is kept globally. Loading it once the base has set up the test's registry
  // keeps a font chosen by an earlier test out of this one.
  void SetUp() override {
    SettingsTest::SetUp();
    tovrane::shell::LoadMessageFont();
  }
  // The steps are scripted first, since F9 opens the modal dialog and returns after it has closed
  // and the page has stored its values.
  void OpenWith(std::vector<DialogStep> steps) {
    ScriptDialog(kSettingsDialogId, std::move(steps));
    Accelerator(VK_F9);
    ASSERT_EQ(DialogCalls().back().template_id, kSettingsDialogId);
  }
  // The sample's text after the clock moved on and the page's sample timer ran once.
  static DialogStep SampleAfter(ManualClock& clock, int milliseconds, std::u16string& shown) {
    // The clock and the result are captured by reference and must outlive the dialog; the
    // milliseconds are copied, because the parameter is gone when the step runs. The timer message
    // is sent directly and handled before SendMessageW returns, so the text read next is current
    // and no real time passes.
    return Call([&clock, milliseconds, &shown](HWND dialog) {
      clock.AdvanceMilliseconds(milliseconds);
      SendMessageW(PageOf(dialog), WM_TIMER, 3, 0);
      shown = Text(Item(dialog, kSample));
    });
  }
  // "system" text 182 replaced for this test.
  void SetSampleText(const std::string& text) {
    (*document_)["system"][182] = text;
    // Makes the tables take up the changed text. This has to happen before the dialog opens and
    // shows the sample.
    INTERNATIONAL::test::ResetTextTables();
  }
  static void StyleEntries(HWND font_dialog, std::vector<std::u16string>& out) {
    // Emptied first, so that the result holds one reading only.
    out.clear();
    const HWND list = GetDlgItem(font_dialog, kFontStyleList);
    const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR text[64] = {};
      SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
  }
  // The face list's entry of a face, or -1.
  static int FaceIndex(HWND font_dialog, const std::u16string& face) {
    // Starting at -1 searches the whole list, and the exact search does not accept a longer face
    // that merely begins with the name. CB_ERR is the -1 returned for a missing face.
    return static_cast<int>(SendDlgItemMessageW(font_dialog, kFontFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(face.c_str())));
  }
};

TEST_F(MessagePageTest, AtTheFastestSpeedEveryTickShowsTheWholeSample) {
  ManualClock clock;
  // 12 is the fastest speed. The sample is whole as soon as the page opens, while at the speed of
  // 8 in the next test it starts out empty.
  tovrane::Settings().TextSpeed = 12;
  std::u16string first, later;
  OpenWith({Call([&](HWND dialog) { first = Text(Item(dialog, kSample)); }), SampleAfter(clock, 10, later)});
  EXPECT_EQ(first, u"This is a sample of message display.");
  EXPECT_EQ(later, first);
}

TEST_F(MessagePageTest, TheSampleIsTypedAtTheSpeedAndRestartsAfterHalfASecond) {
  ManualClock clock;
  SetSampleText("Fifteen letter!");  // 15 clusters at 0.015 s each
  tovrane::Settings().TextSpeed = 8;
  std::u16string opened, at_100, at_220, at_235, at_700, at_740, at_770;
  // The waits add up to the times in the names. The sample is complete after 15 x 15 = 225 ms and
  // rests until 725. The tick at 740 empties it and keeps the 15 ms left over; with the next 30 ms
  // that makes 45, enough for three letters at 770.
  OpenWith({Call([&](HWND dialog) { opened = Text(Item(dialog, kSample)); }), SampleAfter(clock, 100, at_100),
            SampleAfter(clock, 120, at_220), SampleAfter(clock, 15, at_235), SampleAfter(clock, 465, at_700),
            SampleAfter(clock, 40, at_740), SampleAfter(clock, 30, at_770)});
  EXPECT_EQ(opened, u"");
  EXPECT_EQ(at_100, u"Fiftee");  // 100 ms: six clusters and a part
  EXPECT_EQ(at_220.size(), 14u);
  EXPECT_EQ(at_235, u"Fifteen letter!");
  EXPECT_EQ(at_700, u"Fifteen letter!") << "the whole sample stays for half a second";
  EXPECT_EQ(at_740, u"") << "then it starts again";
  EXPECT_EQ(at_770, u"Fif") << "the time past the pause types on";
}

TEST_F(MessagePageTest, SlowerSpeedsTypeTheSampleMoreSlowlyAtOnce) {
  ManualClock clock;
  tovrane::Settings().TextSpeed = 8;
  std::u16string fast, slow;
  // At speed 8 the first 60 ms type four clusters of 15 ms. The bar then goes to its slowest
  // position, and the control is emptied by hand so that old text cannot pass for new.
  OpenWith({SampleAfter(clock, 60, fast), Select(kSpeedBar, 0), Call([&](HWND dialog) {
              SendMessageW(PageOf(dialog), WM_TIMER, 3, 0);
              SetWindowTextW(Item(dialog, kSample), u"");
            }),
            SampleAfter(clock, 1, slow), SampleAfter(clock, 460, slow)});
  EXPECT_EQ(fast.size(), 4u);
  EXPECT_EQ(tovrane::Settings().TextSpeed, 0);
  // The page keeps its own count, which emptying the control does not touch. To the four clusters
  // already typed, 461 ms at 115 ms each add four more.
  EXPECT_EQ(slow.size(), 8u) << "0.115 s a cluster";
}

TEST_F(MessagePageTest, TypedDensityAbove255Gives255WithTheCaretAtTheEnd) {
  DWORD start = 1, end = 1;
  std::u16string shown;
  LRESULT position = 0;
  // The old number is selected first, so that the typing replaces it instead of adding digits to
  // it.
  OpenWith({SelectAll(kDensityNumber), Type(kDensityNumber, u"300"), Call([&](HWND dialog) {
              shown = Text(Item(dialog, kDensityNumber));
              SendMessageW(Item(dialog, kDensityNumber), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                           reinterpret_cast<LPARAM>(&end));
              position = SendMessageW(Item(dialog, kDensityBar), TBM_GETPOS, 0, 0);
            })});
  EXPECT_EQ(shown, u"255");
  // An empty selection at 3 is the caret behind the last digit of "255". The clamped text was
  // written back by the page, which would otherwise leave the caret at the front.
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 3u);
  EXPECT_EQ(position, 255);
  EXPECT_EQ(tovrane::Settings().WndColorHSV.density, 255);
  // The density is the highest byte of the colour. The lower three stay FF, as the window's colour
  // is white by default.
  EXPECT_EQ(tovrane::Settings().WndColor, 0xFFFFFFFFu);
}

TEST_F(MessagePageTest, TheDensityBarColoursTheWindowAndIsStoredWhenThePageGoes) {
  std::u16string number;
  OpenWith({Select(kDensityBar, 64), Call([&](HWND dialog) { number = Text(Item(dialog, kDensityNumber)); })});
  EXPECT_EQ(number, u"64");
  // 64 is 40 in hexadecimal, placed in the highest byte over white.
  EXPECT_EQ(tovrane::Settings().WndColor, 0x40FFFFFFu);
  EXPECT_EQ(Stored(tovrane::kMainSection, u"WndColor"), 0x40FFFFFFu);
  BYTE record[16] = {};
  DWORD size = 0;
  ASSERT_TRUE(RegReadValue(tovrane::kMainSection, u"WndColorHSV", record, sizeof record, 0, &size));
  EXPECT_EQ(size, 16u);
  // Four 32-bit numbers, lowest byte first: 0, 0, 255 and the density 64. This is the stored
  // layout of the record, so a change to its fields would make values already stored unreadable.
  const BYTE expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 64, 0, 0, 0};
  EXPECT_EQ(std::memcmp(record, expected, 16), 0);
}

TEST_F(MessagePageTest, AStoredColourOutsideItsRangesIsClampedWhenThePageReadsIt) {
  // All four fields lie outside their ranges. The number on the page shows the last one, where 400
  // comes down to 255.
  tovrane::Settings().WndColorHSV = tovrane::WindowColorRecord{720, -5, 999, 400};
  std::u16string number;
  OpenWith({Call([&](HWND dialog) { number = Text(Item(dialog, kDensityNumber)); })});
  EXPECT_EQ(number, u"255");
}

TEST_F(MessagePageTest, ClosingUnchangedWritesNothing) {
  OpenWith({});
  for (const WCHAR* name : {u"MsgSkipUnseen", u"MsgSkipLowCancel", u"MsgUseRuby", u"TextSpeed", u"MsgAutoInterval",
                            u"MsgAutoUnit", u"MsgAutoNoVoiceToSkip", u"MsgAlreadyColor", u"MsgBtnAutoHide", u"WndColor",
                            u"WndColorHSV", u"MessageFont"})
    EXPECT_FALSE(RegValueExists(tovrane::kMainSection, name)) << platform::Utf16ToUtf8(name);
}

TEST_F(MessagePageTest, ThePresetOfTheStoredUnitIsShownAndMovingTheBarSetsBothValues) {
  struct Case {
    std::int32_t unit;
    LRESULT preset;
  };
  // The units 100, 90 and 10 belong to the presets 0, 1 and 4. No preset has 5, and the answer is
  // then preset 2, the default, and not the nearest one, which would be 4.
  for (const Case c : {Case{5, 2}, Case{90, 1}, Case{100, 0}, Case{10, 4}}) {
    tovrane::Settings().MsgAutoUnit = c.unit;
    EXPECT_EQ(tovrane::shell::FindAutoAdvancePreset(), c.preset) << c.unit;
  }
  tovrane::Settings().MsgAutoUnit = 90;
  LRESULT position = -1;
  std::u16string label, moved;
  // The unit 90 set above opens the bar at position 1. Moving it to 3 writes the unit and the
  // interval together, 35 and 700, so the two cannot drift apart.
  OpenWith({Call([&](HWND dialog) {
              position = SendMessageW(Item(dialog, kAutoBar), TBM_GETPOS, 0, 0);
              label = Text(Item(dialog, kAutoLabel));
            }),
            Select(kAutoBar, 3), Call([&](HWND dialog) { moved = Text(Item(dialog, kAutoLabel)); })});
  EXPECT_EQ(position, 1);
  EXPECT_EQ(label, u"Slow");
  EXPECT_EQ(moved, u"Fast");
  EXPECT_EQ(tovrane::Settings().MsgAutoUnit, 35);
  EXPECT_EQ(tovrane::Settings().MsgAutoInterval, 700);
  // A position outside the bar gives the preset at the nearer end: -3 the first with unit 100, 9
  // the last with unit 10.
  EXPECT_EQ(tovrane::shell::GetAutoAdvancePreset(-3).unit, 100);
  EXPECT_EQ(tovrane::shell::GetAutoAdvancePreset(9).unit, 10);
}

TEST_F(MessagePageTest, ATickedBoxIsStoredWhenThePageGoes) {
  OpenWith({Click(kSkipUnseen)});
  EXPECT_EQ(tovrane::Settings().MsgSkipUnseen, 1);
  // The box changes the setting, and the registry follows when the dialog closes.
  EXPECT_EQ(Stored(tovrane::kMainSection, u"MsgSkipUnseen"), 1u);
}

TEST_F(MessagePageTest, AStoredFontOfAnyOtherSizeThan92BytesIsIgnored) {
  const LOGFONTW& language = GetMessageFont()->fonts[0].logfont;
  // LOGFONTW takes 92 bytes: 28 for its numbers and 64 for the 32 characters of the face. One byte
  // less and one byte more are tried.
  for (const DWORD size : {91u, 93u}) {
    std::vector<BYTE> bytes(size, 0);
    LOGFONTW other = language;
    // The weight marks the stored font. If the record were accepted despite its size, 700 would
    // show up in the loaded font.
    other.lfWeight = 700;
    // Copies no more than either side holds: 91 bytes cut the font short, and with 93 the last
    // byte stays zero.
    std::memcpy(bytes.data(), &other, std::min<std::size_t>(size, sizeof other));
    RegWriteValue(tovrane::kMainSection, u"MessageFont", REG_BINARY, bytes.data(), size);
    tovrane::shell::LoadMessageFont();
    EXPECT_EQ(tovrane::MessageFontRecord().logfont.lfWeight, language.lfWeight) << size;
    EXPECT_EQ(FaceOf(tovrane::MessageFontRecord().logfont), FaceOf(language)) << size;
  }
}

TEST_F(MessagePageTest, TheFontDialogOffersOnlyUprightStyles) {
  std::vector<std::u16string> styles;
  bool size_list_enabled = true;
  // The script of the font dialog must be queued before the settings dialog opens, because the
  // click on the font button starts the one inside the other. Cancel then has to leave the stored
  // font as it was.
  ScriptDialog(platform::kFontDialogId, {Call([&](HWND font_dialog) {
                                           StyleEntries(font_dialog, styles);
                                           size_list_enabled = IsWindowEnabled(GetDlgItem(font_dialog, kFontSizeList));
                                         }),
                                         Click(IDCANCEL)});
  OpenWith({Click(kFontButton)});
  // Without this check an empty style list would pass the loop below unseen.
  ASSERT_FALSE(styles.empty());
  for (const std::u16string& style : styles) {
    EXPECT_EQ(style.find(u"Oblique"), std::u16string::npos);
    EXPECT_EQ(style.find(u"Italic"), std::u16string::npos);
  }
  // The size is not the player's to choose here, so its list is disabled.
  EXPECT_FALSE(size_list_enabled);
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"MessageFont"));
}

TEST_F(MessagePageTest, ItalicStylesOfAnotherFaceGoWhenTheFaceIsChosen) {
  std::vector<std::u16string> styles;
  ScriptDialog(platform::kFontDialogId,
               {Call([&](HWND font_dialog) { Select(kFontFaceList, FaceIndex(font_dialog, u"DejaVu Serif")).run(font_dialog); }),
                Call([&](HWND font_dialog) { StyleEntries(font_dialog, styles); }), Click(IDCANCEL)});
  OpenWith({Click(kFontButton)});
  ASSERT_FALSE(styles.empty());
  for (const std::u16string& style : styles) EXPECT_EQ(style.find(u"Italic"), std::u16string::npos) << platform::Utf16ToUtf8(style);
}

TEST_F(MessagePageTest, ChoosingAnotherFaceStoresItAndTheLanguagesOwnRemovesIt) {
  const LOGFONTW& language = GetMessageFont()->fonts[0].logfont;
  // The test needs a face other than the language's own, since choosing that one removes the
  // stored value instead of writing it.
  ASSERT_NE(FaceOf(language), u"DejaVu Serif");
  std::u16string shown;
  ScriptDialog(platform::kFontDialogId,
               {Call([&](HWND font_dialog) { Select(kFontFaceList, FaceIndex(font_dialog, u"DejaVu Serif")).run(font_dialog); }),
                Click(IDOK)});
  OpenWith({Click(kFontButton), Call([&](HWND dialog) { shown = Text(Item(dialog, kFontFace)); })});
  EXPECT_EQ(shown, u"DejaVu Serif");
  LOGFONTW stored{};
  DWORD size = 0;
  ASSERT_TRUE(RegReadValue(tovrane::kMainSection, u"MessageFont", &stored, sizeof stored, 0, &size));
  // The font is stored at exactly the size that loading insists on.
  EXPECT_EQ(size, 92u);
  EXPECT_EQ(FaceOf(stored), u"DejaVu Serif");
  EXPECT_EQ(stored.lfItalic, 0);
  EXPECT_EQ(FaceOf(tovrane::MessageFontRecord().logfont), u"DejaVu Serif");

  // The language's face may not be installed here: the list offers it as on a machine that has it.
  const std::u16string language_face = FaceOf(language);
  ScriptDialog(platform::kFontDialogId, {Call([&](HWND font_dialog) {
                                           if (FaceIndex(font_dialog, language_face) < 0)
                                             SendDlgItemMessageW(font_dialog, kFontFaceList, CB_ADDSTRING, 0,
                                                                 reinterpret_cast<LPARAM>(language_face.c_str()));
                                           // The position is looked up again after the adding,
                                           // because a sorted list can put a new entry anywhere.
                                           Select(kFontFaceList, FaceIndex(font_dialog, language_face)).run(font_dialog);
                                         }),
                                         Click(IDOK)});
  // The second visit starts from the stored face, so going back to the language's own is a real
  // change and has a value to remove.
  OpenWith({Click(kFontButton), Call([&](HWND dialog) { shown = Text(Item(dialog, kFontFace)); })});
  EXPECT_EQ(shown, language_face);
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"MessageFont")) << "the language's own font is not stored";
}

TEST_F(MessagePageTest, AFontDialogThatFailsBeepsAndChangesNothing) {
  // Makes the next font dialog fail to open, so no steps are scripted for it. The error code is
  // what sets this apart from a player who cancels.
  FailNextFontDialog(CDERR_DIALOGFAILURE);
  const std::u16string before = FaceOf(tovrane::MessageFontRecord().logfont);
  OpenWith({Click(kFontButton)});
  EXPECT_EQ(FaceOf(tovrane::MessageFontRecord().logfont), before);
  EXPECT_FALSE(RegValueExists(tovrane::kMainSection, u"MessageFont"));
  const auto beeps = MessageBeeps();
  // The beep is searched for among all that were recorded, so other sounds made meanwhile do not
  // disturb the test.
  EXPECT_NE(std::find(beeps.begin(), beeps.end(), MB_ICONHAND), beeps.end());
}

TEST_F(MessagePageTest, ResetPutsTheDefaultsBackAndRemovesTheStoredValues) {
  // Two of the values are in the registry as well as in memory, while the unit and the interval
  // are changed in memory only. The reset has to restore all four.
  StoreDword(u"TextSpeed", 3);
  StoreDword(u"MsgSkipUnseen", 1);
  tovrane::Settings().TextSpeed = 3;
  tovrane::Settings().MsgSkipUnseen = 1;
  tovrane::Settings().MsgAutoUnit = 10;
  tovrane::Settings().MsgAutoInterval = 300;
  std::u16string density;
  LRESULT speed = -1, preset = -1;
  ScriptMessageBox(IDYES);
  // The density moves to 20 before the reset, so a colour not yet stored has to go back too. The
  // controls are read while the page is open, which shows that the reset refreshes them.
  OpenWith({Select(kDensityBar, 20), Click(kMessageReset), Call([&](HWND dialog) {
              density = Text(Item(dialog, kDensityNumber));
              speed = SendMessageW(Item(dialog, kSpeedBar), TBM_GETPOS, 0, 0);
              preset = SendMessageW(Item(dialog, kAutoBar), TBM_GETPOS, 0, 0);
            })});
  EXPECT_EQ(density, u"153");
  EXPECT_EQ(speed, 8);
  EXPECT_EQ(preset, 2);
  const tovrane::SettingsRecord& s = tovrane::Settings();
  // The default density 153 is 99 in hexadecimal, again in the highest byte over white.
  EXPECT_EQ(s.WndColor, 0x99FFFFFFu);
  EXPECT_EQ(s.TextSpeed, 8);
  EXPECT_EQ(s.MsgSkipUnseen, 0);
  // 60 and 1000 are the pair of preset 2, which is where the bar stood after the reset.
  EXPECT_EQ(s.MsgAutoUnit, 60);
  EXPECT_EQ(s.MsgAutoInterval, 1000);
  // Read after the page has gone, so none of the defaults was stored on closing. That covers the
  // colour as well, although the bar had changed it.
  for (const WCHAR* name : {u"TextSpeed", u"MsgSkipUnseen", u"WndColor", u"WndColorHSV"})
    EXPECT_FALSE(RegValueExists(tovrane::kMainSection, name)) << platform::Utf16ToUtf8(name);
}

}  // namespace
}  // namespace shell_test
