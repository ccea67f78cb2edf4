// Drawing the backlog on the software device at 320 x 180: the dimmed copy of the scene in the
// page, the black page when the scene cannot be copied, the rows drawn directly when the page
// cannot be the target, the selection, and the window going when it has faded out.
#include "script/message/backlog.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "core/sprite/sprite.h"
#include "message_fixture.h"
#include "platform/d3d9/forced_failures.h"
#include "script/message/message_log.h"

namespace {

using namespace tovrane::script;
using message_test::MessageTest;
using tovrane::ISprite;

constexpr UINT kWidth = 320, kHeight = 180;

class BacklogDrawTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
    tovrane::SetClientSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    tovrane::Settings().AdvEffectEnable = 0;  // no fade: drawn at full strength at once
    test::ResetMessageSystem();
    test::ResetBacklogLookups();
    for (int i = 0; i < 2; ++i) {
      LogEntry e;
      e.name = u"*";
      message_system_instance().log.push_back(e);
    }
  }
  void TearDown() override {
    test::ResetMessageSystem();
    test::ResetBacklogLookups();
    platform::test::ResetDirect3DControls();
    MessageTest::TearDown();
  }
  static IDirect3DDevice9Ex* Device() { return tovrane::GetD3DDevice(); }
  // The scene white, then one backlog draw; the pixel at (x, y).
  static std::uint32_t DrawnAt(const int x, const int y) {
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    Device()->BeginScene();
    backlog_draw();
    Device()->EndScene();
    IDirect3DSurface9 *target = nullptr, *copy = nullptr;
    Device()->GetRenderTarget(0, &target);
    Device()->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    Device()->GetRenderTargetData(target, copy);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const std::uint32_t pixel =
        reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] & 0xFFFFFF;
    copy->UnlockRect();
    copy->Release();
    target->Release();
    return pixel;
  }
  static int Red(const std::uint32_t pixel) { return static_cast<int>(pixel >> 16 & 0xFF); }
};

TEST_F(BacklogDrawTest, ThePageIsTheSceneDimmedToHalf) {
  ASSERT_TRUE(backlog_open(false));
  EXPECT_NEAR(Red(DrawnAt(5, 5)), 127, 2);
  EXPECT_TRUE(message_system_instance().backlog->page_plane_valid);
}

TEST_F(BacklogDrawTest, ASceneThatCannotBeCopiedGivesABlackPage) {
  platform::test::FailStretchRect(true);
  ASSERT_TRUE(backlog_open(false));
  EXPECT_EQ(DrawnAt(5, 5), 0u);
}

TEST_F(BacklogDrawTest, APageThatCannotBeTheTargetIsDrawnDirectly) {
  platform::test::FailSetRenderTarget(true);
  ASSERT_TRUE(backlog_open(false));
  EXPECT_NEAR(Red(DrawnAt(5, 5)), 127, 2);
  EXPECT_FALSE(message_system_instance().backlog->page_plane_valid);
}

TEST_F(BacklogDrawTest, TheSelectedRowIsTinted) {
  ASSERT_TRUE(backlog_open(false));  // row 3 selected
  const std::uint32_t row3 = DrawnAt(5, kHeight - 5);
  EXPECT_LT(Red(row3), 100);
  EXPECT_GT(static_cast<int>(row3 & 0xFF), Red(row3));  // blue over grey
}

TEST_F(BacklogDrawTest, TheVoiceMarkerSpritePlaysBesideAnEntryThatCanReplay) {
  Picture("voice.png", 4, 4);
  sprite_pack::SpriteFile s;
  s.magic = "SPA4";
  s.textures = {{"voice.png", 0}};
  s.parts.push_back({0, 1, 0, 0, 4, 4, 0, 0});
  s.animations.push_back({"VOICE", "p1"});
  Write("voice", s);
  message_system_instance().log[1].voices = {u"_a01"};
  ASSERT_TRUE(backlog_open(false));
  DrawnAt(0, 0);
  BacklogWindow& w = *message_system_instance().backlog;
  EXPECT_EQ(w.row_voice_sprites[2], nullptr);  // no voice
  ISprite* const sprite = w.row_voice_sprites[3].get();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->animation_name, "VOICE");
  const BacklogLayout l = backlog_layout();
  const POINT o = backlog_text_origin(l, 3, false);
  EXPECT_EQ(sprite->position.x, static_cast<float>(o.x - l.line));
  EXPECT_EQ(sprite->position.y, static_cast<float>(o.y + l.pitch));
  EXPECT_EQ(sprite->colour >> 24, 0xFFu);
  EXPECT_EQ(sprite->drawn, 1);  // drawn with the backlog
  EXPECT_EQ(sprite->bounds.left, o.x - l.line);
}

TEST_F(BacklogDrawTest, AClosedBacklogGoesWhenItHasFadedOut) {
  ASSERT_TRUE(backlog_open(false));
  backlog_close();
  DrawnAt(0, 0);
  EXPECT_FALSE(backlog_window_exists());
  EXPECT_EQ(DrawnAt(5, 5), 0xFFFFFFu);  // nothing drawn any more
}

}  // namespace
