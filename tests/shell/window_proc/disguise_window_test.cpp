// The window disguises through the real main window: F1's command with each mode's type, black
// frames, closing under a disguise, the focus lost in full screen, and the notification-area icon
// down to the program's end.
#include <gtest/gtest.h>

#include <memory>

#include "app/main_window_messages.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "app/top_level_draw.h"
#include "device/d3d/d3d_application.h"
#include "frontend/disguise/disguise.h"
#include "frontend/disguise/disguise_hide.h"
#include "frontend/disguise/disguise_resources.h"
#include "platform/d3d9/d3d9.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/frame/run_frame.h"
#include "shell/resources/main_menu.h"
#include "shell/shell_fixture.h"
#include "shell/window_proc/main_window_proc.h"
#include "shell/window_proc/window_environment.h"
#include "support/surface_picture.h"

namespace shell_test {
namespace {

using namespace tovrane::frontend;
using tovrane::shell::GetWindowEnvironment;

// Drives the disguises through the main window's real procedure and checks what a player would
// notice: menu states, presented pixels, visibility, pausing and the questions asked. The fixture
// puts a counting procedure in front of the window's own and registers a drawer whose green corner
// shows whether a frame was blacked out. Dialog answers and tray choices are scripted before the
// message that needs them, because the messages are sent synchronously. The counters are
// function-level statics shared by the callbacks and the tests, and SetUp clears them.
constexpr UINT kGrayed = MF_GRAYED | MF_DISABLED;

// A top-level drawer that fills the top-left 64 x 64 pixels green.
void DrawGreenCorner(void*) {
  // The square covers pixel (32, 32), the one that CornerAfterAFrame reads back.
  const D3DRECT corner{0, 0, 64, 64};
  tovrane::GetD3DDevice()->Clear(1, &corner, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
}

// Counts the main window's WM_SHOWWINDOW (TRUE) in front of its own procedure.
int& TimesShown() {
  static int count = 0;
  return count;
}
WNDPROC& OwnProcedure() {
  static WNDPROC procedure = nullptr;
  return procedure;
}
LRESULT CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_SHOWWINDOW carries a non-zero wParam for showing and zero for hiding, so hiding the window
  // is not counted.
  if (message == WM_SHOWWINDOW && wParam) ++TimesShown();
  // A procedure obtained from SetWindowLongPtrW has to be called through CallWindowProcW, since
  // the value may be a handle rather than a plain function address.
  return CallWindowProcW(OwnProcedure(), window, message, wParam, lParam);
}

int& QuitQuestions() {
  static int count = 0;
  return count;
}

class DisguisedWindow : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    GetWindowEnvironment() = tovrane::shell::DefaultWindowEnvironment();
    // The quit question is replaced by a counter, which lets the closing tests prove that it was
    // not asked.
    GetWindowEnvironment().quit_confirmation = [](HWND) { ++QuitQuestions(); };
    QuitQuestions() = 0;
    TimesShown() = 0;
    tovrane::shell::RegisterShellDialogs();
    StartWindowAndDevice();
    // The window must exist before its procedure can be exchanged. The old procedure is kept
    // because CountingProcedure forwards every message to it.
    OwnProcedure() = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProcedure)));
    tovrane::AddTopLevelDraw(DrawGreenCorner, nullptr);
    platform::test::ClearDialogs();
  }
  void TearDown() override {
    // The disguise goes first, while the window and device it may still act on exist; the base
    // class takes those down at the end.
    take_active_disguise().reset();
    platform::test::FakeNotificationArea(false);
    platform::test::ClearDialogs();
    platform::test::ClearPopupMenuScript();
    tovrane::RemoveTopLevelDraw(DrawGreenCorner, nullptr);
    tovrane::DrawTopLevelList();
    GetWindowEnvironment() = tovrane::shell::DefaultWindowEnvironment();
    tovrane::shell::WindowProc() = tovrane::shell::WindowProcState{};
    ShellTest::TearDown();
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(window_, message, wParam, lParam);
  }
  // F1: the window's disguise command; `answer` (6 or 7) answers the question it asks.
  void PressF1(int answer = 0) {
    // With the default answer 0 nothing is scripted, which suits a press that enters a disguise or
    // does nothing. With an answer, the script must be used up by the time Send returns, or the
    // check below fails.
    if (answer) platform::test::ScriptDialog(kQuestionDialogId, {platform::test::Click(answer)});
    Send(WM_COMMAND, tovrane::shell::kCmdDisguise);
    EXPECT_EQ(platform::test::PendingDialogScripts(), 0) << "the question was asked";
  }
  // One frame drawn; the colour of the green corner's middle as it was presented.
  std::uint32_t CornerAfterAFrame() {
    tovrane::shell::RunFrame(false);
    IDirect3DSurface9* back = nullptr;
    tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    const test_support::Picture picture = test_support::RenderTargetPicture(tovrane::GetD3DDevice(), back);
    // GetBackBuffer adds a reference, and one that is kept would stop the device from being reset
    // later.
    back->Release();
    // Pixels are stored row by row, so row 32, column 32 is at 32 * width + 32; with a width of
    // 1280 that is 40992.
    return picture.pixels[static_cast<std::size_t>(32 * picture.width + 32)];
  }
  UINT DisguiseItemState() {
    const HMENU story = GetSubMenu(GetMenu(window_), 2);
    // The item states are refreshed when a submenu is about to open. The message is sent by hand
    // because no user opens the menu here, and the state is read only afterwards.
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(story), 0);
    return GetMenuState(story, tovrane::shell::kCmdDisguise, MF_BYCOMMAND);
  }
};

