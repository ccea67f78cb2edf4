// The mouse pointer calls and clipboard text.
#include <cstring>

#include "window_log.h"

namespace pointer_clipboard_test {

using namespace window_test;

namespace {
// Checks the pointer's show counter, shape, position, clip rectangle and colour image, and a round
// trip of UTF-16 text through the clipboard. This state belongs to no single window and can
// outlast a test, so the tests compare with a starting value or clean up: TearDown lifts any clip
// rectangle, and the clipboard test empties what it put in.
class Pointer : public WindowTest {
 protected:
  void TearDown() override {
    ClipCursor(nullptr);
    WindowTest::TearDown();
  }
};
class Clipboard : public WindowTest {};
}  // namespace

TEST_F(Pointer, TheShowCounterAndTheCursorShape) {
  // The counter may not start at 0, so the checks are relative to it. ShowCursor returns the new
  // count.
  const int base = platform::test::CursorShowCount();
  EXPECT_EQ(ShowCursor(FALSE), base - 1);
  EXPECT_EQ(ShowCursor(TRUE), base);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
  SetCursor(arrow);
  // SetCursor returns the shape it replaces, which shows that the arrow had been set.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(Pointer, PositionClipAndCoordinateConversions) {
  HWND window = MakeWindow();
  ASSERT_TRUE(SetCursorPos(300, 200));
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 300);
  const RECT clip{0, 0, 100, 100};
  ClipCursor(&clip);
  SetCursorPos(300, 50);
  GetCursorPos(&p);
  // The right edge of the clip rectangle is exclusive, so 300 is pulled back to 99, while 50 lies
  // inside and stays.
  EXPECT_EQ(p.x, 99);
  EXPECT_EQ(p.y, 50);
  RECT read{};
  GetClipCursor(&read);
  EXPECT_EQ(read.right, 100);
  POINT client = p;
  ScreenToClient(window, &client);
  POINT back = client;
  ClientToScreen(window, &back);
  EXPECT_EQ(back.x, p.x);
  EXPECT_EQ(back.y, p.y);
}

TEST_F(Clipboard, TextGoesInAndComesBackOutWhileOpen) {
  HWND window = MakeWindow();
  const std::u16string text = u"log line\r\nsupport text";
  // The size counts the terminator: 22 characters and a zero, 46 bytes. The reader below depends
  // on that zero to find the end.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  // The refused call does not take the block over, so the same one can be offered again once the
  // clipboard is open.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);  // not open
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  ASSERT_TRUE(OpenClipboard(window));
  EXPECT_FALSE(OpenClipboard(window));
  EXPECT_TRUE(EmptyClipboard());
  // From here the clipboard owns the block, so the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(data))), text);
  GlobalUnlock(data);
  // Only the format that was put in is offered; no CF_TEXT version is made from it.
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  CloseClipboard();
}

TEST_F(Pointer, TheColorCursorKeepsItsPictureAndHotSpot) {
  std::vector<std::uint32_t> pixels(32 * 32, 0xFF00FF00u);
  // A row of 32 pixels at 4 bytes each needs 128 bytes, so a pitch of 64 is refused and 128
  // accepted.
  EXPECT_FALSE(platform::SetColorCursorImage(pixels.data(), 32, 32, 64, 0, 0));  // pitch too short
  ASSERT_TRUE(platform::SetColorCursorImage(pixels.data(), 32, 32, 128, 3, 4));
  platform::ShowColorCursor(true);
  auto state = platform::test::ColorCursor();
  EXPECT_EQ(state.width, 32);
  EXPECT_EQ(state.hot_y, 4);
  EXPECT_TRUE(state.shown);
  platform::ShowColorCursor(false);
  EXPECT_FALSE(platform::test::ColorCursor().shown);
}

}  // namespace pointer_clipboard_test
