// Drawing the backlog on the software device at 480 x 270: pictures of an open backlog of six
// entries (the dimmed copy of the scene in the page, the selection, the scroll bar with both
// buttons and the text marker), the black page when the scene cannot be copied, the same
// picture drawn directly when the page cannot be the target, the voice marker sprite, and the
// window going when it has faded out.
#include "script/message/backlog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "app/message_font.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/fonts/gdiplus_shared.h"
#include "core/sprite/sprite.h"
#include "message_fixture.h"
#include "platform/d3d9/forced_failures.h"
#include "script/message/message_log.h"
#include "script/message/message_window.h"
#include "script/message/window_fonts.h"
#include "support/app_device.h"
#include "support/golden_picture.h"

namespace backlog_draw_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;
using tovrane::ISprite;

constexpr UINT kWidth = 480, kHeight = 270;

class BacklogDrawTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    ASSERT_TRUE(::GdiplusStartupShared());  // the game starts it before any text
    ASSERT_NE(test_support::ReopenAppDevice({.width = kWidth, .height = kHeight, .depth = D3DFMT_UNKNOWN}), nullptr);
    tovrane::SetClientSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    tovrane::Settings().AdvEffectEnable = 0;  // no fade: drawn at full strength at once
    // The message font as a language's font set gives it: the face, its height from the screen.
    FontDescription& font = tovrane::MessageFontRecord();
    font = {};
    font.logfont.lfWeight = 400;
    font.logfont.lfCharSet = 1;
    font.logfont.lfQuality = 4;
    font.flags = kFontProportional;
    std::u16string_view(u"DejaVu Sans").copy(font.logfont.lfFaceName, LF_FACESIZE - 1);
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
    tovrane::MessageFontRecord() = {};
    Reset();  // the fonts go before the text engine
    ::GdiplusShutdownShared();
    MessageTest::TearDown();
  }
  static IDirect3DDevice9Ex* Device() { return tovrane::GetD3DDevice(); }
  // The menu toolkit's scroll-bar picture, as the game ships it.
  void ScrollPicture() const {
    std::filesystem::create_directories(program() / "bmp");
    std::filesystem::copy_file(std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "bmp" / "frame4.png",
                               program() / "bmp" / "frame4.png");
  }
  // Six entries recorded as a script records them, each with a voice, the view one entry above
  // the newest page (both buttons shown) and the selection on row 3.
  static void SixEntries() {
    test::ResetMessageSystem();
    window_font_refresh();
    const char16_t* const texts[3] = {u"Good morning.", u"The road north\nis closed.", u"We wait."};
    for (int i = 0; i < 6; ++i) {
      const std::u16string name = u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      log_record_message(texts[i % 3], name.c_str(), u"_a01", u"");
    }
    ASSERT_TRUE(backlog_open(false));
    ASSERT_TRUE(backlog_prev(1));
    ASSERT_EQ(backlog_relative_top(*message_system_instance().backlog), 1);
    ASSERT_EQ(message_system_instance().backlog->selected, 3);
  }
  // A scene of coloured bands, then one backlog draw; the frame.
  static test_support::Picture Drawn() {
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    const D3DCOLOR bands[4] = {0xFFE04020, 0xFF20A040, 0xFF2060E0, 0xFFE0C020};
    for (LONG i = 0; i < 4; ++i) {
      const D3DRECT band{i * 80, 0, i * 80 + 40, static_cast<LONG>(kHeight)};
      Device()->Clear(1, &band, D3DCLEAR_TARGET, bands[i], 1.0f, 0);
    }
    // The scene's draw ends with its additive effect layer: those states are in force.
    Device()->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Device()->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Device()->BeginScene();
    backlog_draw();
    Device()->EndScene();
    IDirect3DSurface9 *target = nullptr, *copy = nullptr;
    Device()->GetRenderTarget(0, &target);
    Device()->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    Device()->GetRenderTargetData(target, copy);
    test_support::Picture frame;
    frame.width = static_cast<int>(kWidth);
    frame.height = static_cast<int>(kHeight);
    frame.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    for (UINT y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < kWidth; ++x) frame.pixels[y * kWidth + x] = row[x] | 0xFF000000u;
    }
    copy->UnlockRect();
    copy->Release();
    target->Release();
    return frame;
  }
  // One backlog draw over the scene; the pixel at (x, y) without its alpha.
  static std::uint32_t DrawnAt(const int x, const int y) {
    const test_support::Picture frame = Drawn();
    return frame.pixels[static_cast<std::size_t>(y * frame.width + x)] & 0xFFFFFF;
  }
  static int Red(const std::uint32_t pixel) { return static_cast<int>(pixel >> 16 & 0xFF); }
};

// Text is drawn through the system's fonts: a little room for their edges.
constexpr int kTolerance = 24;
constexpr double kAllowed = 1.0 / 400;

TEST_F(BacklogDrawTest, SixEntriesOverTheDimmedScene) {
  ScrollPicture();
  SixEntries();
  EXPECT_TRUE(test_support::MatchesGolden(Drawn(), "backlog_six_entries.png", kTolerance, kAllowed));
  const BacklogWindow& w = *message_system_instance().backlog;
  EXPECT_TRUE(w.page_plane_valid);
  EXPECT_TRUE(w.up_button.visible && w.down_button.visible && w.scroll_bar.visible);
  DWORD destination = 0, alpha_op = 0;
  Device()->GetRenderState(D3DRS_DESTBLEND, &destination);
  Device()->GetTextureStageState(0, D3DTSS_ALPHAOP, &alpha_op);
  EXPECT_EQ(destination, static_cast<DWORD>(D3DBLEND_ONE));  // the scene's states put back
  EXPECT_EQ(alpha_op, static_cast<DWORD>(D3DTOP_SELECTARG1));
}

TEST_F(BacklogDrawTest, ASceneThatCannotBeCopiedGivesABlackPage) {
  ScrollPicture();
  platform::test::FailStretchRect(true);
  SixEntries();
  EXPECT_TRUE(test_support::MatchesGolden(Drawn(), "backlog_black_page.png", kTolerance, kAllowed));
}

TEST_F(BacklogDrawTest, APageThatCannotBeTheTargetIsDrawnDirectlyTheSame) {
  ScrollPicture();
  platform::test::FailSetRenderTarget(true);
  SixEntries();
  EXPECT_TRUE(test_support::MatchesGolden(Drawn(), "backlog_six_entries.png", kTolerance, kAllowed));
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
  w.fade_time = kBacklogFade / 2;  // half faded in: the marker takes the current alpha
  DrawnAt(0, 0);
  EXPECT_EQ(sprite->colour >> 24, 127u);
}

TEST_F(BacklogDrawTest, AClosedBacklogGoesWhenItHasFadedOut) {
  ASSERT_TRUE(backlog_open(false));
  backlog_close();
  DrawnAt(0, 0);
  EXPECT_FALSE(backlog_window_exists());
  EXPECT_EQ(DrawnAt(60, 5), 0xFFFFFFu);  // the white scene between two bands, undimmed
}

}  // namespace

}  // namespace backlog_draw_test
