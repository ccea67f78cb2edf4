// The bokeh backdrop: nothing for a rectangle under 2 pixels, clamping to the back buffer, one
// shared texture that grows only when needed and comes back after a device reset, the margin
// rules, and a golden picture of a frame on its backdrop over a test pattern.
#include <algorithm>
#include <vector>

#include "gui/menu2/resources/bokeh.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2_fixture.h"
#include "support/test_names.h"

namespace {

using menu2_test::Menu2Test;

class BokehTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
  }
  void TearDown() override {
    first_.reset();
    second_.reset();
    Menu2Test::TearDown();
  }
  void Draw(std::shared_ptr<menu2::CVirtual>& holder, const RECT rect, const float alpha = 1.0f) {
    Device()->BeginScene();
    menu2::bokeh_t::create(holder, rect, alpha);
    Device()->EndScene();
  }
  // The red channel along row y from x0 to x1 (exclusive) after a backdrop over black left of
  // x = 640 and white right of it.
  std::vector<int> RowOverAnEdge(const float alpha, const int y, const int x0, const int x1) {
    Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    const D3DRECT white{640, 0, 1280, 720};
    Device()->Clear(1, &white, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    Draw(first_, {400, 200, 900, 500}, alpha);
    const test_support::Picture picture = Frame();
    std::vector<int> row;
    for (int x = x0; x < x1; ++x) row.push_back(static_cast<int>((picture.pixels[y * 1280 + x] >> 16) & 0xFF));
    return row;
  }
  std::shared_ptr<menu2::CVirtual> first_, second_;
};

TEST_F(BokehTest, ARectangleOnePixelWideDrawsNothing) {
  Draw(first_, {100, 100, 101, 400});
  ASSERT_TRUE(dynamic_cast<menu2::bokeh_t*>(first_.get()));
  EXPECT_EQ(menu2::test::BokehTexture(), nullptr);
  Draw(first_, {100, 100, 102, 400});
  EXPECT_NE(menu2::test::BokehTexture(), nullptr);
}

TEST_F(BokehTest, ARectanglePastTheScreenIsClampedFirst) {
  Draw(first_, {1100, 500, 3200, 2000});
  ASSERT_NE(menu2::test::BokehTexture(), nullptr);
  EXPECT_EQ(menu2::test::BokehTexture()->surface_width, 512u);
}

TEST_F(BokehTest, TwoBackdropsShareOneTextureThatGrowsOnce) {
  Draw(first_, {100, 100, 500, 400});
  tovrane::D3DTexture* const small = menu2::test::BokehTexture();
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->surface_width, 512u);
  EXPECT_EQ(std::u16string(small->display_name), u"Bokeh");
  Draw(second_, {0, 0, 1280, 720});
  tovrane::D3DTexture* const large = menu2::test::BokehTexture();
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(large->surface_width, 1024u);
  Draw(first_, {100, 100, 500, 400});
  Draw(second_, {0, 0, 1280, 720});
  EXPECT_EQ(menu2::test::BokehTexture(), large);
}

TEST_F(BokehTest, AfterADeviceResetTheNextBackdropMakesTheTextureAgain) {
  Draw(first_, {100, 100, 500, 400});
  ASSERT_NE(menu2::test::BokehTexture(), nullptr);
  D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  EXPECT_EQ(menu2::test::BokehTexture(), nullptr);
  Draw(first_, {100, 100, 500, 400});
  EXPECT_NE(menu2::test::BokehTexture(), nullptr);
}

struct margin_case_t {
  const char* name;
  bool scissor;
  double scale;
  int margin;
};

class BokehMarginTest : public BokehTest, public testing::WithParamInterface<margin_case_t> {};

