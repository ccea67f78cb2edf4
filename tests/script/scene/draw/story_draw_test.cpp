// The story scene's draw of the message windows: the explicit name plate's corner, the backdrop
// made, removed by "*" and made again, and a window whose text has faded out still counting as
// drawn without two-window mode.
#include "script/scene/draw/story_draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/scene_device_fixture.h"
#include "script/scene/frame/scene_frame.h"
#include "script/state/scene_state.h"
#include "script/scene/text/text_target.h"

namespace story_draw_test {

using namespace tovrane::script;

namespace {

TEST(StoryDrawGeometryTest, AnExplicitPlateSits13LeftAnd24Up) {
  const PlatePoint at = explicit_plate_point(100, 200, 24, 1.0, 0, 0);
  EXPECT_EQ(at.x, 87);
  EXPECT_EQ(at.y, 176);
  const PlatePoint scaled = explicit_plate_point(100, 200, 24, 1.5, 10, 20);
  EXPECT_EQ(scaled.x, 150 + 10 - 13);
  EXPECT_EQ(scaled.y, 300 + 20 - 24);
}

// Positions and sizes at the ends of their ranges (the "no position" mark among them) give a
// point held within 32 bits, never an overflow.
TEST(StoryDrawGeometryTest, AnExplicitPlateAtTheEndsOfTheRangesIsHeldWithin32Bits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const PlatePoint far = explicit_plate_point(INT_MAX, INT_MIN, 24, 1.0, 0, 0);
  EXPECT_EQ(far.x, INT_MAX - 13);
  EXPECT_EQ(far.y, INT_MIN);  // 24 up from the lowest point
  const PlatePoint huge = explicit_plate_point(100, 100, 24, 1e300, INT_MAX, INT_MIN);
  EXPECT_EQ(huge.x, INT_MAX - 13);
  EXPECT_EQ(huge.y, INT_MAX - 24);
  // A NaN scale puts the point at the visual corner; the power of a negative size (NaN) gives P = 0.
  const PlatePoint unscaled = explicit_plate_point(100, 200, INT_MIN, nan, 0, 0);
  EXPECT_EQ(unscaled.x, 12500 - 4 * std::int64_t{INT_MAX} / 9);
  EXPECT_EQ(unscaled.y, 12500);
}

class StoryDrawTest : public scene_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(false));
    test::ResetSceneObjects();
    Picture("MsgBack.png", 16, 8);
    ASSERT_TRUE(begin_message_draw());
    current_message_window().page_counter = 1;
    current_message_window().state = 2;
  }
  void TearDown() override {
    test::ResetSceneObjects();
    CloseDevice();
    SceneDeviceTest::TearDown();
  }
  static void Draw() {
    tovrane::GetD3DDevice()->BeginScene();
    story_scene_draw();
    tovrane::GetD3DDevice()->EndScene();
  }
};

TEST_F(StoryDrawTest, TheBackdropSitsOnTheBottomAndStarRemovesIt) {
  Draw();
  MessageWindow& w = current_message_window();
  ASSERT_TRUE(w.background_plane);
  ASSERT_NE(w.background_plane->texture, nullptr);
  EXPECT_EQ(w.background_plane->position[1], 720.0f - 8.0f);
  EXPECT_EQ(w.background_plane->color >> 24, tovrane::Settings().WndColor >> 24);
  w.background_name = u"*";
  Draw();
  EXPECT_FALSE(w.background_plane);
  Draw();
  EXPECT_FALSE(w.background_plane);
  w.background_name = u"MsgBack.png";
  Draw();
  EXPECT_TRUE(w.background_plane);
}

TEST_F(StoryDrawTest, WithOneWindowAFadedOutTextStillCountsAsDrawn) {
  Frame();
  test::ResetMessageWindows();  // "message" is looked up again
  ASSERT_TRUE(begin_message_draw());
  ASSERT_TRUE(message_window_create_frame());
  MessageWindow& w = current_message_window();
  w.page_counter = 1;
  ASSERT_TRUE(w.frame_sprite);
  w.state = 0;  // closed: the fade value is 1, the text's alpha 0
  Draw();
  EXPECT_EQ(w.frame_sprite->colour >> 24, 0u);
  EXPECT_NE(w.frame_sprite->drawn, 0);
  // The buttons are drawn after a drawn window, at the same alpha.
  ASSERT_TRUE(button_bar().buttons[0].sprite);
  EXPECT_NE(button_bar().buttons[0].sprite->drawn, 0);
}

}  // namespace

namespace {
TEST_F(StoryDrawTest, PlatesAreFilteredLinearlyOnlyWhileTheWindowsFade) {
  DWORD filter = 0;
  scene_state().window_fade = 0.1f;
  Draw();
  tovrane::GetD3DDevice()->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_LINEAR));
  scene_state().window_fade = 0.0f;
  Draw();
  tovrane::GetD3DDevice()->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
}
}  // namespace

}  // namespace story_draw_test
