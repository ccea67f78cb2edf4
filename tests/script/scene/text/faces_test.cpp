// The face picture of the current message window: anchored at the window's left or (mirrored) right
// edge on its base line, sliding out and fading with the window's fade, and removed by "*", no
// name, a missing picture and `_name`.
#include "script/scene/text/faces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/message/message_metrics.h"
#include "script/message/message_window.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "support/app_device.h"
#include "support/picture_files.h"

namespace faces_test {

using namespace tovrane::script;

namespace {

// Checks the face picture by reading numbers off its plane; nothing is drawn. A test sets window
// and scene state, calls set_face, and then calls Advance(0.0), which works out position and
// colour without letting time pass. SetUp supplies a 10 x 20 picture and a screen rectangle that
// starts at x = 10, so each expected value can be worked out by hand. The shell values it changes
// are global, so they are kept and put back in TearDown.
class FacesTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageWindows();
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    tovrane::ShellGlobals().EnableImageCache = 0;
    ASSERT_NE(test_support::OpenAppDevice({.width = 200, .height = 100, .depth = D3DFMT_UNKNOWN, .lockable = true}),
              nullptr);
    kept_rect_ = tovrane::ShellGlobals().ScreenRect;
    kept_height_ = tovrane::ShellGlobals().StandardTextHeight;
    kept_scale_ = tovrane::ShellState().screen_scale;
    // The left edge is 10 and not 0, so a face placed from zero instead of from the screen
    // rectangle would be noticed.
    tovrane::ShellGlobals().ScreenRect = {10, 0, 210, 100};
    tovrane::ShellGlobals().StandardTextHeight = 20;
    tovrane::ShellState().screen_scale = 1.0;
    test_support::PngLayout layout;
    layout.width = 10;
    layout.height = 20;
    layout.color_type = 2;
    // PNG colour type 2 has three samples per pixel and no alpha, so this is a plain grey picture
    // and any fading seen later comes from the plane's colour.
    const std::vector<std::uint16_t> samples(10 * 20 * 3, 128);
    const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
    WriteLoose("bmp/face/mirelle.png", std::string(png.begin(), png.end()));
  }

  void TearDown() override {
    // The windows hold the face planes, so they are reset first; otherwise their textures would
    // still be counted below and would outlive the device.
    tovrane::script::test::ResetMessageWindows();
    tovrane::script::test::ResetSceneState();
    tovrane::ShellGlobals().ScreenRect = kept_rect_;
    tovrane::ShellGlobals().StandardTextHeight = kept_height_;
    tovrane::ShellState().screen_scale = kept_scale_;
    EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "a test left a texture referenced";
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    ScriptTest::TearDown();
  }

  static tovrane::D3DPlane* Face() { return current_message_window().face_plane.get(); }

 private:
  RECT kept_rect_{};
  std::int32_t kept_height_ = 0;
  double kept_scale_ = 1.0;
};

TEST_F(FacesTest, StandsAtTheLowerWindowsLeftOnTheVisualBottom) {
  set_face(u"mirelle");
  tovrane::D3DPlane* const face = Face();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(current_message_window().face_side, 0);
  EXPECT_FLOAT_EQ(face->pivot[0], 0.0f);
  // The pivot is the picture's full height down, at its lower left corner, so the plane's position
  // says where that corner stands.
  EXPECT_FLOAT_EQ(face->pivot[1], 20.0f);
  EXPECT_EQ(face->texture_filter, D3DTEXF_POINT);
  EXPECT_EQ(current_message_window().face_base_line, 100);
  face->Advance(0.0);
  // The closed window shifts the face left by its whole width of 10, from the edge at 10 to 0.
  EXPECT_FLOAT_EQ(face->position[0], 10.0f - 10.0f) << "a closed window keeps its face out past the edge";
  // State 2 takes the shift away: the next Advance puts the face at the edge with full alpha.
  message_windows()[0].state = 2;
  face->Advance(0.0);
  EXPECT_FLOAT_EQ(face->position[0], 10.0f);
  EXPECT_FLOAT_EQ(face->position[1], 100.0f);
  EXPECT_EQ(face->color >> 24, 255u);
}

TEST_F(FacesTest, HalfwayThroughTheOpeningFadeItSitsHalfOutAtHalfAlpha) {
  message_windows()[0].state = 2;
  set_face(u"mirelle");
  ASSERT_NE(Face(), nullptr);
  // 0.1 is the middle of the fade, so half the picture's width is still outside, 10 - 5 = 5, and
  // the alpha is half of 255, rounded to 128.
  scene_state().window_fade = 0.1f;
  Face()->Advance(0.0);
  EXPECT_NEAR(Face()->position[0], 10.0f - 5.0f, 1e-4);
  EXPECT_EQ(Face()->color >> 24, 128u);
}

TEST_F(FacesTest, FaceRightMirrorsAndAnchorsTheBottomRightCorner) {
  // The flag has to be set before set_face, which fixes the side: face_side, the mirroring and the
  // pivot are all checked before any Advance.
  scene_state().flags.FaceRight = 1;
  message_windows()[0].state = 2;
  set_face(u"mirelle");
  tovrane::D3DPlane* const face = Face();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(current_message_window().face_side, 1);
  EXPECT_NE(face->flags & tovrane::PlaneMirroredU, 0u);
  // The pivot moves to the picture's right edge at 10, so the position checked below is the
  // screen's right edge, 210.
  EXPECT_FLOAT_EQ(face->pivot[0], 10.0f);
  face->Advance(0.0);
  EXPECT_FLOAT_EQ(face->position[0], 210.0f);
}

TEST_F(FacesTest, TheUpperWindowsFaceStandsOnItsBaseLine) {
  // This makes window 1 the current one, so set_face must leave window 0 without a plane.
  scene_state().flags.MsgUpper = 1;
  set_face(u"mirelle");
  ASSERT_NE(message_windows()[1].face_plane, nullptr);
  EXPECT_EQ(message_windows()[0].face_plane, nullptr);
  // 20 is the StandardTextHeight set in SetUp, so the expected base line uses the same text size
  // as the face.
  const MessageGeometry g = message_geometry(20);
  EXPECT_EQ(message_windows()[1].face_base_line, 4 * g.pitch + g.pitch / 2 + 3 * g.line - g.line / 2);
}

TEST_F(FacesTest, StarNoNameMissingPictureAndNameRemoveTheFace) {
  // Only this test goes through script calls, so only it needs the engine.
  StartEngine();
  // The face is set again before each call, so each one has to remove it by itself. '*mirelle'
  // names a picture that exists, so it is the star that removes it, while 'nobody' has no file.
  for (const char* removal : {"_face('*mirelle')", "_face(nil)", "_face('nobody')", "_name('Mirelle')"}) {
    ASSERT_TRUE(Run("_face('mirelle')"));
    ASSERT_NE(Face(), nullptr) << removal;
    ASSERT_TRUE(Run(removal)) << removal;
    EXPECT_EQ(Face(), nullptr) << removal;
  }
}

}  // namespace

}  // namespace faces_test
