// The shipped start script's pages and choice: Return on the typed first page moves to page 2;
// after the second page the choice menu shows above the open window (compared with its golden
// picture), and keypad 1 decides its first item, which the script reports. Frames are stepped by hand at 1/60 s on the software device, with the keys
// set in the input layer and in the key state the shortcuts read.
#include <gtest/gtest.h>

#include <string>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/strings.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/message/window_fonts.h"
#include "script/scene/choice/choice_menu.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "support/golden_picture.h"
#include "script/state/message_typing.h"

namespace choice_story_test {

using namespace tovrane::script;

namespace {

class ChoiceStoryTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
               "sprite/MsgBack.png", "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
    test::ResetChoiceMenu();
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"start", "story"));
  }
  void TearDown() override {
    test::ResetChoiceMenu();
    EndStory();
    platform::test::ResetKeyboardState();
    ShippedStoryTest::TearDown();
  }

  // One frame in the frame loop's order: input, sprites, planes and framed menus, then the script
  // process's step and draw and the framed menus over it.
  static void Frame() { InputFrame(); }
  static void Key(const UINT vk, const bool down) { SetKey(vk, down); }
  // Frames until `done` or the limit; whether it came.
  template <typename Done>
  static bool FramesUntil(Done done, int limit = 900) {
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The page typed and waiting; then Enter for a frame.
  static bool NextPage() {
    if (!FramesUntil([] { return scene_waits().page_wait == 1 && !message_typing(); })) return false;
    Key(VK_RETURN, true);
    Frame();
    Key(VK_RETURN, false);
    Frame();
    return true;
  }
  bool Logged(const std::string& text) const { return platform::Utf16ToUtf8(Log()).find(text) != std::string::npos; }
};

TEST_F(ChoiceStoryTest, ReturnOnTheFirstPageMovesToPageTwo) {
  ASSERT_TRUE(FramesUntil([] { return scene_waits().page_wait == 1 && !message_typing(); }));
  EXPECT_TRUE(Logged("start: page 1"));
  for (int frame = 0; frame < 30; ++frame) Frame();  // the page waits for the reader
  EXPECT_FALSE(Logged("start: page 2")) << platform::Utf16ToUtf8(Log());
  ASSERT_TRUE(NextPage());
  EXPECT_TRUE(FramesUntil([this] { return Logged("start: page 2"); }, 10)) << platform::Utf16ToUtf8(Log());
  EXPECT_FALSE(Logged("start: choice"));
}

// Each page starts at the top of a cleared window, and every line a page shows goes to the log,
// also the lines laid out while the page's first line was still being typed.
TEST_F(ChoiceStoryTest, EachPageStartsAtTheTopAndLogsAllItsLines) {
  ASSERT_TRUE(FramesUntil([] { return scene_waits().page_wait == 1 && !message_typing(); }));
  EXPECT_EQ(current_message_window().lines_drawn, 2);
  ASSERT_TRUE(NextPage());
  ASSERT_TRUE(FramesUntil([] { return scene_state().page_count == 2 && !message_typing(); }));
  EXPECT_EQ(current_message_window().lines_drawn, 2) << "page 2 starts again at the top";
  ASSERT_TRUE(NextPage());
  const std::deque<LogEntry>& log = message_system_instance().log;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].name, u"Mirelle");
  EXPECT_EQ(log[0].lines, (std::vector<std::u16string>{u"The lamps along the quay are lit one by one,",
                                                       u"and the last boat turns slowly towards home."}));
  EXPECT_EQ(log[1].lines, (std::vector<std::u16string>{u"Tomorrow the tide will carry us out again.",
                                                       u"Tonight, the harbour is enough."}));
}

TEST_F(ChoiceStoryTest, AfterTheSecondPageTheChoiceShowsAndKeypadOneDecidesIt) {
  ASSERT_TRUE(NextPage());
  ASSERT_TRUE(NextPage());
  ASSERT_TRUE(FramesUntil([] { return !CMenu::OpenMenus().empty(); })) << platform::Utf16ToUtf8(Log());
  EXPECT_TRUE(Logged("start: choice"));
  const CMenu& menu = *CMenu::OpenMenus().back();
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[0]->text, u" Walk along the quay(1) ");
  EXPECT_EQ(menu.items[1]->text, u" Wait for the morning tide(2) ");
  EXPECT_EQ(menu.items[2]->text, u" Go back up the hill(3) ");
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "choice_menu_over_window.png", 8, 0.002));
  Key(VK_NUMPAD1, true);
  ASSERT_TRUE(FramesUntil([] { return CMenu::OpenMenus().empty(); }, 10));
  Key(VK_NUMPAD1, false);
  EXPECT_TRUE(FramesUntil([this] { return Logged("start: chose 0"); }, 60)) << platform::Utf16ToUtf8(Log());
  EXPECT_EQ(scene_state().link_choices.size(), 1u);
}

}  // namespace

}  // namespace choice_story_test
