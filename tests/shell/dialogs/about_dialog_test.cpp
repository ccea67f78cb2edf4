// The about dialog: its caption and text with and without a logged-in account, the program
// icon drawn by the dialog in place of the placeholder (square away from 96 DPI), its ends, and
// its pictures.
#include <gtest/gtest.h>

#include <functional>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/login_params.h"
#include "platform/dialogs/controls.h"
#include "platform/gdi/gdiplus.h"
#include "platform/windows/icons.h"
#include "shell/dialogs/shell_dialogs_fixture.h"
#include "support/golden_picture.h"
#include "tlib/sys/product_info.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;
using platform::test::Call;

// The dialog's template number, under which both the scripted steps and the dialog's font are
// found.
constexpr WORD kAbout = 128;

// Runs GDI+ for each test and scripts the dialog, so that a test can look at it while it is open
// and compare what it saw after it has closed.
class AboutDialog : public ShellDialogs {
 protected:
  // The game opens the dialog once GDI+ runs.
  void SetUp() override {
    ShellDialogs::SetUp();
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&gdiplus_, &input, nullptr), Gdiplus::Ok);
  }
  void TearDown() override {
    // A token of zero means that the test has already shut GDI+ down itself, and a second shutdown
    // must not follow.
    if (gdiplus_) GdiplusShutdown(gdiplus_);
    ClearLoginParams();
    ShellDialogs::TearDown();
  }
  ULONG_PTR gdiplus_ = 0;
  static std::u16string Caption(HWND dialog) {
    WCHAR title[256] = {};
    GetWindowTextW(dialog, title, 256);
    return title;
  }
  // Screen coordinates become the dialog's own. Each corner is converted separately because
  // ScreenToClient takes a single point.
  static RECT ClientRect(HWND dialog, HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    POINT a{rect.left, rect.top}, b{rect.right, rect.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  // Shows the dialog, running `look` while it is open, then OK.
  void Show(const std::function<void(HWND)>& look) {
    // The script has to be in place before the dialog opens, because ShowAboutDialog returns only
    // after the dialog has ended.
    platform::test::ScriptDialog(kAbout, {Call(look), platform::test::Click(IDOK)});
    ShowAboutDialog(nullptr);
    const auto calls = platform::test::DialogCalls();
    // The recorded calls add up, so a test that shows the dialog again must call ClearDialogs
    // first or this count fails.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].result, 0);
  }
  void Picture(const char* golden) {
    test_support::Picture picture;
    // The picture is painted inside the script, since the window is gone once Show returns.
    Show([&](HWND dialog) { platform::test::PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height); });
    EXPECT_TRUE(test_support::MatchesGolden(picture, golden, 24, 0.01));
  }
};

TEST_F(AboutDialog, TheTextNamesTheAccountOnlyWhenItHasANickname) {
  std::u16string caption, text;
  Show([&](HWND dialog) {
    caption = Caption(dialog);
    text = ItemText(dialog, 1200);
  });
  EXPECT_EQ(caption, u"About " + GetProductInfoString());
  EXPECT_EQ(text, GetVersionText());

  // Covers a nickname that is present but empty and one that is absent. The casts give both list
  // entries one type, without which the loop's list would not compile.
  for (const char* empty : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    if (empty) SetLoginParams({{"nickname", empty}, {"id", "17"}});
    else SetLoginParams({{"id", "17"}});
    platform::test::ClearDialogs();
    Show([&](HWND dialog) { text = ItemText(dialog, 1200); });
    EXPECT_EQ(text, GetVersionText());
  }

  // The key has a capital N here and a small one elsewhere, so this also shows that the nickname
  // is found whatever the case of its key.
  SetLoginParams({{"Nickname", "Mirelle"}});
  platform::test::ClearDialogs();
  Show([&](HWND dialog) { text = ItemText(dialog, 1200); });
  EXPECT_EQ(text, GetVersionText() + u"\r\n\u3000Logged in as 'Mirelle'.");
}

TEST_F(AboutDialog, TheIconWindowTakesThePlaceholdersNumberAndGoesWithTheDialog) {
  // The count is taken before the dialog opens and compared as a difference, so icons that are
  // already alive do not disturb the test.
  const int icons_before = platform::test::LiveIconCount();
  HWND icon = nullptr;
  LONG_PTR style = 0;
  int icons_open = 0;
  Show([&](HWND dialog) {
    icon = GetDlgItem(dialog, 1201);
    // Handle, style and icon count are read while the dialog is open. The checks after it has
    // closed then tell whether the window and its icon went with it.
    style = GetWindowLongPtrW(icon, GWL_STYLE);
    icons_open = platform::test::LiveIconCount();
  });
  ASSERT_NE(icon, nullptr);
  // The placeholder is an SS_ICON static. Owner-draw under the same number shows that the dialog
  // has replaced it with a window it paints itself.
  EXPECT_EQ(style & SS_TYPEMASK, static_cast<LONG_PTR>(SS_OWNERDRAW));
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_EQ(icons_open, icons_before + 1);
  EXPECT_EQ(platform::test::LiveIconCount(), icons_before) << "the holder destroys the icon";
  EXPECT_FALSE(IsWindow(icon));
  EXPECT_EQ(ShellDialogFont(kAbout).font(), nullptr);
}

TEST_F(AboutDialog, WithoutAnImageThePlaceholderStays) {
  // With GDI+ down no picture can be made for the icon, so the dialog has to keep its original
  // control.
  GdiplusShutdown(gdiplus_);
  gdiplus_ = 0;
  LONG_PTR style = 0;
  Show([&](HWND dialog) { style = GetWindowLongPtrW(GetDlgItem(dialog, 1201), GWL_STYLE); });
  EXPECT_EQ(style & SS_TYPEMASK, static_cast<LONG_PTR>(SS_ICON));
}

TEST_F(AboutDialog, AwayFrom96DpiTheIconIsASquareAsTallAsTheDialogBetweenItsMargins) {
  // 144 DPI is 150 % of 96, which takes the dialog out of its unscaled layout.
  platform::test::SetHeadlessScreen({1920, 1080, 144});
  RECT icon{}, client{};
  Show([&](HWND dialog) {
    icon = ClientRect(dialog, GetDlgItem(dialog, 1201));
    GetClientRect(dialog, &client);
  });
  EXPECT_EQ(icon.right - icon.left, icon.bottom - icon.top);
  // The margin below equals the one above: with a top of 10 in a client area 200 high, the icon
  // would be 180 tall.
  EXPECT_EQ(icon.bottom - icon.top, client.bottom - 2 * icon.top);
  // Without a real margin the check above would also pass for an icon that fills the whole height.
  EXPECT_GT(icon.top, 0);
}

TEST_F(AboutDialog, AsThePlayerSeesIt) { Picture("about_dialog.png"); }

TEST_F(AboutDialog, AsALoggedInPlayerSeesIt) {
  SetLoginParams({{"nickname", "Mirelle"}});
  Picture("about_dialog_logged_in.png");
}

}  // namespace
}  // namespace shell_test
