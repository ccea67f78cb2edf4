// The disguise toggle and the black screen: which disguise each type and screen mode gives, what
// the black screen changes (title, class icon, music, sound limit) and how its question brings
// everything back; the holders; the question box's keys and its fallback message box.
#include "frontend/disguise/disguise.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/sound/music_player.h"
#include "frontend/disguise/disguise_fixture.h"
#include "frontend/disguise/disguise_hide.h"
#include "frontend/disguise/disguise_resources.h"
#include "frontend/disguise/question_box.h"
#include "platform/gdi/gdi.h"
#include "platform/input/keyboard.h"
#include "platform/windows/notify_icon.h"
#include "script/sound/sound_limit.h"
#include "script/sound/story_music.h"
#include "tlib/sys/product_info.h"

namespace disguise_test {
namespace {

using namespace tovrane::frontend;
using platform::test::Call;
using platform::test::Click;
using platform::test::ScriptDialog;

// ---- Holders ---------------------------------------------------------------------------------

TEST_F(DisguiseTest, TheTitleHolderShowsItsTitleAndPutsTheOldOneBack) {
  {
    // The inner block ends the holder's life, and its destructor puts the old title back.
    WindowTitleHolder holder(u"Other");
    EXPECT_EQ(holder.window(), window_);
    EXPECT_EQ(Title(), u"Other");
  }
  EXPECT_EQ(Title(), u"Game");
  WindowTitleHolder none(nullptr);
  EXPECT_EQ(none.window(), nullptr) << "a null title changes nothing";
  // The title is longer than what the holder saves, so after the block only its first 4,095
  // characters return. The buffer below has room for 6,000, so the cut cannot come from reading.
  const std::u16string long_title(5000, u'x');
  SetWindowTextW(window_, long_title.c_str());
  {
    WindowTitleHolder holder(u"");
    EXPECT_EQ(Title(), u"");
  }
  char16_t text[6000]{};
  EXPECT_EQ(GetWindowTextW(window_, text, 6000), 4095) << "at most 4,095 characters are saved";
}

// Setting the icon twice must not make the disguise's icon the saved one; a single restore then
// still leads back to the program's icon. After a restore the holder has no window.
TEST_F(DisguiseTest, TheClassIconHolderPutsThePreviousIconBack) {
  ClassIconHolder holder;
  holder.set(window_, kDisguiseIcon);
  EXPECT_EQ(ClassIcon(window_), Icon(kDisguiseIcon));
  holder.set(window_, kDisguiseIcon);  // restores first: the program's icon stays the one to go back to
  holder.restore();
  EXPECT_EQ(ClassIcon(window_), Icon(kProgramIconId));
  EXPECT_EQ(holder.window(), nullptr);
  holder.set(nullptr, kDisguiseIcon);
  EXPECT_EQ(holder.window(), nullptr) << "no window: nothing held";
}

// ---- The question box ----------------------------------------------------------------------

// The dialog class's big icon, which every question box changes while it is open.
HICON DialogClassIcon() {
  // The structure starts zeroed, so a failed query gives a null icon. Its size has to be filled in
  // before the call.
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  GetClassInfoExW(nullptr, WC_DIALOG, &info);
  return info.hIcon;
}

TEST_F(DisguiseTest, TheQuestionBoxShowsWhatItIsGivenAndLeavesNothingBehind) {
  // No toggle runs in this test, so the resources are registered here, before the brushes are
  // counted and the icon is noted for the comparison at the end.
  RegisterDisguiseResources();
  const int brushes = platform::test::LiveBrushCount();
  const HICON dialog_icon = DialogClassIcon();
  std::u16string caption, question;
  HICON icon = nullptr;
  bool taskbar = false, no_has_focus = false;
  HWND owner = nullptr;
  // All of this is read while the box is open, because its window no longer exists when AskYesNo
  // returns.
  ScriptDialog(kQuestionDialogId, {Call([&](HWND dialog) {
                 caption = Caption(dialog);
                 question = Question(dialog);
                 icon = ClassIcon(dialog);
                 taskbar = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
                 no_has_focus = GetFocus() == GetDlgItem(dialog, kQuestionNo);
                 owner = GetParent(dialog);
               })});  // then nobody answers: No, the default
  EXPECT_EQ(AskYesNo(u"Really?", nullptr, u"Asking", kProgramIconId, true), IDNO);
  EXPECT_EQ(caption, u"Asking");
  EXPECT_EQ(question, u"Really?");
  EXPECT_EQ(icon, Icon(kProgramIconId));
  EXPECT_TRUE(taskbar);
  EXPECT_TRUE(no_has_focus);
  EXPECT_EQ(owner, window_) << "the main window owns it when no owner is given";
  ScriptDialog(kQuestionDialogId,
               {Call([&](HWND dialog) {
                  caption = Caption(dialog);
                  icon = ClassIcon(dialog);
                }),
                Click(kQuestionYes)});
  // With null and 0 for everything, each value falls back to its default; the checks below name
  // them.
  EXPECT_EQ(AskYesNo(nullptr, nullptr, nullptr, 0, false), IDYES);
  EXPECT_EQ(caption, ::GetProductInfoString()) << "no disguise, no caption: the product text";
  EXPECT_EQ(icon, Icon(kDisguiseIcon)) << "the mark by default";
  // All dialogs share one class, so an icon left behind would show up in later boxes as well.
  EXPECT_EQ(DialogClassIcon(), dialog_icon) << "the class icon comes back";
  EXPECT_EQ(platform::test::LiveBrushCount(), brushes) << "the brush is deleted";
  EXPECT_FALSE(DialogLeft());
}

// ---- The toggle over types and screen modes ------------------------------------------------

enum class Outcome { kNothing, kBlack, kHidden };

// Both modes' types are given in each case, though only the current mode's may count. The last
// field but one tells whether the fake notification area accepts icons.
struct ToggleCase {
  const char* name;
  bool windowed;
  int window_type;
  int full_screen_type;
  bool notification_area;
  Outcome outcome;
};

// The parameter comes in through the interface class because DisguiseTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class DisguiseToggle : public DisguiseTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(DisguiseToggle, TheCurrentModesTypeChoosesTheDisguise) {
  const ToggleCase& c = GetParam();
  tovrane::ShellState().windowed = c.windowed ? 1 : 0;
  tovrane::Settings().WindowDisguiseType = c.window_type;
  tovrane::Settings().FullScreenDisguiseType = c.full_screen_type;
  platform::test::FakeNotificationArea(c.notification_area);
  // With no disguise active the toggle returns true exactly when one has begun.
  EXPECT_EQ(TDISGUISE_factory(), c.outcome != Outcome::kNothing);
  EXPECT_EQ(disguise_under_construction(), nullptr);
  TDISGUISE* active = active_disguise();
  // The cast gives null for no disguise as well as for the black screen, so the hidden case checks
  // it before use.
  const auto* hide = dynamic_cast<TDISGUISE_HIDE*>(active);
  const auto icons = platform::test::NotificationIcons();
  switch (c.outcome) {
    case Outcome::kNothing:
      EXPECT_EQ(active, nullptr);
      EXPECT_EQ(Title(), u"Game");
      break;
    case Outcome::kBlack:
      EXPECT_NE(dynamic_cast<TDISGUISE_BLACK*>(active), nullptr);
      EXPECT_TRUE(IsWindowVisible(window_));
      EXPECT_TRUE(icons.empty());
      EXPECT_EQ(Title(), u"");
      break;
    case Outcome::kHidden:
      // These two are ASSERTs, since the lines after them use the pointer and the first icon.
      ASSERT_NE(hide, nullptr);
      EXPECT_TRUE(hide->started());
      EXPECT_EQ(hide->full_screen(), !c.windowed);
      EXPECT_FALSE(IsWindowVisible(window_));
      EXPECT_EQ(Title(), u"Game") << "no title of its own";
      ASSERT_EQ(icons.size(), 1u);
      EXPECT_EQ(icons[0].window, window_);
      EXPECT_EQ(icons[0].id, 1u);
      EXPECT_EQ(icons[0].callback, kTrayCallbackMessage);
      EXPECT_EQ(icons[0].icon, Icon(kDisguiseIcon));
      // The tip's field holds 128 characters with the closing NUL, so a longer product text is cut
      // to 127.
      EXPECT_EQ(icons[0].tip, ::GetProductInfoString().substr(0, 127));
      break;
  }
  // This holds for all outcomes: both disguises change the class icon, and doing nothing leaves
  // the program's.
  EXPECT_EQ(ClassIcon(window_), Icon(active ? kDisguiseIcon : kProgramIconId));
}

// The two types differ in each row, so reading the wrong mode's setting shows. In the first row
// the window's 0 must win over the full screen's 1, which would give the black screen. Every type
// here other than 0 and 3 gives the black screen, the negative one included, and 3 falls back to
// it without an area.
INSTANTIATE_TEST_SUITE_P(
    TypesAndModes, DisguiseToggle,
    ::testing::Values(ToggleCase{"WindowTypeZeroDoesNothing", true, 0, 1, true, Outcome::kNothing},
                      ToggleCase{"FullScreenTypeZeroDoesNothing", false, 1, 0, true, Outcome::kNothing},
                      ToggleCase{"TypeOneIsBlack", true, 1, 0, false, Outcome::kBlack},
                      ToggleCase{"TypeFourIsBlack", true, 4, 0, false, Outcome::kBlack},
                      ToggleCase{"NegativeTypeIsBlack", false, 0, -5, false, Outcome::kBlack},
                      ToggleCase{"TheEditorIsBlackUntilItExists", true, 2, 0, false, Outcome::kBlack},
                      ToggleCase{"TypeThreeHidesTheWindow", true, 3, 0, true, Outcome::kHidden},
                      ToggleCase{"TypeThreeInFullScreenHidesTheWindow", false, 0, 3, true, Outcome::kHidden},
                      ToggleCase{"TypeThreeWithoutANotificationAreaIsBlack", true, 3, 0, false, Outcome::kBlack}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The black screen ----------------------------------------------------------------------

class BlackScreen : public DisguiseTest {
 protected:
  void SetUp() override {
    DisguiseTest::SetUp();
    tovrane::Settings().WindowDisguiseType = kDisguiseBlack;
    // The limit is set to -300 rather than left at its start value, so the final check can tell a
    // true restore from a reset.
    tovrane::script::DSSound_SetVolumeLimit(-300);
    tovrane::script::fade_music(40, 0.0);  // the story's last music volume
    // This goes straight to the music window and not through the story's music call.
    // ExpectAsBefore compares the volume with the story's last one, not with 1234.
    SendMessageW(music_, tovrane::kMusicVolume, 1234, 0);
  }
  // Checks everything the black screen changes, and that no question box is left open. It fits
  // only after a restore, as it expects no active disguise.
  void ExpectAsBefore() {
    EXPECT_EQ(active_disguise(), nullptr);
    EXPECT_EQ(Title(), u"Game");
    EXPECT_EQ(ClassIcon(window_), Icon(kProgramIconId));
    EXPECT_EQ(tovrane::script::DSSound_VolumeLimit(), -300);
    EXPECT_EQ(tovrane::MusicMasterLevel(), tovrane::kMusicFullVolume);
    EXPECT_FALSE(tovrane::test::MusicPaused());
    EXPECT_EQ(tovrane::test::MusicCurrentVolume(), tovrane::script::last_music_volume());
    EXPECT_FALSE(DialogLeft());
  }
};

// The black screen acts on sound in three places: the limit drops from -300 to -10000, the music's
// master level goes to 0, and the music is paused. Its show command hands back the one it was
// given, unlike the hiding disguise.
TEST_F(BlackScreen, SilencesTheGameAndEmptiesTheTitle) {
  ASSERT_TRUE(TDISGUISE_factory());
  EXPECT_EQ(Title(), u"");
  EXPECT_EQ(ClassIcon(window_), Icon(kDisguiseIcon));
  EXPECT_EQ(tovrane::script::DSSound_VolumeLimit(), -10000);
  EXPECT_EQ(tovrane::MusicMasterLevel(), 0);
  EXPECT_TRUE(tovrane::test::MusicPaused());
  EXPECT_EQ(DisguiseShowCommand(SW_SHOWMINIMIZED), SW_SHOWMINIMIZED) << "it minimises when the focus goes";
  EXPECT_EQ(TakeDialogs().size(), 0u) << "nothing asked to begin";
}

TEST_F(BlackScreen, TheToggleAsksToRestoreWithAnEmptyCaptionAndNoKeepsIt) {
  ASSERT_TRUE(TDISGUISE_factory());
  // The caption starts as "unset", so the empty one expected below can only come from the box
  // itself.
  std::u16string caption = u"unset", question;
  ScriptDialog(kQuestionDialogId, {Call([&](HWND dialog) {
                                     caption = Caption(dialog);
                                     question = Question(dialog);
                                     EXPECT_EQ(ClassIcon(dialog), Icon(kDisguiseIcon)) << "the box's class icon";
                                   }),
                                   Click(kQuestionNo)});
  // With a disguise active the toggle asks instead of beginning a second one. No makes it return
  // false and leaves title and music level as they were.
  EXPECT_FALSE(TDISGUISE_factory());
  EXPECT_EQ(caption, u"") << "the black screen's title is the empty text";
  EXPECT_EQ(question, u"Restore?");
  EXPECT_NE(active_disguise(), nullptr);
  EXPECT_EQ(Title(), u"");
  EXPECT_EQ(tovrane::MusicMasterLevel(), 0);
  EXPECT_FALSE(DialogLeft());
}

// Yes makes the same toggle return true, although this time it ends a disguise.
TEST_F(BlackScreen, YesRestoresTitleIconMusicAndSoundLimit) {
  ASSERT_TRUE(TDISGUISE_factory());
  EXPECT_TRUE(ToggleAnswering(kQuestionYes));
  ExpectAsBefore();
}

TEST_F(BlackScreen, TheBoxIgnoresEscapeAndItsCloseBox) {
  ASSERT_TRUE(TDISGUISE_factory());
  bool still_open = false;
  // Escape and the close box come first, then the look at the window, then Yes. If either of the
  // first two closed the box, the look would not find it open and the result would not be Yes.
  ScriptDialog(kQuestionDialogId, {platform::test::Key(VK_ESCAPE), platform::test::Close(),
                                   Call([&](HWND dialog) { still_open = IsWindowVisible(dialog) != FALSE; }),
                                   Click(kQuestionYes)});
  EXPECT_TRUE(TDISGUISE_factory());
  EXPECT_TRUE(still_open);
  const auto dialogs = TakeDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].result, IDYES);
  ExpectAsBefore();
}

TEST_F(BlackScreen, WithoutItsDialogAMessageBoxAsksWithNoAsItsDefault) {
  ASSERT_TRUE(TDISGUISE_factory());
  // The failure is set up before each of the two toggles, together with the answer of the message
  // box that stands in for the dialog.
  platform::test::FailDialogCreation(kQuestionDialogId);
  platform::test::ScriptMessageBox(IDNO);
  EXPECT_FALSE(TDISGUISE_factory());
  EXPECT_NE(active_disguise(), nullptr);
  platform::test::FailDialogCreation(kQuestionDialogId);
  platform::test::ScriptMessageBox(IDYES);
  EXPECT_TRUE(TDISGUISE_factory());
  const auto boxes = platform::test::MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, u"Restore?");
    EXPECT_EQ(box.caption, u"");
    // The second button is No, so pressing Enter by mistake keeps the disguise, just as the
    // dialog's default does.
    EXPECT_EQ(box.type, MB_YESNO | MB_DEFBUTTON2);
    EXPECT_EQ(box.owner, window_);
  }
  ExpectAsBefore();
}

