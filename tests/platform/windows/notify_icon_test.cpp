// The notification area: none on this platform (adding fails once noted, deleting succeeds), and
// the tests' fake one that keeps icons and clicks them.
#include "platform/windows/notify_icon.h"

#include <gtest/gtest.h>

#include "platform/kernel/debug_output.h"
#include "window_log.h"

namespace notify_icon_test {

using namespace window_test;

namespace {

// Checks Shell_NotifyIcon in both its situations: with no notification area, where adding fails,
// and with the test fake, which stores icons and can click them. Tests that need the fake switch
// it on before adding an icon, then read NotificationIcons() or the window log to see what
// arrived. The wide and narrow forms work on the same list of icons.
class NotificationArea : public WindowTest {
 protected:
  // The fake is a switch outside the fixture, so it is turned off after each test. Left on, it
  // would make the test that expects no area depend on the order of the run.
  void TearDown() override {
    platform::test::FakeNotificationArea(false);
    WindowTest::TearDown();
  }
  static NOTIFYICONDATAW Icon(HWND window, UINT id, const char16_t* tip) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = 0x40B;
    data.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(kDisguiseIconId));
    // copy writes no terminator. The record was zeroed, and stopping at 127 characters leaves the
    // last of the tip's 128 elements as the terminating zero.
    std::u16string_view(tip).copy(data.szTip, 127);
    return data;
  }
};

TEST_F(NotificationArea, ThereIsNoneSoAddingFailsAndIsNotedOnce) {
  const HWND window = MakeWindow();
  const NOTIFYICONDATAW data = Icon(window, 1, u"tip");
  platform::test::DebugOutputCapture output;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  const std::u16string text = output.Text();
  const std::u16string line = u"there is no notification area";
  const std::size_t first = text.find(line);
  // No line at all is accepted too, because an earlier failed add in the same run may already have
  // used up the single note. Searching again from first + 1 finds a second copy if there is one.
  EXPECT_TRUE(first == std::u16string::npos || text.find(line, first + 1) == std::u16string::npos)
      << "at most one line per run";
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data)) << "an icon that is not there is gone";
  EXPECT_TRUE(platform::test::NotificationIcons().empty());
}

TEST_F(NotificationArea, TheFakeAreaKeepsIconsUntilDeleted) {
  platform::test::FakeNotificationArea(true);
  const HWND window = MakeWindow();
  const NOTIFYICONDATAW data = Icon(window, 1, u"Product edition");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // An icon is identified by its window and id together, so the second add is refused and the list
  // below still holds one entry.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "the same window and id twice";
  const auto icons = platform::test::NotificationIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].window, window);
  EXPECT_EQ(icons[0].id, 1u);
  EXPECT_EQ(icons[0].callback, 0x40Bu);
  EXPECT_EQ(icons[0].icon, data.hIcon);
  EXPECT_EQ(icons[0].tip, u"Product edition");
  // Deleting needs only the window and the id; no flags, tip or icon are filled in. The narrow
  // call removes an icon that the wide one added.
  NOTIFYICONDATAA narrow{};
  narrow.cbSize = sizeof narrow;
  narrow.hWnd = window;
  narrow.uID = 1;
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &narrow));
  EXPECT_TRUE(platform::test::NotificationIcons().empty());
}

TEST_F(NotificationArea, AClickSendsTheCallbackWithTheIdAndTheMouseMessage) {
  platform::test::FakeNotificationArea(true);
  const HWND window = MakeWindow();
  EXPECT_FALSE(platform::test::ClickNotificationIcon(WM_LBUTTONUP)) << "no icon yet";
  const NOTIFYICONDATAW data = Icon(window, 7, u"");
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // Cleared after the window is made and the icon added, so the one entry expected below can only
  // be the callback.
  Log().clear();
  // There is no Drain after the click: the entry is in the log at once only because the callback
  // is sent straight to the procedure.
  ASSERT_TRUE(platform::test::ClickNotificationIcon(WM_RBUTTONUP));
  ASSERT_EQ(Log().size(), 1u) << "sent, not posted";
  EXPECT_EQ(Log()[0].message, 0x40Bu);
  // wParam carries the icon's id and lParam the bare mouse message, with no coordinates packed in.
  EXPECT_EQ(Log()[0].wParam, 7u);
  EXPECT_EQ(Log()[0].lParam, static_cast<LPARAM>(WM_RBUTTONUP));
}

TEST_F(NotificationArea, TheNarrowFormAddsWithItsTip) {
  platform::test::FakeNotificationArea(true);
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = MakeWindow();
  data.uID = 2;
  // Only the tip is marked as valid, so the icon is stored with a callback of 0.
  data.uFlags = NIF_TIP;
  std::string_view("narrow tip").copy(data.szTip, 127);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
  ASSERT_EQ(platform::test::NotificationIcons().size(), 1u);
  // The narrow tip is stored widened, so it compares equal to a UTF-16 string.
  EXPECT_EQ(platform::test::NotificationIcons()[0].tip, u"narrow tip");
  EXPECT_EQ(platform::test::NotificationIcons()[0].callback, 0u) << "no NIF_MESSAGE";
}

}  // namespace

}  // namespace notify_icon_test
