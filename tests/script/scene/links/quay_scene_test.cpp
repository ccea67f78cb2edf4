// The shipped quay scene entered at "lanterns", stepped by hand at 1/60 s on the software device:
// two lanterns in link mode (compared with their golden picture), the left one glowing under the
// pointer (its golden picture), and Return choosing it: the decide animation plays, the script
// reads "Code" and the answer page follows.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "script/protocol/script_process.h"
#include "script/scene/entry/entry_points.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/state/message_typing.h"
#include "script/state/scene_state.h"
#include "script/state/scene_waits.h"
#include "support/golden_picture.h"

namespace link_test {
namespace {

using namespace tovrane::script;

// The fixture runs the real story in the real window, so its helpers work only between StartStory
// and EndStory. Nothing advances by itself: the script, the animations and the typing move only
// when a test steps frames.
class QuaySceneTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    CopyBuilt({"script/quay.scb", "script/start.scb", "script/_global.scb", "sprite/message.spr",
               "sprite/message.png", "sprite/MsgBack.png", "sprite/lantern.spr", "sprite/lantern.png",
               "bmp/visual/quay.png", "data/mainName.dat"});
    SetActiveWindow(window_);
    // A fatal assertion inside StartStory returns from that function alone. The macro makes SetUp
    // return too, so no label is entered in a story that did not start.
    ASSERT_NO_FATAL_FAILURE(StartStory());
    ASSERT_TRUE(exec_script_label(u"quay", "lanterns"));
  }
  void TearDown() override {
    EndStory();
    ShippedStoryTest::TearDown();
  }

  // Checks the condition before each frame, so one that already holds costs no frame. The default
  // limit of 600 frames is 10 s of story time.
  template <typename Done>
  static bool FramesUntil(Done done, const int limit = 600) {
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return true;
      InputFrame();
    }
    // Looks once more after the last frame, whose result the loop has not yet seen.
    return done();
  }
  bool Logged(const std::string& text) const { return platform::Utf16ToUtf8(Log()).find(text) != std::string::npos; }
  // A window message as the main window procedure hands it to the top process.
  int Send(const UINT message, const WPARAM wparam = 0, const LPARAM lparam = 0) const {
    return tovrane::FindProcess(CScriptProcess::kName)->message(window_, message, wparam, lparam);
  }
  // Takes the sprite's position as client coordinates and converts it, because SetCursorPos wants
  // screen coordinates. The move message carries zero parameters, so the position has to come from
  // the cursor itself, which must therefore be placed first.
  void PointerOn(const char16_t* name) const {
    const SceneObject* lantern = find_sprite(name);
    ASSERT_NE(lantern, nullptr);
    POINT p{static_cast<LONG>(lantern->sprite->position.x), static_cast<LONG>(lantern->sprite->position.y)};
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
    Send(WM_MOUSEMOVE);
  }
};

TEST_F(QuaySceneTest, TheLanternsGlowUnderThePointerAndReturnChoosesOne) {
  // Parked near the corner before the links appear, so that neither lantern is selected when the
  // first picture is taken.
  SetCursorPos(20, 20);
  ASSERT_TRUE(FramesUntil([] { return scene_state().link_mode == 1; })) << platform::Utf16ToUtf8(Log());
  EXPECT_TRUE(Logged("quay: links"));
  EXPECT_EQ(scene_state().link_list.size(), 2u);
  for (int frame = 0; frame < 20; ++frame) InputFrame();
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "quay_lanterns.png", 8, 0.002));

  PointerOn(u"lanternL");
  // Checked with no frame in between: the move message itself makes the selection. Index 0 is the
  // left lantern.
  EXPECT_EQ(scene_state().link_selected, 0);
  for (int frame = 0; frame < 30; ++frame) InputFrame();
  EXPECT_EQ(find_sprite(u"lanternL")->sprite->animation_name, "HOVER");
  EXPECT_EQ(find_sprite(u"lanternR")->sprite->animation_name, "NORMAL");
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "quay_lantern_hover.png", 8, 0.002));

  // The key message alone starts the decide animation and sets the hold, as both are checked
  // before another frame runs.
  EXPECT_EQ(Send(WM_KEYDOWN, VK_RETURN, 1), 0);
  EXPECT_EQ(find_sprite(u"lanternL")->sprite->animation_name, "DECIDE");
  EXPECT_EQ(scene_waits().link_hold, 1) << "the decide animation holds the script";
  InputFrame();
  EXPECT_FALSE(Logged("quay: code")) << "not before the animation ended";
  // Two seconds at most, 120 frames, for the animation to end and the script to go on.
  ASSERT_TRUE(FramesUntil([this] { return Logged("quay: code 1"); }, 120)) << platform::Utf16ToUtf8(Log());
  // Waiting for the typing to end as well makes sure the whole answer is on the page before its
  // text is searched.
  ASSERT_TRUE(FramesUntil([] { return scene_waits().page_wait == 1 && !message_typing(); }));
  EXPECT_NE(scene_state().page_text.find(u"The left lantern flares"), std::u16string::npos);
  // The pair holds 0, the index selected above, and 1, the code the script logged.
  EXPECT_EQ(scene_state().link_choices.back(), std::make_pair(0, 1));
}

}  // namespace
}  // namespace link_test