TEST_F(DisguisedWindow, F1DoesNothingWhileTheModesTypeIsZero) {
  tovrane::Settings().WindowDisguiseType = 0;
  // The full-screen type is set from the start, so the greyed item shows that a windowed game
  // looks at its own setting only.
  tovrane::Settings().FullScreenDisguiseType = 1;
  EXPECT_EQ(DisguiseItemState() & kGrayed, kGrayed);
  PressF1();
  EXPECT_EQ(active_disguise(), nullptr);
  tovrane::Settings().WindowDisguiseType = 1;
  EXPECT_EQ(DisguiseItemState() & kGrayed, 0u);
  tovrane::Settings().WindowDisguiseType = 0;
  tovrane::ShellState().windowed = 0;  // the full-screen setting applies now
  PressF1();
  EXPECT_NE(dynamic_cast<TDISGUISE_BLACK*>(active_disguise()), nullptr);
}

TEST_F(DisguisedWindow, TheBlackScreenPresentsBlackFramesAndPausesTheGame) {
  tovrane::Settings().WindowDisguiseType = kDisguiseBlack;
  // The green corner is seen once before the disguise, so that the black pixel later is known to
  // come from the disguise and not from a drawer that never ran.
  EXPECT_EQ(CornerAfterAFrame(), 0xFF00FF00u);
  PressF1();
  ASSERT_NE(active_disguise(), nullptr);
  EXPECT_NE(DisguiseItemState() & MF_CHECKED, 0u);
  EXPECT_EQ(CornerAfterAFrame(), 0xFF000000u);
  EXPECT_EQ(tovrane::ShellState().pause, 1);
  PressF1(kQuestionNo);
  EXPECT_EQ(CornerAfterAFrame(), 0xFF000000u) << "No keeps the black screen";
  PressF1(kQuestionYes);
  EXPECT_EQ(active_disguise(), nullptr);
  EXPECT_EQ(tovrane::ShellState().pause, 0);
  EXPECT_EQ(CornerAfterAFrame(), 0xFF00FF00u);
  EXPECT_EQ(FindWindowW(WC_DIALOG, nullptr), nullptr) << "no dialog window is left";
}

