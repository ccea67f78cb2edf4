// Track bars driven by their messages, the mouse, the keys and a scripted user; push-like check
// boxes; right-aligned number fields; the tab page background; a control placed after another
// in the tab order; and the picture of all of them painted headless.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/library.h"
#include "support/golden_picture.h"
#include "support/test_names.h"

namespace track_bar_test {

using namespace dialog_test;
using namespace platform::test;

namespace {
constexpr WORD kBarsDialogId = 910;
enum : int {
  kTopTicks = 2001,  // ticks above, every 10
  kBothSides = 2002,  // flat thumb, no ticks
  kBottom = 2003,     // ticks below at the ends only
  kDisabled = 2004,
  kMute = 2005,       // push-like check box
  kNumber = 2006,     // right-aligned number field
  kOff = 2007,        // push-like, unchecked
};
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order of the items is also their tab order, and the tab order test builds on it: kBothSides
// follows kTopTicks, kNumber stands just before OK, and OK is last.
const DialogItemTemplate kBarsItems[] = {
    {TRACKBAR_CLASSW, kTopTicks, nullptr, kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP, 6, 6, 150, 20},
    {TRACKBAR_CLASSW, kBothSides, nullptr, kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTH | TBS_NOTICKS, 6, 30, 150, 14},
    {TRACKBAR_CLASSW, kBottom, nullptr, kChild | WS_TABSTOP, 6, 48, 150, 20},
    {TRACKBAR_CLASSW, kDisabled, nullptr, kChild | WS_DISABLED | TBS_AUTOTICKS | TBS_TOP, 6, 72, 150, 20},
    {WC_BUTTON, kMute, u"Mute", kChild | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 164, 8, 40, 14},
    {WC_BUTTON, kOff, u"Off", kChild | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 164, 26, 40, 14},
    {WC_EDIT, kNumber, u"42", kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT, 164, 50, 30, 12},
    {WC_BUTTON, IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 76, 40, 14},
};
const DialogTemplate kBars{kBarsDialogId, u"Bars", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 212, 98,
                           kBarsItems};

// Every scroll message the dialog heard: (code, position in the high word).
using Heard = std::vector<std::pair<WORD, WORD>>;
// Static because BarsProc is a plain function with no state pointer of its own. The list therefore
// outlives each test, and SetUp has to clear it.
Heard& Scrolls() {
  static Heard heard;
  return heard;
}
// Counts the scroll messages from bars other than kTopTicks, so that a test can show that those
// stayed silent.
int& OtherScrolls() {
  static int count = 0;
  return count;
}

// Also serves the tab dialog and its page further down, which have none of these controls. The
// set-up messages then find no window and do nothing.
INT_PTR BarsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      for (const int id : {kTopTicks, kBothSides, kBottom, kDisabled}) {
        SendDlgItemMessageW(dialog, id, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        // A frequency of 1000 is larger than the range of 100, so no tick falls between the ends
        // for the other bars.
        SendDlgItemMessageW(dialog, id, TBM_SETTICFREQ, id == kTopTicks ? 10 : 1000, 0);
        SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, 30);
      }
      CheckDlgButton(dialog, kMute, BST_CHECKED);
      return TRUE;
    case WM_HSCROLL:
      // lParam carries the handle of the bar that scrolled. The high word holds a position only
      // for the thumb codes; for the others it is 0, as the expected lists below show.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kTopTicks))
        Scrolls().emplace_back(LOWORD(wParam), HIWORD(wParam));
      else
        ++OtherScrolls();
      return TRUE;
    case WM_COMMAND:
      // Ends the modal run of the scripted test, with the button's id as the result.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default: return FALSE;
  }
}

class TrackBarTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Both records are shared by the whole program, so messages from an earlier test would show up
    // here if they were not reset.
    Scrolls().clear();
    OtherScrolls() = 0;
    dialog_ = CreateDialogIndirectParamW(nullptr, &kBars, nullptr, BarsProc, 0);
    ASSERT_NE(dialog_, nullptr);
    bar_ = GetDlgItem(dialog_, kTopTicks);
  }
  void TearDown() override {
    // A test may have destroyed the dialog itself and set dialog_ to null; DestroyWindow then just
    // fails.
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  int Position() const { return static_cast<int>(SendMessageW(bar_, TBM_GETPOS, 0, 0)); }
  // The rectangle comes in the bar's client coordinates, which is what Mouse passes on, so no
  // conversion is needed.
  POINT ThumbCentre() const {
    RECT thumb{};
    SendMessageW(bar_, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    return POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  }
  // The button flag is set for presses and moves but not for the release, matching what the system
  // sends when the button has just gone up.
  void Mouse(UINT message, POINT at) const {
    SendMessageW(bar_, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(at.x, at.y));
  }
  // The codes heard, without their positions.
  static std::vector<WORD> Codes() {
    std::vector<WORD> codes;
    for (const auto& [code, position] : Scrolls()) codes.push_back(code);
    return codes;
  }

  HWND dialog_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(TrackBarTest, ThePositionStaysWithinTheRange) {
  EXPECT_EQ(Position(), 30);
  SendMessageW(bar_, TBM_SETPOS, TRUE, 250);
  EXPECT_EQ(Position(), 100);
  SendMessageW(bar_, TBM_SETPOS, TRUE, -4);
  EXPECT_EQ(Position(), 0);
  SendMessageW(bar_, TBM_SETPOS, TRUE, 80);
  // The position of 80 lies outside the new range, so it is pulled in to 50.
  SendMessageW(bar_, TBM_SETRANGE, TRUE, MAKELPARAM(10, 50));
  EXPECT_EQ(Position(), 50);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(SendMessageW(bar_, TBM_GETRANGEMAX, 0, 0), 50);
  // No page size was set, so it follows the range: (50 - 10) / 5 = 8.
  EXPECT_EQ(SendMessageW(bar_, TBM_GETPAGESIZE, 0, 0), 8) << "a fifth of the range";
  EXPECT_TRUE(Scrolls().empty()) << "setting the position tells nobody";
}

TEST_F(TrackBarTest, DraggingTheThumbTracksEachMoveAndReportsThePositionAtTheRelease) {
  const POINT start = ThumbCentre();
  RECT channel{};
  SendMessageW(bar_, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  Mouse(WM_LBUTTONDOWN, start);
  EXPECT_EQ(GetCapture(), bar_);
  Mouse(WM_MOUSEMOVE, POINT{start.x + 1, start.y});  // less than a position: nothing
  Mouse(WM_MOUSEMOVE, POINT{(channel.left + channel.right) / 2, start.y + 30});  // off the bar still drags
  // Read in the middle of the drag because the next move overwrites it. The expected list below
  // uses this value, so the track message must agree with the position the bar reported, whatever
  // the rounding.
  const int middle = Position();
  Mouse(WM_MOUSEMOVE, POINT{channel.right + 40, start.y});
  Mouse(WM_LBUTTONUP, POINT{channel.right + 40, start.y});
  // The middle of the channel stands for the middle of 0 to 100; the tolerance covers rounding
  // from pixels to positions.
  EXPECT_NEAR(middle, 50, 1);
  EXPECT_EQ(Position(), 100);
  // Two tracks for three moves, since the one-pixel move changed nothing. Dragging 40 pixels past
  // the channel stops at 100, and the release then reports the final position before the end of
  // the track.
  EXPECT_EQ(Scrolls(), (Heard{{TB_THUMBTRACK, static_cast<WORD>(middle)}, {TB_THUMBTRACK, 100},
                              {TB_THUMBPOSITION, 100}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(TrackBarTest, AClickInTheChannelPagesTowardItWithoutTracking) {
  const POINT thumb = ThumbCentre();
  // The press is to the right of the thumb, so the bar goes one page toward it, from 30 to 50, a
  // page being a fifth of 100. It does not jump to the pointer.
  Mouse(WM_LBUTTONDOWN, POINT{thumb.x + 60, thumb.y});
  Mouse(WM_LBUTTONUP, POINT{thumb.x + 60, thumb.y});
  EXPECT_EQ(Position(), 50);
  // The thumb is now at 50, to the right of this point, so the press pages back to 30.
  Mouse(WM_LBUTTONDOWN, POINT{thumb.x - 20, thumb.y});
  Mouse(WM_LBUTTONUP, POINT{thumb.x - 20, thumb.y});
  EXPECT_EQ(Position(), 30);
  // The page message belongs to the press and the end of the track to the release. No thumb codes
  // may appear, as the thumb was never grabbed.
  EXPECT_EQ(Codes(), (std::vector<WORD>{TB_PAGEDOWN, TB_ENDTRACK, TB_PAGEUP, TB_ENDTRACK}));
}

// One key with the scroll code the dialog should hear and the position it should lead to. Right
// and Down both raise the value, Left and Up both lower it.
struct KeyCase {
  const char* name;
  UINT key;
  WORD code;
  int position;  // from 30 in 0..100, page 20
  friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};
class TrackBarKeys : public TrackBarTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TrackBarKeys, MoveTheThumbAndEndTheTrackAtTheKeysRelease) {
  SendMessageW(bar_, WM_KEYDOWN, GetParam().key, 1);
  EXPECT_EQ(Position(), GetParam().position);
  // The position has already changed on the key press; the release only adds TB_ENDTRACK. The two
  // top bits of lParam mark a key that was down and is now going up, as in a real WM_KEYUP.
  SendMessageW(bar_, WM_KEYUP, GetParam().key, 0xC0000001);
  EXPECT_EQ(Codes(), (std::vector<WORD>{GetParam().code, TB_ENDTRACK}));
}

INSTANTIATE_TEST_SUITE_P(Keys, TrackBarKeys,
                         ::testing::Values(KeyCase{"Right", VK_RIGHT, TB_LINEDOWN, 31}, KeyCase{"Down", VK_DOWN, TB_LINEDOWN, 31},
                                           KeyCase{"Left", VK_LEFT, TB_LINEUP, 29}, KeyCase{"Up", VK_UP, TB_LINEUP, 29},
                                           KeyCase{"PageDown", VK_NEXT, TB_PAGEDOWN, 50},
                                           KeyCase{"PageUp", VK_PRIOR, TB_PAGEUP, 10}, KeyCase{"Home", VK_HOME, TB_TOP, 0},
                                           KeyCase{"End", VK_END, TB_BOTTOM, 100}),
                         test_support::ByName());

TEST_F(TrackBarTest, AScriptedDragPassesEveryPositionAndAScriptedScrollEndsItsTrack) {
  // From 30, selecting 33 drags through 31, 32 and 33. The page up then goes back by 20, which
  // gives the 13 named in the step. The select on the disabled bar is there to have no effect.
  ScriptDialog(kBarsDialogId, {Select(kTopTicks, 33), Scroll(kTopTicks, TB_PAGEUP, 13), Select(kDisabled, 90),
                               Click(IDOK)});
  // The fixture's dialog comes from the same template as the scripted one, so it is removed first.
  // The null handle keeps TearDown from using the old one.
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, &kBars, nullptr, BarsProc, 0), IDOK);
  // Only the thumb codes carry a position; TB_PAGEUP arrives with 0 although the bar then stands
  // at 13.
  EXPECT_EQ(Scrolls(), (Heard{{TB_THUMBTRACK, 31}, {TB_THUMBTRACK, 32}, {TB_THUMBTRACK, 33}, {TB_THUMBPOSITION, 33},
                              {TB_ENDTRACK, 0}, {TB_PAGEUP, 0}, {TB_ENDTRACK, 0}}));
  EXPECT_EQ(OtherScrolls(), 0) << "a disabled track bar does not move";
}

TEST_F(TrackBarTest, APushLikeCheckBoxStaysPressedWhileChecked) {
  const HWND mute = GetDlgItem(dialog_, kMute);
  EXPECT_EQ(SendMessageW(mute, BM_GETCHECK, 0, 0), BST_CHECKED);
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  // Paints a fresh picture on each call, so the result shows the button's present state. The
  // sample is taken 3 pixels in from the corner, on the face and not on the edge.
  const auto face = [&](int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog_, id), &rect);
    POINT corner{rect.left + 3, rect.top + 3};
    ScreenToClient(dialog_, &corner);
    EXPECT_TRUE(PaintWindowPicture(dialog_, pixels, width, height));
    return pixels[static_cast<std::size_t>(corner.y) * width + corner.x];
  };
  // The two buttons have the same size and style and differ in caption and check state, so a
  // different face colour comes from the check.
  const std::uint32_t pressed = face(kMute), raised = face(kOff);
  EXPECT_NE(pressed, raised);
  // BM_CLICK acts like a user's click, so the automatic check box flips itself. Its face must then
  // match the button that was never checked.
  SendMessageW(mute, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(mute, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(face(kMute), raised);
}

TEST_F(TrackBarTest, AButtonPlacedAfterAnotherTakesItsTurnInTheTabOrder) {
  const HWND last = GetDlgItem(dialog_, IDOK);
  const HWND first = GetDlgItem(dialog_, kTopTicks);
  EXPECT_EQ(GetNextDlgTabItem(dialog_, first, FALSE), GetDlgItem(dialog_, kBothSides));
  // Moves OK directly behind the first bar in the z-order, which is what the dialog walks for Tab.
  // The flags keep its place and size, so the four zeros are ignored.
  SetWindowPos(last, first, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetNextDlgTabItem(dialog_, first, FALSE), last);
  EXPECT_EQ(GetNextDlgTabItem(dialog_, last, FALSE), GetDlgItem(dialog_, kBothSides));
  // kNumber was followed by OK before the move. Now it is the last stop, so the walk wraps round
  // to the first.
  EXPECT_EQ(GetNextDlgTabItem(dialog_, GetDlgItem(dialog_, kNumber), FALSE), first) << "nothing after it any more";
}

TEST_F(TrackBarTest, APageWithTheTabTextureLetsTheTabsPanelShowThrough) {
  // A tab control in a dialog and, over its panel, a child dialog as its page.
  static const DialogItemTemplate tab_items[] = {{WC_TABCONTROL, 3001, nullptr, WS_CHILD | WS_VISIBLE, 4, 4, 120, 60}};
  static const DialogTemplate outer{911, u"Tabs", u"DejaVu Sans", 9, WS_POPUP | DS_SETFONT, 0, 0, 128, 68, tab_items};
  static const DialogItemTemplate page_items[] = {{WC_BUTTON, 3002, u"Box", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 4, 4, 80, 30}};
  static const DialogTemplate page{912, u"", u"DejaVu Sans", 9, WS_CHILD | WS_VISIBLE | DS_CONTROL, 8, 20, 100, 40, page_items};
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &outer, nullptr, BarsProc, 0);
  // The outer dialog is the parent, so the page shows in its picture and is destroyed together
  // with it at the end.
  const HWND inside = CreateDialogIndirectParamW(nullptr, &page, dialog, BarsProc, 0);
  ASSERT_NE(inside, nullptr);
  RECT rect{};
  GetWindowRect(inside, &rect);
  // One pixel inside the page's corner, clear of the group box, which starts 4 dialog units in.
  // The colour there is the page's own background.
  POINT corner{rect.left + 1, rect.top + 1};
  ScreenToClient(dialog, &corner);
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(PaintWindowPicture(dialog, pixels, width, height));
  const auto at = [&] { return pixels[static_cast<std::size_t>(corner.y) * width + corner.x]; };
  EXPECT_EQ(at(), 0xFFF0F0F0u) << "a plain page has the dialog's face";
  const HMODULE theme = LoadLibraryW(u"uxtheme.dll");
  ASSERT_NE(theme, nullptr);
  // The function is looked up by name at run time, the way a program without a link to the theme
  // library would reach it.
  const auto enable = reinterpret_cast<HRESULT (*)(HWND, DWORD)>(GetProcAddress(theme, "EnableThemeDialogTexture"));
  ASSERT_NE(enable, nullptr);
  EXPECT_EQ(enable(inside, 6 /* ETDT_ENABLETAB */), S_OK);
  // Released only after the call, since the function pointer is not to be used once the library is
  // freed.
  FreeLibrary(theme);
  // The change shows only in a new picture. The lambda reads the same vector by reference, so it
  // then sees the new pixels.
  ASSERT_TRUE(PaintWindowPicture(dialog, pixels, width, height));
  EXPECT_EQ(at(), 0xFFFFFFFFu) << "the tab's white panel";
  DestroyWindow(dialog);
}

TEST_F(TrackBarTest, EveryStyleIsDrawnHeadless) {
  // Fixes the focus on one known bar before painting, so that a focus mark cannot land on a
  // different control than in the stored picture.
  SetFocus(GetDlgItem(dialog_, kBottom));
  test_support::Picture drawn;
  ASSERT_TRUE(PaintWindowPicture(dialog_, drawn.pixels, drawn.width, drawn.height));
  // Compares the whole dialog with the stored picture, so a change to how any of these controls is
  // painted can make this fail and call for a new picture.
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "track_bars.png", 24, 0.01));
}

}  // namespace

}  // namespace track_bar_test
