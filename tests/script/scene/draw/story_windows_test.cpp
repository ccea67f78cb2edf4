// Stories of their own on the built message window: the upper window's text shows in white, and a
// frame change after a page draws each line of the next page once, in the new window's band.
// Frames are stepped by hand at 1/60 s on the software device, with Return through the input layer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "app/shell_state.h"
#include "device/input/input_state.h"
#include "script/message/message_metrics.h"
#include "script/message/message_timing.h"
#include "script/message/message_window.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "support/golden_picture.h"
#include "script/state/message_typing.h"

namespace story_windows_test {

using namespace tovrane::script;

namespace {

// A start script showing `pages` (Lua page tables {set-up code, name, lines...}) one a step.
std::string StoryScript(const std::string& pages) {
  return "local step = 0\n"
         "local pages = {" + pages + "}\n"
         "function _start_exist_(label) return label == 'top' end\n"
         "function _start_jump_(label) step = 0 end\n"
         "function _start_loop_(label)\n"
         "  step = step + 1\n"
         "  if step == 1 then _layer('harbour', 'BG', 255, 255, 255, 255, 0, 1, 1) end\n"
         "  local page = pages[step]\n"
         "  if not page then return nil end\n"
         "  page.setup()\n"
         "  _name(page.name)\n"
         "  for _, line in ipairs(page.lines) do _text(line) end\n"
         "  _page(step, 0, false)\n"
         "  return nil\n"
         "end\n";
}

class StoryWindowsTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/_global.scb", "sprite/message.spr", "sprite/message.png", "sprite/MsgBack.png",
               "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
  }
  void TearDown() override {
    EndStory();
    ShippedStoryTest::TearDown();
  }
  void Start(const std::string& pages) {
    WriteLoose("script/start.scb", StoryScript(pages));
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"start", "story"));
  }
  static void Frame() {
    StoryFrame();
    tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
    std::memcpy(in.previous_keys, in.keys, sizeof in.keys);
  }
  // Frames until page `number` is typed and waits, and a few more.
  static bool PageShown(const int number) {
    for (int frame = 0; frame < 900; ++frame) {
      if (scene_state().page_count == number && scene_waits().page_wait == 1 && !message_typing()) {
        for (int more = 0; more < 5; ++more) Frame();
        return true;
      }
      Frame();
    }
    return false;
  }
  static void Return() {
    tovrane::DIApplication::Instance()->keys[VK_RETURN] = 0x80;
    Frame();
    tovrane::DIApplication::Instance()->keys[VK_RETURN] = 0;
    Frame();
  }
  // Pixels whose three channels are all at least `level` in the rectangle.
  static int Bright(const test_support::Picture& p, const RECT& r, const std::uint32_t level = 0xE0) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const std::uint32_t c = p.pixels[static_cast<std::size_t>(y * p.width + x)];
        if (((c >> 16) & 0xFF) >= level && ((c >> 8) & 0xFF) >= level && (c & 0xFF) >= level) ++count;
      }
    return count;
  }
};

TEST_F(StoryWindowsTest, TheUpperWindowShowsItsTextInWhite) {
  ASSERT_NO_FATAL_FAILURE(Start(
      "{setup = function() _SetSystemFlag(17, true) end, name = 'Mirelle',"
      " lines = {'The lamps along the quay are lit one by one,', 'and the last boat turns slowly towards home.'}}"));
  ASSERT_TRUE(PageShown(1));
  const MessageWindow& upper = message_windows()[1];
  ASSERT_TRUE(upper.text_planes[2]);
  const test_support::Picture screen = Screen();
  // The lines below the name plate's row: the far end of the target's coloured band.
  const int lines_top = static_cast<int>(upper.text_planes[2]->position[1]) + 2 * message_metrics().pitch;
  EXPECT_GT(Bright(screen, RECT{0, lines_top, kWidth, 360}), 1000) << "the upper window's lines are drawn";
  EXPECT_EQ(Bright(screen, RECT{0, 480, kWidth, kHeight}), 0) << "the lower window stays closed";
  EXPECT_TRUE(test_support::MatchesGolden(screen, "story_upper_window.png", 8, 0.002));
}

TEST_F(StoryWindowsTest, AFrameChangeAfterAPageDrawsEachLineOnce) {
  ASSERT_NO_FATAL_FAILURE(Start(
      "{setup = function() end, name = 'Mirelle', lines = {'The first page.', 'Its second line.'}},"
      "{setup = function() _frame('*', '*', true) end, name = 'Mirelle',"
      " lines = {'Tomorrow the tide will carry us out again.', 'Tonight, the harbour is enough.'}}"));
  ASSERT_TRUE(PageShown(1));
  Return();
  ASSERT_TRUE(PageShown(2));
  EXPECT_EQ(current_message_window().lines_drawn, 2);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "story_frame_change.png", 8, 0.002));
}

// A column count and a draw point at the ends of what a script may give lay the page out and
// place its cursor within 32 bits, also at a display scale of 1.5.
TEST_F(StoryWindowsTest, HugeColumnsAndDrawPointsAreHeldWithin32Bits) {
  ASSERT_NO_FATAL_FAILURE(Start(
      "{setup = function() _SetTextColumn(1e9) _SetTextDrawPoint(2e9, 0) end, name = 'Mirelle',"
      " lines = {'A line that never wraps, however long it grows.', 'And its second line.'}}"));
  ASSERT_TRUE(PageShown(1));
  EXPECT_EQ(current_message_window().lines_drawn, 2);
  const double scale = tovrane::ShellState().screen_scale;
  tovrane::ShellState().screen_scale = 1.5;
  const CursorPoint cursor = page_cursor_position();
  tovrane::ShellState().screen_scale = scale;
  EXPECT_EQ(cursor.x, INT_MAX) << "the draw point's 3e9 pixels are held at the edge of the range";
  Return();
  EXPECT_EQ(scene_waits().page_wait, 0);
}

}  // namespace

}  // namespace story_windows_test
