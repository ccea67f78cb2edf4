// The title's keyboard cursor on a hand-made layout: each key press moves the real pointer to the
// frame it finds (read back from the system) and posts what the title's mouse path sees.
#include "frontend/title/title_cursor.h"

#include <gtest/gtest.h>

#include "app/cursor_glide.h"
#include "frontend/title/title_items.h"
#include "platform/input/keyboard.h"
#include "platform/windows/windows.h"
#include "support/test_window.h"

namespace title_cursor_test {

using namespace tovrane::frontend;

namespace {

// A mouse message as the window receives it. Equality covers all three values, so a test compares
// kind, position and order of what was posted.
struct Posted {
  UINT message;
  WPARAM w;
  LPARAM l;
  bool operator==(const Posted&) const = default;
};
// Lets the test framework print a mismatch readably, in hexadecimal like the message constants.
std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{" << std::hex << p.message << ", " << p.w << ", " << p.l << "}";
}

Posted Move(const int x, const int y) { return {WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))}; }
// The clicks carry no position. Whoever handles them has to rely on where the pointer is, which is
// why a move comes before them when a button is clicked by key.
const Posted kLeftDown{WM_LBUTTONDOWN, 0, 0}, kLeftUp{WM_LBUTTONUP, 0, 0};
const Posted kRightDown{WM_RBUTTONDOWN, 0, 0}, kRightUp{WM_RBUTTONUP, 0, 0};

// A row A, B, C; D above B and overlapping it; E above, between B and C, overlapping neither.
constexpr RECT kFrames[] = {{100, 400, 200, 450}, {300, 400, 400, 450}, {500, 400, 600, 450},
                            {320, 100, 380, 150}, {410, 300, 470, 350}};
// The names are indexes into kFrames, so the order has to stay the same as there; neighbours are
// compared by these numbers too.
enum Frame { A, B, C, D, E };

class TitleCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = test_support::CreateShownTestWindow(u"TitleCursorTest", 1280, 720);
    // The glide is shared by the whole program, so it is emptied before and after each test.
    tovrane::CursorGlide() = {};
  }
  void TearDown() override {
    Drain();
    DestroyWindow(window_);
    tovrane::CursorGlide() = {};
  }
  // Takes window coordinates and moves the real system pointer, which needs screen coordinates.
  void PointerAt(const POINT client) const {
    POINT p = client;
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
  }
  POINT Pointer() const {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    return p;
  }
  // The mouse messages waiting for the window (its paint request is left alone).
  std::vector<Posted> Drain() const {
    std::vector<Posted> posted;
    MSG msg{};
    while (PeekMessageW(&msg, window_, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) posted.push_back({msg.message, msg.wParam, msg.lParam});
    return posted;
  }
  // The keys are given in the order left, up, right, down, decide, cancel. Neighbours are worked
  // out once all frames are in, since any frame may be the neighbour of another.
  static CCursor Layout() {
    CCursor cursor({VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE});
    for (const RECT& rect : kFrames) cursor.add_frame(rect, 0);
    cursor.compute_neighbours();
    return cursor;
  }

  HWND window_ = nullptr;
};

TEST_F(TitleCursorTest, FramesAndNeighbours) {
  const CCursor cursor = Layout();
  // The centre of B: (300 + 400) / 2 = 350 and (400 + 450) / 2 = 425.
  EXPECT_EQ(cursor.frames[B].cx, 350);
  EXPECT_EQ(cursor.frames[B].cy, 425);
  using N = std::array<std::int32_t, 4>;  // left, up, right, down
  // A direction without a frame holds the frame's own index. Nothing above A overlaps it, and E's
  // centre is about 306 pixels away against about 361 for D's.
  EXPECT_EQ(cursor.frames[A].neighbours, (N{A, E, B, A})) << "no wrap: A has nothing on its left or below";
  EXPECT_EQ(cursor.frames[B].neighbours, (N{A, D, C, B})) << "up prefers D, which overlaps, over the nearer E";
  EXPECT_EQ(cursor.frames[C].neighbours, (N{B, E, C, C})) << "up from C: nothing overlaps, E is the nearest above";
  EXPECT_EQ(cursor.frames[D].neighbours[3], B);
  // The frames are numbered 0 to 4, so 5 is the first index that has none.
  EXPECT_FALSE(cursor.frame_rect(5).has_value());
  EXPECT_EQ(cursor.frame_rect(D)->top, 100);
}

