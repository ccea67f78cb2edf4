// The message windows' text targets: their size by the device's capabilities, the start of a
// run, the build on the software device (names, bands, blends, the format fallback), the page
// start and the run's colour and auto wait.
#include "script/scene/text/text_target.h"

#include <gtest/gtest.h>

#include <string>

#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "platform/d3d9/d3d9.h"
#include "script/message/message_timing.h"
#include "script/message/window_fonts.h"
#include "script/records/read_record.h"
#include "script/scene/scene_device_fixture.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "script/scene/text/window_text.h"
#include "tlib/language/localize.h"

namespace text_target_test {

using namespace tovrane::script;

namespace {

// Checks the message windows' text targets, first through two plain computations, text_target_size
// and text_run_start, and then on the software device. The device tests let begin_message_draw
// build the target of the current window, and then read its pixels back or inspect the run that
// draw_message_text hands to a recording layout. The current window, the scene state, the read
// record, the settings and the layout hook are shared by the whole process. A test therefore sets
// its flags before the first draw, and looks at text_target only after begin_message_draw has
// succeeded.
struct SizeCase {
  const char* name;
  std::int32_t width, top;
  DWORD caps;
  std::uint32_t expected_width, expected_height;
};

class TargetSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(TargetSizeTest, FollowsTheCapabilities) {
  const SizeCase& c = GetParam();
  const TargetSize size = text_target_size(c.width, c.top, c.caps);
  EXPECT_EQ(size.width, c.expected_width);
  EXPECT_EQ(size.height, c.expected_height);
}

// The plain height is twice the distance from the top to 720: 2 x (720 - 558) = 324. Under the
// power-of-two capability a side goes to the next power strictly above it, so 1280 gives 2048 and
// 324 gives 512, while 2 x (720 - 464) = 512 is already a power and still becomes 1024. The square
// capability takes the larger side for both, after the rounding when the two are combined.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TargetSizeTest,
    testing::Values(SizeCase{"AsItIs", 1280, 558, 0, 1280, 324},
                    SizeCase{"PowerOfTwoAbove", 1280, 558, D3DPTEXTURECAPS_POW2, 2048, 512},
                    SizeCase{"APowerOfTwoDoubles", 1280, 464, D3DPTEXTURECAPS_POW2, 2048, 1024},
                    SizeCase{"Square", 1280, 558, D3DPTEXTURECAPS_SQUAREONLY, 1280, 1280},
                    SizeCase{"PowerOfTwoAndSquare", 1280, 558, D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY,
                             2048, 2048}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// The text left of 300 and the tops 584 and 558 are passed but leave no trace in the result; both
// coordinates stay near the target's corner.
TEST(TextRunStartTest, ADrawPointUsesTheFontHeightAlone) {
  const TextStart start = text_run_start(24, 300, 584, 558, false, true);
  EXPECT_EQ(start.x, 2);
  EXPECT_EQ(start.y, 13);
}

// In the first case x is 300 - 26 = 274, and y gains the distance between the tops, 584 - 558 =
// 26, on top of 13. The second case swaps the tops and sets the face flag: x moves a further 52 to
// the left, to 222, and y stays at 13 because no distance is added.
TEST(TextRunStartTest, WithoutADrawPointTheTextLeftAndTheTopsPlaceIt) {
  const TextStart start = text_run_start(24, 300, 584, 558, false, false);
  EXPECT_EQ(start.x, 300 - 26);
  EXPECT_EQ(start.y, 13 + 26);
  const TextStart face = text_run_start(24, 300, 558, 584, true, false);
  EXPECT_EQ(face.x, 300 - 26 - 52);
  EXPECT_EQ(face.y, 13);
}

class TextTargetTest : public scene_test::SceneDeviceTest {
 protected:
  void SetUp() override {
    SceneDeviceTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenDevice(false));
    message_text_layout() = nullptr;
    // An unread page keeps the colour for pages read before out of the runs; the test of that
    // colour sets this to 0 itself.
    read_record().page_unread = 1;
  }
  // Takes back what the tests change outside the window: the locale override, the layout hook and
  // the device controls, among them a format marked as unsupported. Left in place, they would
  // reach the next test.
  void TearDown() override {
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    message_text_layout() = nullptr;
    message_timing() = {};
    read_record() = {};
    platform::test::ResetDirect3DControls();
    CloseDevice();
    SceneDeviceTest::TearDown();
  }
  // Reads one pixel of the current window's target. The value is the raw 16-bit word for R5G6B5
  // and the 24-bit colour otherwise, so a comparison with 0 means black in both formats, but other
  // values can't be compared across them.
  static std::uint32_t TargetPixel(const int x, const int y) {
    tovrane::D3DTexture* const t = current_message_window().text_target.get();
    IDirect3DSurface9* level = nullptr;
    t->Plain()->GetSurfaceLevel(0, &level);
    D3DSURFACE_DESC desc{};
    level->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // A render target in the default pool can't be locked, and GetRenderTargetData copies only
    // into a system-memory surface of the same size and format, hence the values taken from the
    // description.
    tovrane::GetD3DDevice()->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr);
    tovrane::GetD3DDevice()->GetRenderTargetData(level, copy);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    const auto* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
    const std::uint32_t pixel = desc.Format == D3DFMT_R5G6B5 ? reinterpret_cast<const std::uint16_t*>(row)[x]
                                                             : reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    copy->UnlockRect();
    copy->Release();
    level->Release();
    return pixel;
  }
  // Recording is static and has no fixture object to write to, so the run and its text are kept in
  // function statics. They outlive a test, and a test that wants to see no call has to put a known
  // value in first.
  static TextRun& LastRun() {
    static TextRun run;
    return run;
  }
  static std::u16string& LastText() {
    static std::u16string text;
    return text;
  }
  // A layout that records its run and reports 2 lines of 10 segments.
  static TextRunResult Recording(const TextRun& run) {
    LastRun() = run;
    // The run holds a pointer to its text, so the string is copied apart and can be compared after
    // the call has returned.
    LastText() = *run.text;
    // The tests see these numbers again: 1 as the result of draw_message_text, 2 added to
    // lines_drawn, and 10 as a factor of the auto wait.
    return {1, 2, 10};
  }
};

TEST_F(TextTargetTest, TheFirstDrawBuildsTheTargetAndItsThreeBands) {
  ASSERT_TRUE(begin_message_draw());
  const MessageWindow& w = current_message_window();
  ASSERT_TRUE(w.text_target);
  EXPECT_TRUE(w.has_texture);
  EXPECT_EQ(std::u16string(w.text_target->display_name), u"MSG");
  EXPECT_EQ(w.text_target->format, D3DFMT_R5G6B5);
  // The target starts at the higher of the two tops and holds two bands of the height from there
  // to 720, which gives the factor 2 below.
  const std::int32_t top = std::min(w.point[1].y, w.point[2].y);
  EXPECT_EQ(w.text_target->surface_height, static_cast<std::uint32_t>(2 * (720 - top)));
  const char16_t* names[3] = {u"MSG SHADOW", u"MSG MASK", u"MSG WORD"};
  for (int i = 0; i < 3; ++i) {
    const auto& plane = w.text_planes[static_cast<std::size_t>(i)];
    ASSERT_TRUE(plane);
    EXPECT_EQ(std::u16string(plane->name), names[i]);
    EXPECT_EQ(plane->position[1], static_cast<float>(top + (i == 0 ? 2 : 0)));
    // Zero with the inverse source colour multiplies the picture beneath by 1 - source, so the
    // shadow and the mask darken it, and one with one adds the coloured words on top. With a black
    // plane colour the first two multiply by 1 and the last adds 0, which leaves the picture
    // unchanged.
    EXPECT_EQ(plane->source_blend, i == 2 ? D3DBLEND_ONE : D3DBLEND_ZERO);
    EXPECT_EQ(plane->destination_blend, i == 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCCOLOR);
    EXPECT_EQ(plane->color, 0xFF000000u);  // a closed window shows nothing
  }
  EXPECT_EQ(TargetPixel(3, 3), 0u);
  // The second call has to find the target and keep it; a rebuilt one would lose the text already
  // drawn.
  tovrane::D3DTexture* const kept = w.text_target.get();
  ASSERT_TRUE(begin_message_draw());
  EXPECT_EQ(current_message_window().text_target.get(), kept);
}

// The flag has to be set before the draw, since it decides which window is current. The prefix
// goes into the names of the target and of its planes.
TEST_F(TextTargetTest, TheUpperWindowsTargetHasItsOwnName) {
  scene_state().flags.MsgUpper = 1;
  ASSERT_TRUE(begin_message_draw());
  EXPECT_EQ(std::u16string(current_message_window().text_target->display_name), u"UpperMSG");
  EXPECT_EQ(std::u16string(current_message_window().text_planes[2]->name), u"UpperMSG WORD");
}

TEST_F(TextTargetTest, WithoutSixteenBitTargetsTheDefaultFormatServes) {
  // The format is chosen when the target is built, so it has to be refused before the first draw.
  platform::test::SetFormatUnsupported(D3DFMT_R5G6B5, true);
  ASSERT_TRUE(begin_message_draw());
  EXPECT_EQ(current_message_window().text_target->format, D3DFMT_X8R8G8B8);  // the back buffer's
}

TEST_F(TextTargetTest, ANewPageWithLinesDrawnKeepsTheTarget) {
  ASSERT_TRUE(begin_message_draw());
  MessageWindow& w = current_message_window();
  // White pixels and a wait of 777 are marks: if they survive the call, neither the target nor the
  // wait was started anew.
  w.text_target->ColorFill(nullptr, 0xFFFFFFFFu);
  // With lines already drawn the page start is turned down, and begin_message_page reports that by
  // setting the caller's new_page to false.
  w.lines_drawn = 2;
  scene_state().auto_wait_acc = 777;
  bool new_page = true;
  begin_message_page(new_page);
  EXPECT_FALSE(new_page);
  EXPECT_NE(TargetPixel(3, 3), 0u);
  EXPECT_EQ(scene_state().auto_wait_acc, 777u);

  // With -1 the page start is accepted: new_page stays true, the count becomes 0, the target is
  // black again, the wait starts at 1000 and the typing time at 0.
  w.lines_drawn = -1;
  new_page = true;
  message_typing_state().page_typing_time = 3.0;
  begin_message_page(new_page);
  EXPECT_TRUE(new_page);
  EXPECT_EQ(w.lines_drawn, 0);
  EXPECT_EQ(TargetPixel(3, 3), 0u);
  EXPECT_EQ(scene_state().auto_wait_acc, 1000u);
  EXPECT_EQ(message_typing_state().page_typing_time, 0.0);
}

TEST_F(TextTargetTest, ARunAddsItsLinesAndItsAutoWait) {
  ASSERT_TRUE(begin_message_draw());
  message_text_layout() = Recording;
  tovrane::Settings().MsgAutoUnit = 60;
  const std::int32_t density = 150;
  INTERNATIONAL::LocalizeInfoEx info = get_localize_info();
  info.density = density;
  INTERNATIONAL::test::OverrideLocalizeInfo(&info);
  bool new_page = true;
  EXPECT_EQ(draw_message_text(u"words", new_page, nullptr), 1);
  EXPECT_EQ(LastText(), u"words");
  EXPECT_EQ(current_message_window().lines_drawn, 2);
  // The page start gives 1000 and the run adds density x unit x segments / 100 = 150 x 60 x 10 /
  // 100 = 900, together 1900.
  EXPECT_EQ(scene_state().auto_wait_acc, 1000u + static_cast<std::uint32_t>(density) * 60u * 10u / 100u);
  EXPECT_EQ(LastRun().colour, 0xFFFFFFFFu);
  ASSERT_TRUE(current_message_window().font);
  // A font that has not drawn yet has no line height: trunc(1.1 F) = 27 stands for it.
  const std::int32_t measured = current_message_window().font->Shared()->line_height;
  EXPECT_EQ(LastRun().line_advance, (measured > 0 ? measured : 27) + 39 - 27);
  // The second run starts a line advance lower per line drawn.
  const std::int32_t first_y = LastRun().y;
  new_page = false;
  draw_message_text(u"more", new_page, nullptr);
  EXPECT_EQ(LastRun().y, first_y + 2 * LastRun().line_advance);
}

TEST_F(TextTargetTest, APageReadBeforeIsDrawnInItsOwnColour) {
  ASSERT_TRUE(begin_message_draw());
  message_text_layout() = Recording;
  tovrane::Settings().MsgAlreadyColor = 1;
  read_record().page_unread = 0;
  bool new_page = true;
  draw_message_text(u"seen", new_page, nullptr);
  EXPECT_EQ(LastRun().colour, 0xFF00C0FFu);
}

// The wait is exactly 1: neither the 1000 of the page start nor a share for the 10 recorded
// segments remains in it.
TEST_F(TextTargetTest, WithoutAVoiceAndNoVoiceToSkipTheAutoWaitIsOne) {
  ASSERT_TRUE(begin_message_draw());
  message_text_layout() = Recording;
  tovrane::Settings().MsgAutoNoVoiceToSkip = 1;
  bool new_page = true;
  draw_message_text(u"quiet", new_page, nullptr);
  EXPECT_EQ(scene_state().auto_wait_acc, 1u);
}

TEST_F(TextTargetTest, AnEmptyRunDrawsNothing) {
  ASSERT_TRUE(begin_message_draw());
  message_text_layout() = Recording;
  // The mark shows whether the layout was called. An empty text returns 1 as a drawn one does, so
  // the result alone would not tell.
  LastText() = u"untouched";
  bool new_page = true;
  EXPECT_EQ(draw_message_text(u"", new_page, nullptr), 1);
  EXPECT_EQ(LastText(), u"untouched");
}

}  // namespace

namespace {
TEST_F(TextTargetTest, TextDrawnIntoTheTargetShowsInBothBands) {
  ASSERT_TRUE(begin_message_draw());
  // This test calls draw_window_text directly, without draw_message_text, so it asks for the
  // window's font itself.
  window_font_ensure();
  tovrane::GetD3DDevice()->BeginScene();
  draw_window_text(40, 10, nullptr, 0xFFFFFFFFu, nullptr, u"Harbour", -1);
  tovrane::GetD3DDevice()->EndScene();
  // One call draws the text twice, a band height apart, so the pixel at y in the upper band has
  // its counterpart at y + h.
  const std::int32_t h = window_text_band_height(current_message_window());
  int upper = 0, lower = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 30; x < 200; x += 2) {
      if (TargetPixel(x, y) != 0) ++upper;
      if (TargetPixel(x, y + h) != 0) ++lower;
    }
  EXPECT_GT(upper, 20);
  EXPECT_GT(lower, 20);
}
}  // namespace

}  // namespace text_target_test