TEST_F(DisguisedWindow, ClosingAsksToQuitAndYesEndsAtOnceWithoutTheQuitQuestion) {
  tovrane::Settings().WindowDisguiseType = kDisguiseBlack;
  PressF1();
  // Entering the disguise asked nothing, so this is the first dialog of the test. The two recorded
  // calls at the end are therefore the two closings, No and then Yes.
  platform::test::ScriptDialog(kQuestionDialogId, {platform::test::Click(kQuestionNo)});
  Send(WM_CLOSE);
  EXPECT_TRUE(IsWindow(window_)) << "No keeps the program running";
  platform::test::ScriptDialog(kQuestionDialogId, {platform::test::Click(kQuestionYes)});
  Send(WM_CLOSE);
  EXPECT_FALSE(IsWindow(window_)) << "Yes destroys the window at once";
  EXPECT_EQ(QuitQuestions(), 0);
  const auto dialogs = platform::test::DialogCalls();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].result, IDNO);
  EXPECT_EQ(dialogs[1].result, IDYES);
}

TEST_F(DisguisedWindow, LosingTheFocusInFullScreenMinimisesTheBlackScreen) {
  tovrane::ShellState().windowed = 0;
  tovrane::Settings().FullScreenDisguiseType = kDisguiseBlack;
  PressF1();
  ASSERT_NE(active_disguise(), nullptr);
  // A wParam of 0 reports that the program lost the focus.
  Send(tovrane::shell::kActivationMessage, 0);
  EXPECT_TRUE(IsIconic(window_));
}

TEST_F(DisguisedWindow, LosingTheFocusInFullScreenKeepsTheHiddenWindowHidden) {
  platform::test::FakeNotificationArea(true);
  tovrane::ShellState().windowed = 0;
  tovrane::Settings().FullScreenDisguiseType = kDisguiseHide;
  // The window is made active first, so that hiding it really takes the focus away.
  SetActiveWindow(window_);
  PressF1();  // hiding the window takes its focus while the disguise is made
  ASSERT_NE(dynamic_cast<TDISGUISE_HIDE*>(active_disguise()), nullptr);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(IsIconic(window_)) << "not minimised";
  // The loss of focus is reported once more after the disguise is in place; it must not bring the
  // window back either.
  Send(tovrane::shell::kActivationMessage, 0);
  EXPECT_FALSE(IsWindowVisible(window_));
}

TEST_F(DisguisedWindow, TheIconRestoresTheWindowThroughItsCommand) {
  platform::test::FakeNotificationArea(true);
  tovrane::Settings().WindowDisguiseType = kDisguiseHide;
  PressF1();
  ASSERT_FALSE(IsWindowVisible(window_));
  // The click on the icon leads to the same question as F1, so its answer is queued before the
  // click.
  platform::test::ScriptDialog(kQuestionDialogId, {platform::test::Click(kQuestionYes)});
  ASSERT_TRUE(platform::test::ClickNotificationIcon(WM_LBUTTONUP));
  EXPECT_EQ(active_disguise(), nullptr);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(platform::test::NotificationIcons().empty());
  EXPECT_EQ(tovrane::ShellState().pause, 0);
}

TEST_F(DisguisedWindow, QuittingFromTheIconEndsTheProgramWithoutShowingTheWindow) {
  platform::test::FakeNotificationArea(true);
  tovrane::Settings().WindowDisguiseType = kDisguiseHide;
  tovrane::ShellState().window_created = true;
  PressF1();
  // Cleared after the window was hidden, so only the way out through the icon is counted.
  TimesShown() = 0;
  // Two scripts are needed, in the order they are used: the right click opens the popup menu, and
  // its exit entry asks the question.
  platform::test::ScriptPopupMenuChoice(kTrayExit);
  platform::test::ScriptDialog(kQuestionDialogId, {platform::test::Click(kQuestionYes)});
  ASSERT_TRUE(platform::test::ClickNotificationIcon(WM_RBUTTONUP));
  MSG msg{};
  // The request to quit is posted, not sent, and the test runs no message loop. It is therefore
  // taken from the queue and dispatched by hand, and the filter leaves other messages alone.
  ASSERT_TRUE(PeekMessageW(&msg, window_, tovrane::kQuitMessage, tovrane::kQuitMessage, PM_REMOVE));
  DispatchMessageW(&msg);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(TimesShown(), 0);
  EXPECT_EQ(QuitQuestions(), 0);
}

}  // namespace
}  // namespace shell_test