TEST_F(TitleCursorTest, KeysMoveThePointerAndPostWhatTheTitleSees) {
  struct Case {
    const char* what;
    POINT pointer;
    UINT key;
    POINT expected;  // where the pointer ends
    std::vector<Posted> posted;
  };
  // The pointer lands at the middle of the frame's width and on its last row, as a RECT's bottom
  // lies outside it: for B that is x = 350 and y = 450 - 1 = 449. A key that finds no neighbour
  // still moves the pointer there within its own frame and posts the move. From (700, 100) E is
  // the nearest frame on the left, its centre about 344 pixels away against 351 for D and 358 for
  // C.
  const std::vector<Case> cases = {
      {"left from B", {350, 425}, VK_LEFT, {150, 449}, {Move(150, 449)}},
      {"right from the row's end stays", {550, 425}, VK_RIGHT, {550, 449}, {Move(550, 449)}},
      {"up prefers the overlapping frame", {350, 425}, VK_UP, {350, 149}, {Move(350, 149)}},
      {"up without an overlapping frame", {510, 410}, VK_UP, {440, 349}, {Move(440, 349)}},
      {"outside every item, to the nearest on that side", {700, 100}, VK_LEFT, {440, 349}, {Move(440, 349)}},
      {"outside, nothing on that side: the nearest at all", {50, 600}, VK_LEFT, {150, 449}, {Move(150, 449)}},
      {"decide clicks where the pointer is", {20, 30}, VK_RETURN, {20, 30}, {kLeftDown, kLeftUp}},
      {"cancel clicks the right button", {20, 30}, VK_ESCAPE, {20, 30}, {kRightDown, kRightUp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCursor cursor = Layout();
    PointerAt(c.pointer);
    // Any value other than -1 will do; it makes the cancelling of the glide visible below.
    tovrane::CursorGlide().target_x = tovrane::CursorGlide().target_y = 5;
    // Placing the pointer can itself leave a mouse move waiting, which must not be counted among
    // the messages of the key.
    Drain();
    EXPECT_TRUE(cursor.on_key(window_, Pointer(), static_cast<std::int32_t>(c.key)));
    EXPECT_EQ(Pointer().x, c.expected.x);
    EXPECT_EQ(Pointer().y, c.expected.y);
    EXPECT_EQ(Drain(), c.posted);
    if (c.key != VK_RETURN && c.key != VK_ESCAPE) {
      EXPECT_EQ(tovrane::CursorGlide().target_x, -1) << "glide cancelled";
    }
  }
  CCursor cursor = Layout();
  EXPECT_FALSE(cursor.on_key(window_, {0, 0}, 'X'));
  // Key 0 is refused even though the frames were added with 0 as their second value.
  EXPECT_FALSE(cursor.on_key(window_, {0, 0}, 0));
  EXPECT_TRUE(Drain().empty());
  // Without frames even the decide key is left unhandled.
  CCursor empty({VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN, VK_ESCAPE});
  EXPECT_FALSE(empty.on_key(window_, {0, 0}, VK_RETURN));
}

TEST_F(TitleCursorTest, PageButtonsAreClickedByPageUpAndDownAnywhere) {
  CTitleData data;
  EXPECT_FALSE(build_cursor_frames(data));
  const auto add = [&](const RECT& rect, const std::int32_t left_result) {
    auto item = std::make_unique<CTitleItem>();
    item->rect = rect;
    item->left_result = left_result;
    data.items.push_back(std::move(item));
  };
  // The frames skip the unclickable item, so frames 1 and 2 belong to items 2 and 3. The results
  // 1001 and 1002 are what earns them the page keys.
  add({0, 0, 100, 100}, 5);
  add({200, 0, 300, 100}, -1);  // not clickable: no frame
  add({1000, 600, 1100, 640}, 1001);
  add({1150, 600, 1250, 640}, 1002);
  ASSERT_TRUE(build_cursor_frames(data));
  ASSERT_EQ(data.cursor.frames.size(), 3u);
  EXPECT_EQ(data.cursor.frames[1].hot_key, static_cast<std::int32_t>(VK_PRIOR));
  EXPECT_EQ(data.cursor.frames[2].hot_key, static_cast<std::int32_t>(VK_NEXT));
  // The pointer starts inside the first item, away from both buttons. The key takes it to the
  // middle of the button, (1000 + 1100) / 2 = 1050 or (1150 + 1250) / 2 = 1200, on row 640 - 1 =
  // 639, and clicks after the move.
  for (const auto& [key, x] : {std::pair{VK_PRIOR, 1050}, std::pair{VK_NEXT, 1200}}) {
    PointerAt({40, 40});
    Drain();
    EXPECT_TRUE(data.cursor.on_key(window_, Pointer(), static_cast<std::int32_t>(key)));
    EXPECT_EQ(Drain(), (std::vector<Posted>{Move(x, 639), kLeftDown, kLeftUp}));
  }
}

}  // namespace

}  // namespace title_cursor_test
