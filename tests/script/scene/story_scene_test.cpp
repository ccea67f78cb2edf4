// The first story scene on the shipped data: the start script entered at "top", the frame loop's
// order stepped by hand at 1/60 s on the software device at 1280 x 720, and the frames compared
// with their golden pictures once the first page is typed and halfway through it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/process/process.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "script/message/window_fonts.h"
#include "script/message/message_fixture.h"
#include "script/message/message_log.h"
#include "script/protocol/script_process.h"
#include "script/scene/object_list.h"
#include "script/scene/scene_frame.h"
#include "script/scene/scene_state.h"
#include "script/story_start.h"
#include "support/golden_picture.h"

namespace {

using namespace tovrane::script;
using message_test::MessageTest;

constexpr double kStep = 1.0 / 60.0;

class StorySceneTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    const std::filesystem::path built = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    for (const char* file : {"script/start.scb", "script/_global.scb", "sprite/message.spr", "sprite/message.png",
                             "sprite/MsgBack.png", "bmp/visual/harbour.png", "data/mainName.dat"}) {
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
    ASSERT_TRUE(GdiplusStartupShared());
    D3DFont::ReleaseAll();
    D3DFont::SetDevice(nullptr);  // the fonts draw on this test's device
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
    tovrane::GetD3DApplication()->view_rect = {0, 0, 1280, 720};
    tovrane::SetClientSize(1280, 720);
    test::ResetSceneFrame();
    test::ResetSceneObjects();
    test::ResetMessageSystem();
    StartStoryEngine();
    ASSERT_TRUE(RunStartScript());
  }
  void TearDown() override {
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
    ASSERT_NE(script, nullptr);
    tovrane::UpdateAllSprites(kStep);
    tovrane::AdvancePlanes(kStep);
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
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

TEST_F(StorySceneTest, TheFirstPageIsTypedOverTheHarbour) {
  Frame();
  ASSERT_NE(find_layer(u"BG"), nullptr);
  ASSERT_EQ(scene_state().page_count, 1);
  const double typing = scene_state().page_typing_time;
  ASSERT_GT(typing, 0.5);
  int frames = 1;
  while (scene_state().timed_clock < typing / 2 && frames < 600) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(message_typing());
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "story_first_page_half.png", 8, 0.002));
  while (message_typing() && frames < 600) {
    Frame();
    ++frames;
  }
  Frame();
  EXPECT_FALSE(message_typing());
  EXPECT_EQ(scene_state().page_wait, 1);
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "story_first_page.png", 8, 0.002));
}

// The layers the script made hold planes of the device layer: the shutdown takes them out of the
// object list, so a story started again on a new device never steps them.
TEST_F(StorySceneTest, ShutdownLeavesNoObjectsBehind) {
  Frame();
  ASSERT_NE(find_layer(u"BG"), nullptr);
  ShutdownStoryEngine();
  EXPECT_EQ(find_layer(u"BG"), nullptr);
  EXPECT_TRUE(scene_object_list().empty());
  StartStoryEngine();  // as the tear-down expects
}

}  // namespace
