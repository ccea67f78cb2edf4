// The enter cursor with fixture sprites and a manual clock: the bobbing text without "dibo" (its
// file looked up once a run), the sprite at the window's cursor position following the typed text
// end, moved left with a face and kept at the cursor position while skipping, the switches, and
// the auto animations on the built cursor sprite.
#include "script/scene/draw/enter_cursor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/message_font.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "platform/kernel/clock.h"
#include "script/message/message_timing.h"
#include "script/message/window_fonts.h"
#include "script/message/mode_indicator.h"
#include "script/scene/frame/scene_frame.h"
#include "script/scene/shipped_story_fixture.h"
#include "script/scene/draw/story_draw.h"
#include "script/scene/text/text_target.h"
#include "script/scene/text/window_text.h"
#include "support/golden_picture.h"
#include "tlib/language/text_table.h"
#include "tlib/releaser.h"

namespace enter_cursor_test {

using namespace tovrane::script;

namespace {

class EnterCursorTest : public scene_test::ShippedStoryTest {
 protected:
  void SetUp() override {
    ShippedStoryTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice());
    test::ResetSceneFrame();
    test::ResetEnterCursor();
    indicator_state() = IndicatorState{};
    message_timing() = MessageTimingState{};
    current_message_window().point[0] = {900, 640};
  }
  void TearDown() override {
    if (kept_font_) tovrane::MessageFontRecord() = *kept_font_;
    test::ResetEnterCursor();
    test::ResetSceneFrame();
    indicator_state() = IndicatorState{};
    message_timing() = MessageTimingState{};
    Reset();
    CloseDevice();
    ShippedStoryTest::TearDown();
  }
  // The sprite "dibo" with the indicator's seven animations, two 20 ms frames each.
  void Dibo() const {
    Picture("a.png");
    Write("dibo", Animated("SPA2", {{"STANDARD", "p1-2"},
                                    {"AUTO_BEGIN", "p1-2"},
                                    {"AUTO", "p3-4"},
                                    {"AUTO_END", "p1-2"},
                                    {"SKIP_BEGIN", "p5-6"},
                                    {"SKIP", "p7-8"},
                                    {"SKIP_END", "p5-6"}}));
  }
  // The window's font with a glyph cache (DejaVu Sans, any character set): the cursor's text is
  // not in the ASCII sheet.
  void TextFont() {
    ASSERT_TRUE(begin_message_draw());
    kept_font_ = tovrane::MessageFontRecord();
    LOGFONTW& font = tovrane::MessageFontRecord().logfont;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    ASSERT_TRUE(window_font_ensure());
  }
  std::optional<FontDescription> kept_font_;
  static tovrane::ISprite* Sprite() { return wait_indicator().sprite.get(); }
  static std::pair<float, float> At() { return {Sprite()->position.x, Sprite()->position.y}; }
  // The cursor's neighbourhood of the back buffer after a draw of the story scene (no objects,
  // windows closed: the cursor alone).
  static test_support::Picture DrawnAround(const int left, const int top, const int size) {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    story_scene_draw();
    device->EndScene();
    return BackBuffer(left, top, size, size);
  }
};

TEST_F(EnterCursorTest, WithoutDiboTheCursorIsTheBobbingTextAndTheFileIsLookedUpOnce) {
  platform::test::ManualClock clock;
  TextFont();
  create_enter_cursor();
  EXPECT_EQ(Sprite(), nullptr);
  EXPECT_EQ(enter_cursor_flags(), 3u);
  Dibo();  // too late: the look-up is remembered for the run
  create_enter_cursor();
  EXPECT_EQ(Sprite(), nullptr);
  // The text end at (500, 600) on the screen: the text sits m / 2 left of it and m above,
  // m = int(25 x -1.1).
  ASSERT_TRUE(current_message_window().text_planes[2]);
  const float* const plane = current_message_window().text_planes[2]->position;
  message_timing().cursor_x = 500 - static_cast<int>(plane[0]);
  message_timing().cursor_y = 600 - static_cast<int>(plane[1]);
  const test_support::Picture still = DrawnAround(470, 560, 48);
  EXPECT_TRUE(test_support::MatchesGolden(still, "enter_cursor_text_0ms.png", 8, 0.002));
  clock.AdvanceMilliseconds(523);  // |sin| x -4 = -3.9999...: 3 pixels lower
  const test_support::Picture lower = DrawnAround(470, 560, 48);
  EXPECT_TRUE(test_support::MatchesGolden(lower, "enter_cursor_text_523ms.png", 8, 0.002));
  bool inked = false;
  for (int y = 0; y + 3 < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const std::uint32_t before = still.pixels[static_cast<std::size_t>(y * 48 + x)];
      EXPECT_EQ(lower.pixels[static_cast<std::size_t>((y + 3) * 48 + x)], before) << x << ", " << y;
      inked = inked || before != 0xFF000000u;
    }
  EXPECT_TRUE(inked);
  test::ResetEnterCursor();
  create_enter_cursor();
  EXPECT_NE(Sprite(), nullptr);
}

TEST_F(EnterCursorTest, TheSpriteSitsAtTheCursorPositionAndFollowsTheTypedTextEnd) {
  Dibo();
  create_enter_cursor();
  ASSERT_NE(Sprite(), nullptr);
  EXPECT_EQ(At(), std::make_pair(900.0f, 640.0f));
  EXPECT_EQ(Sprite()->depth, 1.0f);
  EXPECT_EQ(Sprite()->scale.x, 1.0f);
  EXPECT_EQ(Sprite()->filter, 1);
  // No text plane: the visual area's corner plus the end point, int(-27 x 0.35) = -9 up.
  message_timing().cursor_x = 300;
  message_timing().cursor_y = 620;
  draw_enter_cursor();
  EXPECT_EQ(At(), std::make_pair(300.0f, 611.0f));
  // A face moves it 3 x int(25 x 1.1) = 81 left.
  current_message_window().face_plane =
      std::shared_ptr<tovrane::D3DPlane>(new tovrane::D3DPlane(), smart_ptr::releaser_t{});
  draw_enter_cursor();
  EXPECT_EQ(At(), std::make_pair(219.0f, 611.0f));
  current_message_window().face_plane.reset();
  scene_state().flags.MsgSkipMode = 1;  // skipping: back at the cursor position
  draw_enter_cursor();
  EXPECT_EQ(At(), std::make_pair(900.0f, 640.0f));
}

TEST_F(EnterCursorTest, DisabledDropsTheSpriteInTheNextDrawAndTheTextVariantMakesNone) {
  Dibo();
  create_enter_cursor();
  show_enter_cursor(true);
  ASSERT_NE(Sprite(), nullptr);
  EXPECT_EQ(Sprite()->flags & 1u, 1u);
  set_enter_cursor(false, true, false);
  ASSERT_NE(Sprite(), nullptr);
  const test_support::Picture nothing = DrawnAround(860, 600, 48);
  EXPECT_EQ(Sprite(), nullptr);
  for (const std::uint32_t pixel : nothing.pixels) ASSERT_EQ(pixel, 0xFF000000u);
  set_enter_cursor(true, true, true);
  draw_enter_cursor();
  EXPECT_EQ(Sprite(), nullptr);
  set_enter_cursor(true, false, false);
  draw_enter_cursor();
  ASSERT_NE(Sprite(), nullptr);
  EXPECT_EQ(At(), std::make_pair(900.0f, 640.0f));
}

TEST_F(EnterCursorTest, AutoModeMakesTheBuiltCursorPlayItsBeginThenItsLoop) {
  const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  for (const char* file : {"sprite/dibo.spr", "sprite/dibo.png"}) {
    std::filesystem::create_directories((program() / file).parent_path());
    std::filesystem::copy_file(built / file, program() / file, std::filesystem::copy_options::overwrite_existing);
  }
  create_enter_cursor();
  ASSERT_NE(Sprite(), nullptr);
  EXPECT_EQ(Sprite()->animation_name, "STANDARD");
  scene_state().flags.MsgAutoMode = 1;
  indicator_sync();
  EXPECT_EQ(Sprite()->animation_name, "AUTO_BEGIN");
  for (int frame = 0; frame < 60 && Sprite()->animation_name == "AUTO_BEGIN"; ++frame) Sprite()->advance(0.016);
  EXPECT_EQ(Sprite()->animation_name, "AUTO");
}

}  // namespace

}  // namespace enter_cursor_test
