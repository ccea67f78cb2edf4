// The notification-area disguise on the tests' fake area: the icon's left click and its menu
// (restore, exit), the questions they ask or (begun in full screen) do not ask, the window shown
// again only by a restore, and callbacks arriving while a question is open.
#include "frontend/disguise/disguise_hide.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "frontend/disguise/disguise_fixture.h"
#include "frontend/disguise/disguise_resources.h"
#include "platform/windows/notify_icon.h"
#include "tlib/sys/product_info.h"

namespace disguise_test {
namespace {

using namespace tovrane::frontend;
using platform::test::Call;
using platform::test::ClickNotificationIcon;
using platform::test::ScriptDialog;
using platform::test::ScriptPopupMenuChoice;

class HiddenGame : public DisguiseTest {
 protected:
  void SetUp() override {
    // The base resets the settings, so it must run before the types are set. Both screen modes get
    // the hiding type, which lets Begin start in either.
    DisguiseTest::SetUp();
    platform::test::FakeNotificationArea(true);
    tovrane::Settings().WindowDisguiseType = kDisguiseHide;
    tovrane::Settings().FullScreenDisguiseType = kDisguiseHide;
  }
  // Begins the disguise in a window or (full screen) not.
  void Begin(bool windowed = true) {
    // The mode must be set before the toggle, since it decides which setting is read and whether
    // the disguise may ask later.
    tovrane::ShellState().windowed = windowed ? 1 : 0;
    ASSERT_TRUE(TDISGUISE_factory());
    ASSERT_NE(dynamic_cast<TDISGUISE_HIDE*>(active_disguise()), nullptr);
    ASSERT_FALSE(IsWindowVisible(window_));
    // From here on the count holds only what happens after the disguise has begun; a restore makes
    // it 1.
    Game().shown = 0;
  }
  // Null when there is no disguise and also when the active one is of another kind.
  static TDISGUISE_HIDE* Hide() { return dynamic_cast<TDISGUISE_HIDE*>(active_disguise()); }
  void ExpectRestored() {
    EXPECT_EQ(active_disguise(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_TRUE(platform::test::NotificationIcons().empty());
    EXPECT_EQ(ClassIcon(window_), Icon(kProgramIconId));
    EXPECT_FALSE(DialogLeft());
  }
  // The text and caption of each question asked, with the answer given.
  void Answer(int button) {
    // The first step reads the box while it is open, since its texts are gone once it closes; the
    // second presses the button. Both lists grow over all answers of one test.
    ScriptDialog(kQuestionDialogId, {Call([this](HWND dialog) {
                                       asked_.push_back(Question(dialog));
                                       captions_.push_back(Caption(dialog));
                                     }),
                                     platform::test::Click(button)});
  }
  std::vector<std::u16string> asked_, captions_;
};

// The first click is answered No and leaves icon and disguise in place, so the second click can
// ask the same question again. Only the Yes shows the window, hence a count of exactly 1.
TEST_F(HiddenGame, ALeftClickAsksToRestoreWithTheProductAsCaption) {
  Begin();
  Answer(kQuestionNo);
  ASSERT_TRUE(ClickNotificationIcon(WM_LBUTTONUP));
  EXPECT_NE(Hide(), nullptr) << "No keeps it";
  EXPECT_FALSE(IsWindowVisible(window_));
  Answer(kQuestionYes);
  ASSERT_TRUE(ClickNotificationIcon(WM_LBUTTONUP));
  EXPECT_EQ(asked_, (std::vector<std::u16string>{u"Restore?", u"Restore?"}));
  EXPECT_EQ(captions_[0], ::GetProductInfoString());
  ExpectRestored();
  EXPECT_EQ(Game().shown, 1);
}

TEST_F(HiddenGame, TheMenusRestoreAsksLikeTheToggle) {
  Begin();
  // Menu choice and answer are both scripted beforehand, because the click runs the menu and the
  // question before it returns.
  ScriptPopupMenuChoice(kTrayRestore);
  Answer(kQuestionYes);
  ASSERT_TRUE(ClickNotificationIcon(WM_RBUTTONUP));
  EXPECT_EQ(asked_, std::vector<std::u16string>{u"Restore?"});
  ExpectRestored();
}

TEST_F(HiddenGame, ADismissedMenuChangesNothing) {
  Begin();
  // A choice of 0 stands for a menu closed without picking anything. That no scripted choice is
  // left over shows that the menu did open.
  ScriptPopupMenuChoice(0);
  ASSERT_TRUE(ClickNotificationIcon(WM_RBUTTONUP));
  EXPECT_EQ(platform::test::PendingPopupMenuChoices(), 0) << "the menu was shown";
  EXPECT_NE(Hide(), nullptr);
  EXPECT_EQ(platform::test::NotificationIcons().size(), 1u);
  EXPECT_TRUE(TakeDialogs().empty());
}

// Yes takes the icon away and posts the quit message, but the disguise object stays. It no longer
// counts the window as hidden, so destroying it later does not show the window for a moment at the
// program's end.
TEST_F(HiddenGame, ExitWhileHiddenAsksThenQuitsWithoutShowingTheWindow) {
  Begin();
  ScriptPopupMenuChoice(kTrayExit);
  Answer(kQuestionNo);
  ASSERT_TRUE(ClickNotificationIcon(WM_RBUTTONUP));
  EXPECT_EQ(asked_, std::vector<std::u16string>{u"Quit?"});
  EXPECT_EQ(platform::test::NotificationIcons().size(), 1u) << "No changes nothing";
  ScriptPopupMenuChoice(kTrayExit);
  Answer(kQuestionYes);
  ASSERT_TRUE(ClickNotificationIcon(WM_RBUTTONUP));
  MSG quit{};
  // The message is still in the queue because nothing dispatches it here; the filter takes out
  // this one message and leaves others alone.
  EXPECT_TRUE(PeekMessageW(&quit, window_, kDisguiseQuitMessage, kDisguiseQuitMessage, PM_REMOVE)) << "posted";
  EXPECT_TRUE(platform::test::NotificationIcons().empty());
  ASSERT_NE(Hide(), nullptr) << "the disguise lasts until the program ends";
  EXPECT_FALSE(Hide()->window_hidden());
  take_active_disguise().reset();  // the program's end
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_EQ(Game().shown, 0) << "never shown";
}

TEST_F(HiddenGame, ExitWithTheWindowShownClosesItAsItsCloseBoxWould) {
  Begin();
  // The window is shown directly, without the disguise's restore, so the disguise is still active
  // when Exit is chosen. The exit then posts WM_CLOSE instead of asking and posting the quit
  // message.
  ShowWindow(window_, SW_SHOWNA);
  ScriptPopupMenuChoice(kTrayExit);
  ASSERT_TRUE(ClickNotificationIcon(WM_RBUTTONUP));
  MSG close{};
  EXPECT_TRUE(PeekMessageW(&close, window_, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_TRUE(TakeDialogs().empty()) << "the close itself asks";
  EXPECT_TRUE(platform::test::NotificationIcons().empty());
}

TEST_F(HiddenGame, BegunInFullScreenItRestoresAndQuitsWithoutAsking) {
  Begin(false);
  EXPECT_FALSE(Hide()->CanAsk());
  ASSERT_TRUE(ClickNotificationIcon(WM_LBUTTONUP));
  ExpectRestored();
  // The restore above has shown the window once. Begin sets the count back to 0, so the last check
  // speaks only of the quit.
  Begin(false);
  ScriptPopupMenuChoice(kTrayExit);
  ASSERT_TRUE(ClickNotificationIcon(WM_RBUTTONUP));
  MSG quit{};
  EXPECT_TRUE(PeekMessageW(&quit, window_, kDisguiseQuitMessage, kDisguiseQuitMessage, PM_REMOVE));
  EXPECT_TRUE(TakeDialogs().empty()) << "nothing asked";
  EXPECT_EQ(Game().shown, 0);
}

// Exit is scripted and both buttons are clicked from inside the open question. The choice must
// still be waiting afterwards (1 left), and the dialog record must still be empty, as the open box
// enters it only on closing; in the end it holds just that one box.
TEST_F(HiddenGame, ACallbackWhileTheQuestionIsOpenDoesNothing) {
  Begin();
  // Starting at -1 makes the checks fail if the script's step never runs.
  int nested_dialogs = -1, menus_left = -1;
  ScriptDialog(kQuestionDialogId, {Call([&](HWND) {
                                     ScriptPopupMenuChoice(kTrayExit);
                                     ClickNotificationIcon(WM_RBUTTONUP);
                                     ClickNotificationIcon(WM_LBUTTONUP);
                                     menus_left = platform::test::PendingPopupMenuChoices();
                                     nested_dialogs = static_cast<int>(platform::test::DialogCalls().size());
                                   }),
                                   platform::test::Click(kQuestionNo)});
  ASSERT_TRUE(ClickNotificationIcon(WM_LBUTTONUP));
  EXPECT_EQ(menus_left, 1) << "no menu opened";
  EXPECT_EQ(nested_dialogs, 0) << "no second question";
  EXPECT_EQ(TakeDialogs().size(), 1u);
  EXPECT_NE(Hide(), nullptr);
  MSG posted{};
  EXPECT_FALSE(PeekMessageW(&posted, window_, kDisguiseQuitMessage, kDisguiseQuitMessage, PM_REMOVE));
}

// A result of 1 lets the message go on to the window. For the callback message wParam is the
// icon's id and lParam the mouse message, and neither moving nor pressing the button is acted on;
// the tests above act on its release.
TEST_F(HiddenGame, OtherMessagesAndClicksGoOn) {
  Begin();
  EXPECT_EQ(DisguiseMessageHook(window_, WM_KEYDOWN, 'A', 0), 1);
  EXPECT_EQ(DisguiseMessageHook(window_, kTrayCallbackMessage, 1, WM_MOUSEMOVE), 1);
  EXPECT_EQ(DisguiseMessageHook(window_, kTrayCallbackMessage, 1, WM_LBUTTONDOWN), 1);
  EXPECT_TRUE(TakeDialogs().empty());
}

// Hiding the active window sends WM_ACTIVATEAPP before the toggle has returned. The first recorded
// answer must already be SW_HIDE, so the show command has to be answered for a disguise that is
// still under construction.
TEST_F(HiddenGame, LosingTheFocusHidesTheWindowEvenWhileTheDisguiseIsMade) {
  ASSERT_TRUE(IsWindowVisible(window_));
  Begin();
  ASSERT_FALSE(Game().show_commands_on_leaving.empty()) << "hiding the active window took its focus";
  EXPECT_EQ(Game().show_commands_on_leaving.front(), SW_HIDE) << "asked while the disguise was made";
  EXPECT_EQ(DisguiseShowCommand(SW_SHOWMINIMIZED), SW_HIDE);
}

// The area is switched off again after SetUp has switched it on. Begin cannot be used here, as it
// insists on the hiding disguise. The window is hidden first and shown again when the icon cannot
// be placed, and the black screen takes over with its empty title.
TEST_F(HiddenGame, WithoutTheAreaTheWindowComesBackAndTheScreenTurnsBlack) {
  platform::test::FakeNotificationArea(false);
  ASSERT_TRUE(TDISGUISE_factory());
  EXPECT_NE(dynamic_cast<TDISGUISE_BLACK*>(active_disguise()), nullptr);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_GE(Game().shown, 1) << "shown again after the hiding";
  EXPECT_EQ(Title(), u"");
}

}  // namespace
}  // namespace disguise_test
