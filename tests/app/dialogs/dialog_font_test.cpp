// Dialog fonts that follow the monitor's DPI.
#include "app/dialogs/dialog_font.h"

#include <gtest/gtest.h>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace {
using tovrane::shell::scaled_font_t;

// Creates real dialogs from in-memory templates on a headless desktop with a second monitor and
// checks the font a scaled_font_t gives them. The fixture owns the font and publishes it through
// dialog_font, because the dialog procedure is a plain function with no other way to reach it.
// That procedure attaches the font on WM_INITDIALOG and rescales it on WM_DPICHANGED. The tests
// move the dialog or call rescale and attach directly, then compare font.font() with what the
// windows answer to WM_GETFONT.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, 10, u"Text", WS_CHILD | WS_VISIBLE, 5, 5, 60, 8},
    {WC_BUTTON, IDOK, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 5, 20, 40, 14},
};
const DialogTemplate kDialog{950, u"Fonts", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 120, 40, kItems};

scaled_font_t* dialog_font = nullptr;

FontDescription Description(LONG height) {
  FontDescription d{};
  d.logfont.lfHeight = height;
  d.logfont.lfQuality = ANTIALIASED_QUALITY;
  std::copy_n(u"DejaVu Sans", 11, d.logfont.lfFaceName);
  return d;
}

// Attaches the font at start and follows DPI changes, as the shell's dialogs do.
INT_PTR FollowingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // A failed attach only changes the answer about the default focus; the dialog is still created.
  // The first test therefore checks font.logfont() as well as the window handle.
  if (message == WM_INITDIALOG) return dialog_font->attach(dialog, Description(-12), true) ? TRUE : FALSE;
  if (message == WM_DPICHANGED) {
    // WM_DPICHANGED carries the new DPI in both words of wParam, so 144 gives 144 / 96 = 1.5. The
    // final false leaves the font alone when the scale has not changed.
    dialog_font->rescale(wParam, TRUE, false);
    return TRUE;
  }
  return FALSE;
}

class DialogFonts : public testing::Test {
 protected:
  void SetUp() override {
    // This monitor begins at x = 1920, so a dialog at x = 2000 lies on it and one at x = 100 does
    // not.
    const platform::test::HeadlessMonitor second{RECT{1920, 0, 3840, 1080}, 144};
    platform::test::SetHeadlessMonitors(&second, 1);
    dialog_font = &font;
  }
  void TearDown() override {
    // Detaching comes first, while the windows that use the font still exist. The pointer is
    // cleared last, when no dialog is left whose procedure could follow it.
    font.detach();
    platform::test::DestroyAllWindows();
    platform::test::SetHeadlessMonitors(nullptr, 0);
    dialog_font = nullptr;
  }
  scaled_font_t font;
};
}  // namespace

TEST_F(DialogFonts, ADialogMovedToA144DpiMonitorGetsAFontHalfAgainAsTallAndItsSizeBackOnReturn) {
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, FollowingProc, 0);
  ASSERT_NE(dialog, nullptr);
  SetWindowPos(dialog, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NE(font.logfont(), nullptr);
  EXPECT_EQ(font.logfont()->lfHeight, -12);
  // Description asks for ANTIALIASED_QUALITY, so this value shows that the quality is replaced on
  // attaching.
  EXPECT_EQ(font.logfont()->lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 10, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.font()));

  SetWindowPos(dialog, nullptr, 2000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(font.scale(), 1.5f);
  // -12 * 1.5 = -18. The sign has to survive, since a negative lfHeight is a character height and
  // a positive one a cell height.
  EXPECT_EQ(font.logfont()->lfHeight, -18);
  EXPECT_EQ(SendDlgItemMessageW(dialog, IDOK, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.font()));
  EXPECT_EQ(tovrane::shell::GetWindowDpiScale(GetDlgItem(dialog, IDOK)), 1.5f) << "climbs to the dialog";

  SetWindowPos(dialog, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(font.logfont()->lfHeight, -12);
  EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.font()));
}

TEST_F(DialogFonts, AnUnchangedScaleMakesNothingUnlessForced) {
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, FollowingProc, 0);
  const HFONT first = font.font();
  // 96 DPI is scale 1.0, which the font already has, so the call returns false and keeps the
  // handle. Only the forced call below makes a new font.
  EXPECT_FALSE(font.rescale(MAKEWPARAM(96, 96), FALSE, false));
  EXPECT_EQ(font.font(), first);
  EXPECT_TRUE(font.rescale(MAKEWPARAM(96, 96), FALSE, true));
  EXPECT_NE(font.font(), first);
  // A window that no longer uses the font gets it again.
  SendMessageW(dialog, WM_SETFONT, 0, FALSE);
  // Nothing is forced and wParam 0 brings no DPI, so the true result comes from the dialog having
  // lost the font just before.
  EXPECT_TRUE(font.rescale(0, FALSE, false));
  EXPECT_EQ(SendMessageW(dialog, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.font()));
}

TEST_F(DialogFonts, TheDescriptionsFactorScalesAndTruncatesTheHeight) {
  FontDescription description = Description(-13);
  description.scale = 1.5f;
  ASSERT_TRUE(font.attach(nullptr, description, false));
  EXPECT_EQ(font.logfont()->lfHeight, -19) << "-19.5 truncated";
  // A factor of 0 counts as 1: -13 stays -13 instead of becoming 0. Attaching again needs no
  // detach in between, and a null window still gets a font made.
  description.scale = 0.0f;
  ASSERT_TRUE(font.attach(nullptr, description, false));
  EXPECT_EQ(font.logfont()->lfHeight, -13);
}

TEST_F(DialogFonts, DetachingGivesTheWindowItsDefaultFontBack) {
  const HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, FollowingProc, 0);
  font.detach();
  EXPECT_EQ(font.font(), nullptr);
  EXPECT_EQ(SendDlgItemMessageW(dialog, 10, WM_GETFONT, 0, 0), 0);
}
