// A dialog drawn in a screen of its own and driven by real (synthetic) SDL mouse and key
// events: run under a virtual X server by the test command.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/input/keyboard.h"
#include "platform/windows/close_requests.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"
#include "platform_display/display_test.h"
#include "support/golden_picture.h"
#include "support/sample_dialog.h"

namespace dialog_screen_test {

using namespace platform::test;

namespace {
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

// SIGTERM while a box waits: the box answers as Escape would, and the request stands again, so
// that the program's window then gets its end of session.
TEST_F(DialogScreen, ACloseRequestEndsAMessageBoxAndThenTheProgram) {
  platform::ReceiveCloseRequests();
  MakeDesktopMessageBoxFail(true);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = display_test::RecordingProcedure;
  window_class.lpszClassName = u"CloseRequestedWindow";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, u"CloseRequestedWindow", u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                      200, 100, nullptr, nullptr, nullptr, nullptr);
  display_test::Received().clear();
  ScriptDialog(platform::kMessageBoxDialogId,
               {DialogStep{[](HWND box) { return platform::test::XWindowViewable(box); }},
                Call([](HWND) { platform::test::RequestClose(); })});
  const int answer = MessageBoxW(window, u"Do you really want to quit?", u"Question", MB_YESNO | MB_ICONQUESTION);
  MakeDesktopMessageBoxFail(false);
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(display_test::PumpUntil([] { return display_test::Heard(WM_ENDSESSION, TRUE); }));
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

namespace {
constexpr int kColouredText = 300, kPlainText = 301;
constexpr COLORREF kBrushColour = 0x00336699, kTextBackground = 0x00CCEEFF;  // 0x00BBGGRR
const DialogItemTemplate kColourItems[] = {
    {u"Static", kColouredText, u"ab", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 100, 20},
    {u"Static", kPlainText, u"ab", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 40, 100, 20},
    {u"Button", IDOK, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 70, 50, 14},
};
const DialogTemplate kColourDialog{0x7001, u"Colours", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT,
                                   0, 0, 130, 90, kColourItems};
HBRUSH colour_brush = nullptr;

INT_PTR ColourProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kColouredText)) {
    SetBkColor(reinterpret_cast<HDC>(wParam), kTextBackground);
    return reinterpret_cast<INT_PTR>(colour_brush);
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
  return FALSE;
}
}  // namespace

// A static text the dialog gives a brush to is painted on it, its text on the DC's background
// colour; one it gives none keeps the dialog's face.
TEST_F(DialogScreen, AStaticTextIsPaintedOnTheBrushItsDialogAnswers) {
  colour_brush = CreateSolidBrush(kBrushColour);
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  RECT coloured{}, plain{};
  ScriptDialog(0x7001, {DialogStep{[](HWND dialog) {
                          return platform::test::XWindowViewable(dialog) && PresentedFrameCount(dialog) > 0;
                        }},
                        Call([&](HWND dialog) {
                          ReadWindowFrame(dialog, pixels, width, height);
                          for (auto [id, rect] : {std::pair{kColouredText, &coloured}, std::pair{kPlainText, &plain}}) {
                            GetWindowRect(GetDlgItem(dialog, id), rect);
                            auto* corners = reinterpret_cast<POINT*>(rect);
                            ScreenToClient(dialog, &corners[0]);
                            ScreenToClient(dialog, &corners[1]);
                          }
                        }),
                        Click(IDOK)});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kColourDialog, nullptr, ColourProcedure, 0), IDOK);
  DeleteObject(colour_brush);
  ASSERT_GT(width, 0);
  const auto at = [&](LONG x, LONG y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
  EXPECT_EQ(at(coloured.right - 2, coloured.bottom - 2), 0xFF996633u) << "the brush past the text";
  EXPECT_EQ(at(coloured.left + 1, coloured.top + 1), 0xFFFFEECCu) << "the text's background";
  EXPECT_EQ(at(plain.right - 2, plain.bottom - 2), 0xFFF0F0F0u) << "the face without a brush";
}

}  // namespace dialog_screen_test
