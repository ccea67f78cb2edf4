// A dialog drawn in a screen of its own and driven by real (synthetic) SDL mouse and key
// events: run under a virtual X server by the test command.
#include <gtest/gtest.h>

#include "platform/dialogs/dialogs.h"
#include "platform/input/keyboard.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"
#include "support/golden_picture.h"
#include "support/sample_dialog.h"

namespace {
using namespace platform::test;
using test_support::SampleDialogState;

// The centre of a control in its dialog's client coordinates.
POINT CentreOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ScreenToClient(dialog, &centre);
  return centre;
}

DialogStep MouseClick(int id) {
  return Call([id](HWND dialog) {
    const POINT at = CentreOf(dialog, id);
    PushMouseMotion(dialog, at.x, at.y, 0, 0);
    PushMouseButton(dialog, 1, true, at.x, at.y);
    PushMouseButton(dialog, 1, false, at.x, at.y);
  });
}

class DialogScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    platform::test::ClearDialogs();
    platform::SetDialogFontFace(u"DejaVu Sans");
  }
  void TearDown() override {
    platform::SetDialogFontFace(u"");
    platform::test::ClearDialogs();
    platform::test::DestroyAllWindows();
  }
};
}  // namespace

TEST_F(DialogScreen, EveryKindOfControlIsDrawnAndTheMouseAndKeysDriveThem) {
  test_support::Picture drawn;
  bool has_screen = false;
  ScriptDialog(test_support::kSampleDialogId,
               {DialogStep{[](HWND dialog) {  // the X server shows it, drawn
                  return platform::test::XWindowViewable(dialog) && PresentedFrameCount(dialog) > 0;
                }},
                Call([&](HWND dialog) {
                  has_screen = platform::WindowHasScreen(dialog);
                  ReadWindowFrame(dialog, drawn.pixels, drawn.width, drawn.height);
                }),
                // A step runs when the dialog has taken every waiting event: each click is
                // handled before the next.
                MouseClick(test_support::kSampleRemember), MouseClick(test_support::kSampleName),
                Call([](HWND dialog) { PushTextEvent(dialog, "Zed"); }), MouseClick(IDOK)});
  SampleDialogState state;
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, &test_support::SampleDialog(), nullptr,
                                                 test_support::SampleDialogProc, reinterpret_cast<LPARAM>(&state));
  EXPECT_TRUE(has_screen);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(state.clicks, (std::vector<WORD>{test_support::kSampleRemember, IDOK}));
  EXPECT_TRUE(state.remember);
  EXPECT_EQ(state.name, u"Zed");
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "dialog_controls.png", 24, 0.01));
}

// A message box the desktop cannot show is our dialog: the type's icon beside the text, the
// buttons below with the default one marked; a click on a button answers.
TEST_F(DialogScreen, AMessageBoxDrawnAsADialogShowsItsTypesIcon) {
  MakeDesktopMessageBoxFail(true);
  test_support::Picture drawn;
  ScriptDialog(platform::kMessageBoxDialogId,
               {DialogStep{[](HWND box) {
                  return platform::test::XWindowViewable(box) && PresentedFrameCount(box) > 0;
                }},
                Call([&](HWND box) { ReadWindowFrame(box, drawn.pixels, drawn.width, drawn.height); }),
                MouseClick(IDRETRY)});
  const int answer = MessageBoxW(nullptr, u"The sound device stopped.", u"zerin", MB_RETRYCANCEL | MB_ICONWARNING);
  MakeDesktopMessageBoxFail(false);
  EXPECT_EQ(answer, IDRETRY);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "message_box_warning.png", 24, 0.01));
}
