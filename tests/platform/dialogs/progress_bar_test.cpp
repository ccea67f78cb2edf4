// Progress bars driven by their messages: the range and position they keep, the step, and the
// share of the trough they fill.
#include <gtest/gtest.h>

#include <vector>

#include "dialog_fixture.h"

namespace progress_bar_test {

using namespace dialog_test;
using namespace platform::test;

namespace {
constexpr WORD kProgressDialogId = 913;
constexpr int kBar = 2101;
const DialogItemTemplate kProgressItems[] = {
    {PROGRESS_CLASSW, kBar, nullptr, WS_CHILD | WS_VISIBLE, 6, 6, 102, 12},
};
const DialogTemplate kProgress{kProgressDialogId, u"Progress", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT,
                               0, 0, 114, 24, kProgressItems};

INT_PTR ProgressProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ProgressBarTest : public DialogTest {
 protected:
  // Each test starts with a new bar, so the tests can rely on the control's defaults: range 0 to
  // 100, position 0 and step 10.
  void SetUp() override {
    DialogTest::SetUp();
    dialog_ = CreateDialogIndirectParamW(nullptr, &kProgress, nullptr, ProgressProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    if (dialog_) DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    return SendDlgItemMessageW(dialog_, kBar, message, wParam, lParam);
  }
  // How many pixels of the bar's middle row are filled.
  int FilledPixels() {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    EXPECT_TRUE(PaintWindowPicture(dialog_, pixels, width, height));
    RECT bar{};
    GetWindowRect(GetDlgItem(dialog_, kBar), &bar);
    POINT left{bar.left, (bar.top + bar.bottom) / 2};
    ScreenToClient(dialog_, &left);
    int filled = 0;
    // Walks the bar's full width and counts exact matches with the fill colour, so the border and
    // the empty trough add nothing. A change of that colour in the painting code would make the
    // count 0.
    for (int x = left.x; x < left.x + (bar.right - bar.left); ++x)
      if (pixels[static_cast<std::size_t>(left.y) * width + x] == 0xFF06B025u) ++filled;
    return filled;
  }
  HWND dialog_ = nullptr;
};

TEST_F(ProgressBarTest, ThePositionStaysInsideTheRangeAndAnswersTheOneBefore) {
  // Setting the range answers with the previous one, minimum in the low word and maximum in the
  // high word; here that is the default of 0 to 100.
  EXPECT_EQ(Send(PBM_SETRANGE, 0, MAKELPARAM(0, 1000)), static_cast<LRESULT>(MAKELONG(0, 100)));
  EXPECT_EQ(Send(PBM_SETPOS, 400), 0);
  // The answer is the position before the call, 400, while the 1500 asked for is held at the
  // maximum of 1000.
  EXPECT_EQ(Send(PBM_SETPOS, 1500), 400);
  EXPECT_EQ(Send(PBM_GETPOS, 0), 1000);
  Send(PBM_SETRANGE, 0, MAKELPARAM(10, 20));
  EXPECT_EQ(Send(PBM_GETPOS, 0), 20) << "a narrower range takes the position in";
  // Below the minimum of 10, so it is raised to 10 instead of being refused.
  Send(PBM_SETPOS, 0);
  EXPECT_EQ(Send(PBM_GETPOS, 0), 10);
}

TEST_F(ProgressBarTest, AStepPastTheMaximumStartsAgainFromTheMinimum) {
  Send(PBM_SETRANGE, 0, MAKELPARAM(0, 10));
  // Answers the step used until now, the default of 10.
  EXPECT_EQ(Send(PBM_SETSTEP, 4), 10);
  Send(PBM_STEPIT, 0);
  Send(PBM_STEPIT, 0);
  EXPECT_EQ(Send(PBM_GETPOS, 0), 8);
  // The steps go 0, 4, 8. The next would be 12, past the maximum of 10, so the bar goes back to 0
  // and neither stops at 10 nor carries the rest over. The answer is still the old position, 8.
  EXPECT_EQ(Send(PBM_STEPIT, 0), 8);
  EXPECT_EQ(Send(PBM_GETPOS, 0), 0);
}

TEST_F(ProgressBarTest, TheFillIsThePositionsShareOfTheTrough) {
  Send(PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
  EXPECT_EQ(FilledPixels(), 0);
  Send(PBM_SETPOS, 1000);
  const int whole = FilledPixels();
  // Makes sure that something was painted; with a count of 0 the half-way comparison below would
  // pass without proving anything.
  EXPECT_GT(whole, 100);
  Send(PBM_SETPOS, 500);
  // One pixel of tolerance covers the rounding when the full width is odd.
  EXPECT_NEAR(FilledPixels(), whole / 2, 1);
}

}  // namespace

}  // namespace progress_bar_test
