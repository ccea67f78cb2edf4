// The backlog's rows laid out as message text: with a backlog open the column count is 28, so a
// long stored line wraps onto the next line pitch (breaks measured at 10 pixels a character).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "device/d3d/d3d_application.h"
#include "device/fonts/gdiplus_shared.h"
#include "message_fixture.h"
#include "script/message/backlog.h"
#include "script/message/message_log.h"
#include "script/message/layout/message_layout.h"
#include "support/app_device.h"

namespace backlog_text_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

constexpr UINT kBacklogWidth = 1280, kBacklogHeight = 720;

std::int32_t TenPixels(const D3DFont*, const char16_t* const begin, const char16_t* const end) {
  return static_cast<std::int32_t>(10 * (end - begin));
}

class BacklogTextTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    ASSERT_NE(test_support::ReopenAppDevice({.width = kBacklogWidth, .height = kBacklogHeight, .depth = D3DFMT_UNKNOWN}), nullptr);
    ASSERT_TRUE(GdiplusStartupShared());
    tovrane::Settings().AdvEffectEnable = 0;
    test::ResetMessageSystem();
    test::ResetBacklogLookups();
    test::SetTextMeasure(TenPixels);
    set_text_column(5);  // the window's own setting, which an open backlog overrides
  }
  void TearDown() override {
    test::SetTextMeasure(nullptr);
    set_text_column(28);
    test::ResetMessageSystem();
    test::ResetBacklogLookups();
    font_cache_clear();
    GdiplusShutdownShared();
    MessageTest::TearDown();
  }
  // One entry of one stored line in the DejaVu Sans font of the line height.
  static void Entry(const std::u16string& line) {
    LogEntry e;
    e.name = u"*";
    e.font.logfont.lfHeight = 27;
    e.font.logfont.lfWeight = 400;
    e.font.logfont.lfQuality = 4;
    std::u16string_view(u"DejaVu Sans").copy(e.font.logfont.lfFaceName, LF_FACESIZE - 1);
    e.lines = {line};
    message_system_instance().log.push_back(e);
  }
  // Whether the back buffer holds a text pixel (white text under the blue highlight) between rows.
  static bool TextBetween(const int top, const int bottom) {
    IDirect3DDevice9Ex* const d = tovrane::GetD3DDevice();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    backlog_draw();
    d->EndScene();
    IDirect3DSurface9 *target = nullptr, *copy = nullptr;
    d->GetRenderTarget(0, &target);
    d->CreateOffscreenPlainSurface(kBacklogWidth, kBacklogHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    d->GetRenderTargetData(target, copy);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    bool found = false;
    for (int y = top; y < bottom && !found; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < kBacklogWidth && !found; ++x) found = (row[x] >> 8 & 0xFF) > 40;  // the highlight and the page have no green
    }
    copy->UnlockRect();
    copy->Release();
    target->Release();
    return found;
  }
};

TEST_F(BacklogTextTest, LongStoredLineWrapsAtTwentyEightColumns) {
  std::u16string line;
  for (int i = 0; i < 25; ++i) line += u"WWW ";  // 100 characters; 30 columns of 27 hold 81
  Entry(line);
  ASSERT_TRUE(backlog_open(false));
  const BacklogLayout l = backlog_layout();
  const POINT o = backlog_text_origin(l, 3, true);
  EXPECT_TRUE(TextBetween(o.y + l.pitch, o.y + 2 * l.pitch));
  EXPECT_TRUE(TextBetween(o.y + 2 * l.pitch, o.y + 3 * l.pitch));
  EXPECT_FALSE(TextBetween(o.y + 3 * l.pitch + 8, o.y + 4 * l.pitch));  // not the window's 5 columns
}

TEST_F(BacklogTextTest, ShortStoredLineKeepsToOneLine) {
  Entry(u"WWW WWW");
  ASSERT_TRUE(backlog_open(false));
  const BacklogLayout l = backlog_layout();
  const POINT o = backlog_text_origin(l, 3, true);
  EXPECT_TRUE(TextBetween(o.y + l.pitch, o.y + 2 * l.pitch));
  EXPECT_FALSE(TextBetween(o.y + 2 * l.pitch + 8, o.y + 3 * l.pitch));
}

}  // namespace

}  // namespace backlog_text_test
