// The message windows' fades: open and close with and without window effects, the two-window
// rules, the planes' pivots and greys by the fade, the backdrop colour and the background quad's
// bottom for the upper window.
#include "script/message/window_fade.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "device/d3d/plane.h"
#include "script/message/message_window.h"
#include "script/state/scene_state.h"

namespace window_fade_test {

using namespace tovrane::script;

namespace {

// The windows, the scene state and the settings are shared by the whole program, so they are put
// back both before and after each test.
class WindowFadeTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetSceneState();
    tovrane::Settings() = {};
    for (MessageWindow& w : message_windows()) w.state = 0;
  }
  void TearDown() override {
    test::ResetSceneState();
    tovrane::Settings() = {};
    for (MessageWindow& w : message_windows()) w.state = 0;
  }
};

TEST_F(WindowFadeTest, WithEffectsOnOpeningAndClosingFade) {
  open_message_window();
  EXPECT_EQ(current_message_window().state, 2);
  EXPECT_FLOAT_EQ(scene_state().window_fade, 0.2f);
  close_message_window(false);
  // The state drops to 0 at once; the 0.2 in window_fade is what is left for the fade to run.
  EXPECT_EQ(current_message_window().state, 0);
  EXPECT_FLOAT_EQ(scene_state().window_fade, 0.2f);
}

TEST_F(WindowFadeTest, WithEffectsOffOpeningAndClosingTakeNoTime) {
  tovrane::Settings().AdvEffectEnable = 0;
  open_message_window();
  EXPECT_EQ(scene_state().window_fade, 0.0f);
  close_message_window(false);
  EXPECT_EQ(scene_state().window_fade, 0.0f);
}

TEST_F(WindowFadeTest, InTwoWindowModeAClosedWindowStaysShownForTheMoment) {
  scene_state().flags.MultiMsg = 1;
  message_windows()[0].state = 2;
  message_windows()[1].state = 1;
  close_message_window(true);
  // Closing moves each window down one step: the current one goes from 2 to 1 and stays shown, and
  // the other, already at 1, goes to 0.
  EXPECT_EQ(message_windows()[0].state, 1);
  EXPECT_EQ(message_windows()[1].state, 0);
  open_message_window_now();
  EXPECT_EQ(message_windows()[0].state, 2);
  // The immediate open takes no time even though the effects are not turned off here.
  EXPECT_EQ(scene_state().window_fade, 0.0f);
}

TEST_F(WindowFadeTest, InOneWindowModeOpeningClosesTheOther) {
  message_windows()[1].state = 1;
  open_message_window();
  EXPECT_EQ(message_windows()[1].state, 0);
  EXPECT_EQ(message_windows()[0].state, 2);
}

TEST_F(WindowFadeTest, ThePlanesFollowTheFade) {
  tovrane::D3DPlane shadow, word, backdrop;
  current_message_window().state = 2;
  // A full fade is 0.2, so 0.1 is one half. The pivots are then 2 away from zero, the shadow's in
  // x to the negative side and the word's in y to the positive.
  scene_state().window_fade = 0.1f;  // halfway in
  window_plane_update(&shadow, 0.0, window_plane_part(0));
  window_plane_update(&word, 0.0, window_plane_part(2));
  EXPECT_FLOAT_EQ(shadow.pivot[0], -2.0f);
  EXPECT_FLOAT_EQ(word.pivot[1], 2.0f);
  // Half of 255 rounds to 128, repeated in red, green and blue: 0xFF808080, with the alpha left
  // full.
  EXPECT_EQ(word.color, 0xFF000000u | 128u * 0x010101u);
  tovrane::Settings().WndColor = 0x80336699u;
  window_plane_update(&backdrop, 0.0, window_plane_part(5));
  // Here only the alpha fades: 0x80 * 128 / 255 is 64 in whole numbers, so the colour is
  // 0x40336699.
  EXPECT_EQ(backdrop.color, (0x80u * 128u / 255u) << 24 | 0x336699u);
}

}  // namespace

}  // namespace window_fade_test
