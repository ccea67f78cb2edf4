// The shipped quay scene entered at "mirelle", stepped at 1/60 s on the software device: Mirelle
// stands at stand index 3 with her face at the window's left beside her typed page (its golden
// picture); hidden and shown again, the window and her face fade back in (its golden picture
// halfway through); once the page is read she fades out with the screen and the lamps follow.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "script/message/message_window.h"
#include "script/message/window_fade.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/state/message_typing.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "support/golden_picture.h"

namespace draw_test {
namespace {

using namespace tovrane::script;

class QuayMirelleTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/quay.scb", "script/start.scb", "script/_global.scb", "sprite/message.spr",
               "sprite/message.png", "sprite/MsgBack.png", "bmp/visual/quay.png", "bmp/stand/s_mirelle.png",
               "bmp/face/mirelle.png", "bmp/visual/quay_lamp0.png", "bmp/visual/quay_lamp1.png",
               "bmp/visual/quay_lamp2.png", "bmp/visual/quay_lamp3.png", "data/mainName.dat"});
    SetActiveWindow(window_);
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"quay", "mirelle"));
  }
  void TearDown() override {
    EndStory();
    platform::test::ResetKeyboardState();
    ShippedStoryTest::TearDown();
  }

  template <typename Done>
  static bool FramesUntil(Done done, const int limit = 600) {
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return true;
      InputFrame();
    }
    return done();
  }
  bool Logged(const std::string& text) const { return platform::Utf16ToUtf8(Log()).find(text) != std::string::npos; }
  static bool PageReady() { return scene_waits().page_wait == 1 && !message_typing(); }
  // A key pressed for one frame, then let go for one.
  static void Press(const UINT vk) {
    SetKey(vk, true);
    InputFrame();
    SetKey(vk, false);
    InputFrame();
  }
};

TEST_F(QuayMirelleTest, MirelleStandsOnTheQuayWithHerFaceBesideHerPage) {
  ASSERT_TRUE(FramesUntil([this] { return Logged("quay: mirelle"); })) << platform::Utf16ToUtf8(Log());
  const SceneObject* const stand = find_layer(u"s_mirelle");
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(stand->layer->stage, 3);
  ASSERT_NE(current_message_window().face_plane, nullptr) << "her face";
  ASSERT_TRUE(FramesUntil(PageReady));
  for (int frame = 0; frame < 30; ++frame) InputFrame();  // her fade-in is over
  EXPECT_NE(scene_state().page_text.find(u"Here is the quay."), std::u16string::npos);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "quay_mirelle.png", 8, 0.002));

  // Space hides the window (her face slides out with it) and shows it again: halfway through
  // the window's 0.2 s opening fade the face is half slid in and half faded.
  Press(VK_SPACE);
  ASSERT_TRUE(FramesUntil([] { return scene_state().window_fade == 0.0f; }, 30));
  EXPECT_NE(current_message_window().state, 2) << "hidden";
  Press(VK_SPACE);
  EXPECT_EQ(current_message_window().state, 2) << "opening";
  while (scene_state().window_fade > kWindowFadeSeconds / 2.0f + 0.001f) InputFrame();
  EXPECT_NEAR(window_fade_value(), 0.5, 0.05);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "quay_mirelle_opening.png", 8, 0.002));

  // Read: she leaves the quay with the screen's cross-fade and the lamps' page follows, without
  // her face.
  ASSERT_TRUE(FramesUntil([] { return scene_state().window_fade == 0.0f; }, 30));
  Press(VK_RETURN);
  ASSERT_TRUE(FramesUntil([this] { return Logged("quay: lamps") && PageReady(); })) << platform::Utf16ToUtf8(Log());
  EXPECT_EQ(find_layer(u"s_mirelle"), nullptr);
  EXPECT_EQ(current_message_window().face_plane, nullptr);
  EXPECT_EQ(scene_state().page_count, 2);
}

}  // namespace
}  // namespace draw_test
