// The shipped start script's pages and choice: Return on the typed first page moves to page 2;
// after the second page the choice menu shows above the open window (compared with its golden
// picture), and keypad 1 decides its first item, which the script reports. Frames are stepped by hand at 1/60 s on the software device, with the keys
// set in the input layer and in the key state the shortcuts read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/process/process.h"
#include "core/sprite/sprite.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "platform/kernel/strings.h"
#include "platform/windows/window_internal.h"
#include "script/message/message_fixture.h"
#include "script/message/message_log.h"
#include "script/message/window_fonts.h"
#include "script/protocol/script_process.h"
#include "script/scene/choice_menu.h"
#include "script/scene/object_list.h"
#include "script/scene/scene_frame.h"
#include "script/scene/scene_state.h"
#include "script/story_start.h"
#include "support/golden_picture.h"

namespace {

using namespace tovrane::script;
constexpr double kStep = 1.0 / 60.0;

class ChoiceStoryTest : public message_test::MessageTest {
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
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
    tovrane::GetD3DApplication()->view_rect = {0, 0, 1280, 720};
    tovrane::SetClientSize(1280, 720);
    test::ResetSceneFrame();
    test::ResetSceneObjects();
    test::ResetMessageSystem();
    test::ResetChoiceMenu();
    StartStoryEngine();
    ASSERT_TRUE(RunStartScript());
  }
  void TearDown() override {
    ShutdownStoryEngine();
    test::ResetChoiceMenu();
    test::ResetSceneObjects();
    test::ResetSceneFrame();
    test::ResetMessageSystem();
    platform::test::ResetKeyboardState();
    message_windows()[0].font.reset();
    message_windows()[1].font.reset();
    font_cache_clear();
    D3DFont::ReleaseAll();
    GdiplusShutdownShared();
    MessageTest::TearDown();
  }

  // One frame in the frame loop's order: input, sprites, planes and framed menus, then the script
  // process's step and draw and the framed menus over it.
  static void Frame() {
    auto* const script = static_cast<CScriptProcess*>(tovrane::FindProcess(CScriptProcess::kName));
    ASSERT_NE(script, nullptr);
    tovrane::UpdateAllSprites(kStep);
    tovrane::AdvancePlanes(kStep);
    CMenu::AdvanceCurrent(kStep);
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    script->advance(kStep);
    script->draw();
    tovrane::DrawUndrawnSprites();
    CMenu::DrawAll();
    device->EndScene();
    tovrane::DIApplication& in = *tovrane::DIApplication::Instance();
    std::memcpy(in.previous_keys, in.keys, sizeof in.keys);
  }
  static void Key(const UINT vk, const bool down) {
    tovrane::DIApplication::Instance()->keys[vk] = down ? 0x80 : 0;
    platform::win::apply_key_change(platform::win::key_change(vk, down));
  }
  // Frames until `done` or the limit; whether it came.
  template <typename Done>
  static bool FramesUntil(Done done, int limit = 900) {
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The page typed and waiting; then Enter for a frame.
  static bool NextPage() {
    if (!FramesUntil([] { return scene_state().page_wait == 1 && !message_typing(); })) return false;
    Key(VK_RETURN, true);
    Frame();
    Key(VK_RETURN, false);
    Frame();
    return true;
  }
  bool Logged(const std::string& text) const { return platform::Utf16ToUtf8(Log()).find(text) != std::string::npos; }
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

TEST_F(ChoiceStoryTest, ReturnOnTheFirstPageMovesToPageTwo) {
  ASSERT_TRUE(FramesUntil([] { return scene_state().page_wait == 1 && !message_typing(); }));
  EXPECT_TRUE(Logged("start: page 1"));
  for (int frame = 0; frame < 30; ++frame) Frame();  // the page waits for the reader
  EXPECT_FALSE(Logged("start: page 2")) << platform::Utf16ToUtf8(Log());
  ASSERT_TRUE(NextPage());
  EXPECT_TRUE(FramesUntil([this] { return Logged("start: page 2"); }, 10)) << platform::Utf16ToUtf8(Log());
  EXPECT_FALSE(Logged("start: choice"));
}

TEST_F(ChoiceStoryTest, AfterTheSecondPageTheChoiceShowsAndKeypadOneDecidesIt) {
  ASSERT_TRUE(NextPage());
  ASSERT_TRUE(NextPage());
  ASSERT_TRUE(FramesUntil([] { return !CMenu::OpenMenus().empty(); })) << platform::Utf16ToUtf8(Log());
  EXPECT_TRUE(Logged("start: choice"));
  const CMenu& menu = *CMenu::OpenMenus().back();
  ASSERT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[1]->word, kChoiceMarkColour);
  EXPECT_EQ(menu.items[0]->text, u" Walk along the quay(1) ");
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_TRUE(test_support::MatchesGolden(Screen(), "choice_menu_over_window.png", 8, 0.002));
  Key(VK_NUMPAD1, true);
  ASSERT_TRUE(FramesUntil([] { return CMenu::OpenMenus().empty(); }, 10));
  Key(VK_NUMPAD1, false);
  EXPECT_TRUE(FramesUntil([this] { return Logged("start: chose 0"); }, 60)) << platform::Utf16ToUtf8(Log());
  EXPECT_EQ(scene_state().link_choices.size(), 1u);
}

}  // namespace
