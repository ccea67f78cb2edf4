// The first story scene on the shipped data: the start script entered at "top", the frame loop's
// order stepped by hand at 1/60 s on the software device at 1280 x 720, and the frames compared
// with their golden pictures once the first page is typed and halfway through it.
#include <gtest/gtest.h>

#include "script/scene/objects/object_list.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/objects/scene_objects.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/state/scene_waits.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/entry/entry_points.h"
#include "script/story_start.h"
#include "support/golden_picture.h"

namespace story_scene_test {

using namespace tovrane::script;

namespace {

class StorySceneTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
               "sprite/MsgBack.png", "bmp/visual/harbour.png", "bmp/visual/harbour_night.png", "data/mainName.dat"});
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"start", "story"));
  }
  void TearDown() override {
    EndStory();
    ShippedStoryTest::TearDown();
  }
};

TEST_F(StorySceneTest, TheFirstPageIsTypedOverTheHarbour) {
  StoryFrame();
  ASSERT_NE(find_layer(u"BG"), nullptr);
  ASSERT_EQ(scene_state().page_count, 1);
  const double typing = message_typing_state().page_typing_time;
  ASSERT_GT(typing, 0.5);
  int frames = 1;
  while (message_typing_state().timed_clock < typing / 2 && frames < 600) {
    StoryFrame();
    ++frames;
  }
  EXPECT_TRUE(message_typing());
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "story_first_page_half.png", 8, 0.002));
  while (message_typing() && frames < 600) {
    StoryFrame();
    ++frames;
  }
  StoryFrame();
  EXPECT_FALSE(message_typing());
  EXPECT_EQ(scene_waits().page_wait, 1);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "story_first_page.png", 8, 0.002));
}

// The layers the script made hold planes of the device layer: the shutdown takes them out of the
// object list, so a story started again on a new device never steps them.
TEST_F(StorySceneTest, ShutdownLeavesNoObjectsBehind) {
  StoryFrame();
  ASSERT_NE(find_layer(u"BG"), nullptr);
  ShutdownStoryEngine();
  EXPECT_EQ(find_layer(u"BG"), nullptr);
  EXPECT_TRUE(scene_object_list().empty());
  StartStoryEngine();  // as the tear-down expects
}

}  // namespace

}  // namespace story_scene_test
