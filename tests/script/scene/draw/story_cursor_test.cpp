// The shipped start script's first page with the built page-wait marker "dibo": once the page is
// typed the marker shows just after its last word, drawn in its white.
#include <gtest/gtest.h>

#include "core/sprite/sprite.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/message/mode_indicator.h"
#include "script/message/window_fonts.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_waits.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "support/golden_picture.h"
#include "script/state/message_typing.h"

namespace story_cursor_test {

using namespace tovrane::script;

namespace {

class StoryCursorTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
               "sprite/MsgBack.png", "sprite/dibo.spr", "sprite/dibo.png",
               "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
    test::ResetEnterCursor();
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"start", "story"));
  }
  void TearDown() override {
    EndStory();
    ShippedStoryTest::TearDown();
  }
};

TEST_F(StoryCursorTest, TheBuiltMarkerWaitsAfterTheFirstPage) {
  test::ResetEnterCursor();
  int frames = 0;
  do {
    StoryFrame();
    ++frames;
  } while ((message_typing() || scene_waits().page_wait == 0) && frames < 900);
  StoryFrame();
  ASSERT_EQ(scene_waits().page_wait, 1);
  tovrane::ISprite* const cursor = wait_indicator().sprite.get();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->flags & 1u, 1u);
  EXPECT_EQ(cursor->animation_name, "STANDARD");
  // After the last line's end, 9 pixels up (int(int(25 x -1.1) x 0.35)).
  const MessageWindow& w = current_message_window();
  ASSERT_TRUE(w.text_planes[2]);
  EXPECT_EQ(cursor->position.x, w.text_planes[2]->position[0] + static_cast<float>(message_timing().cursor_x));
  EXPECT_EQ(cursor->position.y, w.text_planes[2]->position[1] + static_cast<float>(message_timing().cursor_y - 9));
  // Drawn where it stands, in the marker's white.
  const test_support::Picture screen = Screen();
  const auto x = static_cast<int>(cursor->position.x) + 7, y = static_cast<int>(cursor->position.y) + 2;
  EXPECT_EQ(screen.pixels[static_cast<std::size_t>(y * 1280 + x)], 0xFFFFFFFFu);
  test::ResetEnterCursor();
}

}  // namespace

}  // namespace story_cursor_test