// The decision has three values: 2 with no disguise, 1 when the question is answered No and the
// window must stay, 0 when Yes lets it close. The Yes does not end the disguise itself; here the
// fixture's TearDown does.
TEST_F(BlackScreen, ClosingAsksToQuitAndOnlyYesCloses) {
  EXPECT_EQ(DisguiseCloseDecision(), 2) << "without a disguise the window closes as always";
  ASSERT_TRUE(TDISGUISE_factory());
  std::u16string question;
  ScriptDialog(kQuestionDialogId, {Call([&](HWND dialog) { question = Question(dialog); }), Click(kQuestionNo)});
  EXPECT_EQ(DisguiseCloseDecision(), 1);
  EXPECT_EQ(question, u"Quit?");
  ScriptDialog(kQuestionDialogId, {Click(kQuestionYes)});
  EXPECT_EQ(DisguiseCloseDecision(), 0);
  EXPECT_NE(active_disguise(), nullptr) << "the program ends with it";
}

TEST_F(BlackScreen, PresentingClearsToOpaqueBlackWithoutADeviceToo) {
  ASSERT_TRUE(TDISGUISE_factory());
  // The fixture makes no graphics device, so Present has to report success without one.
  EXPECT_TRUE(active_disguise()->Present());
  EXPECT_EQ(DisguiseMessageHook(window_, WM_KEYDOWN, VK_F2, 0), 1) << "every message goes on";
}

}  // namespace
}  // namespace disguise_test