TEST_P(BokehMarginTest, TheMarginFollowsTheScissorCapsAndThe2DScale) {
  tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
  if (!GetParam().scissor) app.caps.RasterCaps &= ~static_cast<DWORD>(D3DPRASTERCAPS_SCISSORTEST);
  app.Draw2DScale = GetParam().scale;
  menu2::test::ResetBokeh();
  EXPECT_EQ(menu2::BokehMargin(), GetParam().margin);
}

INSTANTIATE_TEST_SUITE_P(Cases, BokehMarginTest,
                         testing::Values(margin_case_t{"scissor at 1", true, 1.0, 4},
                                         margin_case_t{"scissor at 1.5", true, 1.5, 6},
                                         margin_case_t{"no scissor at 1", false, 1.0, -4},
                                         margin_case_t{"no scissor at 1.5", false, 1.5, -6}),
                         test_support::ByName());

TEST_F(BokehTest, EveryDeviceStateComesBack) {
  Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  Device()->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  const RECT scissor{1, 2, 3, 4};
  Device()->SetScissorRect(&scissor);
  Draw(first_, {100, 100, 500, 400});
  DWORD value = 0;
  Device()->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CW));
  Device()->GetRenderState(D3DRS_SCISSORTESTENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  RECT now{};
  Device()->GetScissorRect(&now);
  EXPECT_EQ(now.right, 3);
}

// The nine taps blend: an edge of the scene behind is spread over several pixels around where it
// is (not moved), and a half-opaque backdrop blurs it less.
TEST_F(BokehTest, TheBackdropIsASoftCopyCentredOnTheSceneAndFainterAtHalfOpacity) {
  const std::vector<int> full = RowOverAnEdge(1.0f, 350, 620, 660);  // index 20 is x = 640
  const int low = full.front(), high = full.back();
  ASSERT_GT(high - low, 100);
  int soft = 0;
  double crossing = -1.0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (full[i] > low + (high - low) / 10 && full[i] < high - (high - low) / 10) ++soft;
    if (crossing < 0 && i > 0 && full[i] * 2 >= low + high) {
      const double before = full[i - 1], after = full[i], middle = (low + high) / 2.0;
      crossing = static_cast<double>(i - 1) + (middle - before) / std::max(after - before, 1.0);
    }
  }
  EXPECT_GE(soft, 3);
  EXPECT_NEAR(crossing + 620.0, 639.5, 1.0);
  const std::vector<int> half = RowOverAnEdge(0.5f, 350, 620, 660);
  // Half the blurred copy over the sharp scene: a steeper step at the edge itself.
  EXPECT_GT(half[20] - half[19], (full[20] - full[19]) * 3 / 2);
}

// Stripes of four colours, 16 pixels wide, turning every 64 rows.
void DrawTestPattern(IDirect3DDevice9* device) {
  const D3DCOLOR colours[4] = {0xFFE04040, 0xFF40E040, 0xFF4040E0, 0xFFF0F0F0};
  for (int band = 0; band < 720 / 64 + 1; ++band)
    for (int x = 0; x < 1280; x += 16) {
      const D3DRECT r{x, band * 64, x + 16, band * 64 + 64};
      device->Clear(1, &r, D3DCLEAR_TARGET, colours[(x / 16 + band) % 4], 1.0f, 0);
    }
}

TEST_F(BokehTest, AStandardFrameOnItsBackdropOverATestPattern) {
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  DrawTestPattern(Device());
  const float size[2] = {500.0f, 300.0f};
  const auto frame = menu2::make_standard_frame_appearance(size);
  frame->variant = 1;
  frame->UpdateIfDirty();
  Device()->BeginScene();
  {
    const menu2::draw_2d_scope_t scope(false);
    menu2::draw_param_t at(390.0f, 210.0f, 1.0f, 1.0f);
    frame->Draw(at);
  }
  Device()->EndScene();
  EXPECT_NE(menu2::test::BokehTexture(), nullptr);
  EXPECT_TRUE(test_support::MatchesGolden(Menu2Test::Frame(), "bokeh_frame.png", 4, 1.0 / 1000));
}

}  // namespace
