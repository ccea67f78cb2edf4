// The shipped start script's first page with the built page-wait marker "dibo": once the page is
// typed the marker shows just after its last word, and the frame there matches its picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/process/process.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "script/message/message_fixture.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/message/mode_indicator.h"
#include "script/message/window_fonts.h"
#include "script/protocol/script_process.h"
#include "script/scene/enter_cursor.h"
#include "script/scene/object_list.h"
#include "script/scene/scene_frame.h"
#include "script/scene/scene_state.h"
#include "script/story_start.h"
#include "support/golden_picture.h"

namespace {

using namespace tovrane::script;
using message_test::MessageTest;

// Plays the start script in fixed steps until its first page waits for the reader, then checks the
// wait marker's state, its place and the pixels around it. SetUp builds everything the script
// needs, down to entering it, so a test only has to call Frame. Frame moves the sprites, planes
// and script on by one step and draws them, and Screen copies the result out of the back buffer.
// Time comes from kStep and not from a clock, so the same frame count gives the same typing
// progress.
constexpr double kStep = 1.0 / 60.0;

class StoryCursorTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    for (const char* file : {"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
                             "sprite/MsgBack.png", "sprite/dibo.spr", "sprite/dibo.png",
                             "bmp/visual/harbour.png", "data/mainName.dat"}) {
      // copy_file does not create missing folders, so the target's folder is made first.
      std::filesystem::create_directories((program() / file).parent_path());
      std::filesystem::copy_file(built / file, program() / file, std::filesystem::copy_options::overwrite_existing);
    }
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 1280;
    p.BackBufferHeight = 720;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    // GDI+ must be running before the first font is made, and the engine started below may make
    // one.
    ASSERT_TRUE(GdiplusStartupShared());
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
    tovrane::GetD3DApplication()->view_rect = {0, 0, 1280, 720};
    tovrane::SetClientSize(1280, 720);
    // These globals outlive a test, so they are cleared before the engine starts; a reset after
    // RunStartScript would throw away what the script had set up.
    test::ResetSceneFrame();
    test::ResetSceneObjects();
    test::ResetMessageSystem();
    test::ResetEnterCursor();
    StartStoryEngine();
    ASSERT_TRUE(RunStartScript());
  }
  void TearDown() override {
    // The engine goes first, while the fonts and the device still exist. The windows' fonts and
    // the cache follow, and GDI+ is shut down once the fonts are released.
    ShutdownStoryEngine();
    test::ResetSceneObjects();
    test::ResetSceneFrame();
    test::ResetMessageSystem();
    message_windows()[0].font.reset();
    message_windows()[1].font.reset();
    font_cache_clear();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    MessageTest::TearDown();
  }

  // One frame in the frame loop's order: sprites and planes, then in the scene the script process's
// step and its draw.
  static void Frame() {
    auto* const script = static_cast<CScriptProcess*>(tovrane::FindProcess(CScriptProcess::kName));
    // A failed ASSERT only leaves Frame, not the test that called it, so loops around Frame need
    // their own limit.
    ASSERT_NE(script, nullptr);
    tovrane::UpdateAllSprites(kStep);
    tovrane::AdvancePlanes(kStep);
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    // The script steps before it draws, so the picture shows the state of this step and not of the
    // one before.
    script->advance(kStep);
    script->draw();
    tovrane::DrawUndrawnSprites();
    device->EndScene();
  }

  static test_support::Picture Screen() {
    IDirect3DSurface9* target = nullptr;
    tovrane::GetD3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &target);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The pixels start at zero, so a failed lock returns an empty picture instead of reading
    // through a null pointer.
    test_support::Picture picture{1280, 720, std::vector<std::uint32_t>(1280 * 720)};
    for (int y = 0; y < 720 && locked.pBits; ++y)
      for (int x = 0; x < 1280; ++x)
        picture.pixels[static_cast<std::size_t>(y * 1280 + x)] =
            static_cast<const std::uint32_t*>(
                static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch))[x] |
            0xFF000000u;
    target->UnlockRect();
    target->Release();
    return picture;
  }
};

TEST_F(StoryCursorTest, TheBuiltMarkerWaitsAfterTheFirstPage) {
  test::ResetEnterCursor();
  int frames = 0;
  // At least one frame must run, because before the script's first step nothing is being typed
  // yet. The loop then waits for both the end of typing and the page wait, for at most 900 frames,
  // which is 15 seconds of story time.
  do {
    Frame();
    ++frames;
  } while ((message_typing() || scene_state().page_wait == 0) && frames < 900);
  // Sprites are updated before the script in a frame, so a marker set up by the script's last step
  // gets its first update only in this one.
  Frame();
  ASSERT_EQ(scene_state().page_wait, 1);
  tovrane::ISprite* const cursor = wait_indicator().sprite.get();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->flags & 1u, 1u);
  EXPECT_EQ(cursor->animation_name, "STANDARD");
  // After the last line's end, 9 pixels up (int(int(25 x -1.1) x 0.35)).
  const MessageWindow& w = current_message_window();
  ASSERT_TRUE(w.text_planes[2]);
  EXPECT_EQ(cursor->position.x, w.text_planes[2]->position[0] + static_cast<float>(message_timing().cursor_x));
  // 25 x -1.1 is -27.5, cut to -27; -27 x 0.35 is -9.45, cut to -9. Both cuts go toward zero, and
  // rounding down instead would give -10.
  EXPECT_EQ(cursor->position.y, w.text_planes[2]->position[1] + static_cast<float>(message_timing().cursor_y - 9));
  const test_support::Picture screen = Screen();
  test_support::Picture around{96, 64, std::vector<std::uint32_t>(96 * 64)};
  // The 96 x 64 cut-out is centred on the marker's position, hence half of each size is taken off.
  // Comparing only this part keeps the rest of the screen out of the golden picture.
  const int left = static_cast<int>(cursor->position.x) - 48, top = static_cast<int>(cursor->position.y) - 32;
  // A negative corner would turn into a huge index in the cast to size_t, so both are checked
  // before the copy.
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x)
      around.pixels[static_cast<std::size_t>(y * 96 + x)] = screen.pixels[static_cast<std::size_t>((top + y) * 1280 + left + x)];
  EXPECT_TRUE(test_support::MatchesGolden(around, "story_first_page_cursor.png", 8, 0.002));
  // TearDown does not reset the cursor, so the test does it while the engine is still up. If an
  // ASSERT ends the test earlier, the reset in SetUp covers the next one.
  test::ResetEnterCursor();
}

}  // namespace
