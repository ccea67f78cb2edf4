// The shipped quay scene entered at "lamps", stepped at 1/60 s on the software device: the lamp
// heads' patches preloaded onto the background and shown by the "flicker" page animation under
// the scene's page, compared with golden pictures at two clock times.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/strings.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/shipped_story_fixture.h"
#include "support/golden_picture.h"

namespace link_test {
namespace {

using namespace tovrane::script;

class QuayLampsTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/quay.scb", "script/start.scb", "script/_global.scb", "sprite/message.spr",
               "sprite/message.png", "sprite/MsgBack.png", "bmp/visual/quay.png", "bmp/visual/quay_lamp0.png",
               "bmp/visual/quay_lamp1.png", "bmp/visual/quay_lamp2.png", "bmp/visual/quay_lamp3.png",
               "data/mainName.dat"});
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"quay", "lamps"));
  }
  void TearDown() override {
    EndStory();
    ShippedStoryTest::TearDown();
  }
  bool Logged(const std::string& text) const { return platform::Utf16ToUtf8(Log()).find(text) != std::string::npos; }
};

TEST_F(QuayLampsTest, TheLampsFlickerUnderThePage) {
  int frames = 0;
  while (!Logged("quay: lamps") && frames++ < 60) InputFrame();
  ASSERT_TRUE(Logged("quay: lamps")) << platform::Utf16ToUtf8(Log());
  const SceneObject* const bg = find_layer(u"BG");
  ASSERT_NE(bg, nullptr);
  ASSERT_NE(bg->layer->staging, nullptr);
  EXPECT_EQ(bg->layer->staging->pending_images.size(), 4u);
  EXPECT_EQ(bg->layer->timeline_name, "flicker");
  ASSERT_EQ(bg->layer->timelines["flicker"].size(), 9u) << "four pages up, a wait, three down, the restart";
  for (int frame = 0; frame < 3; ++frame) InputFrame();
  EXPECT_EQ(bg->layer->timeline_frame, 0);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "quay_lamps_page0.png", 8, 0.002));
  for (int frame = 0; frame < 15; ++frame) InputFrame();  // 0.3 s in: the third page
  EXPECT_EQ(bg->layer->timeline_frame, 2);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "quay_lamps_page2.png", 8, 0.002));
}

}  // namespace
}  // namespace link_test
