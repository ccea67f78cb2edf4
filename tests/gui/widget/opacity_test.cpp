// Opacity on screen with the device set up as the program sets it (no stage state of the test's
// own): frames, image boxes, image gauges and texts fade with their opacity, and the outline of a
// menu item is translucent.
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "gui/menu2/menu/menu2.h"
#include "gui/widget/font_text.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_box.h"
#include "gui/widget/widget_fixture.h"
#include "support/test_names.h"

namespace {

using tovrane::widget::directional_t;
using widget_test::WidgetTest;

constexpr float kOpacityNaN = std::numeric_limits<float>::quiet_NaN();

enum class kind_t { frame, image_box, image_gauge, text };

struct opacity_case_t {
  const char* name;
  kind_t kind;
  double opacity;
};

class OpacityTest : public WidgetTest, public testing::WithParamInterface<opacity_case_t> {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    WritePicture("bmp/green.png", 64, 16, std::vector<std::uint32_t>(64 * 16, 0xFF00FF00));
    WriteImageTable({{5, 0, 0, 0, 0, kOpacityNaN, kOpacityNaN, "green"}});
  }

  // The brightest channel of the pixels in [x0, x1) x [y0, y1).
  int Brightest(const int x0, const int y0, const int x1, const int y1) {
    const test_support::Picture frame = Frame();
    int best = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t p = frame.pixels[static_cast<std::size_t>(y * frame.width + x)];
        best = std::max({best, static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                         static_cast<int>(p & 0xFF)});
      }
    }
    return best;
  }

  // Draws the case's widget at an opacity over black and measures it.
  int DrawAndMeasure(const kind_t kind, const double opacity) {
    switch (kind) {
      case kind_t::frame: {
        tovrane::widget::frame_box_t box({200, 200, 400, 300});
        box.set_alpha(opacity);
        DrawNodes({&box}, PlainState());
        return Brightest(290, 240, 310, 260);
      }
      case kind_t::image_box: {
        tovrane::widget::image_box_t box(5, D3DXVECTOR2(100, 100), opacity, 1.0f);
        DrawNodes({&box}, PlainState());
        return Brightest(110, 104, 150, 112);
      }
      case kind_t::image_gauge: {
        tovrane::widget::image_gauge_t gauge(5, directional_t::right, D3DXVECTOR2(100, 50), 1.0f, opacity);
        gauge.set_value(1.0);
        DrawNodes({&gauge}, PlainState());
        return Brightest(110, 54, 150, 62);
      }
      case kind_t::text: {
        tovrane::widget::font_text_t text(32, D3DXVECTOR2(300, 300), 0xFFFFFFFF, opacity);
        text.set_text(tovrane::to_basic_string_t(u"HHHH"));
        DrawNodes({&text}, PlainState());
        return Brightest(250, 250, 500, 350);
      }
    }
    return -1;
  }
};

TEST_P(OpacityTest, PixelsFollowTheOpacity) {
  const opacity_case_t& c = GetParam();
  const int full = DrawAndMeasure(c.kind, 1.0);
  ASSERT_GT(full, 0x60);
  const int faded = DrawAndMeasure(c.kind, c.opacity);
  EXPECT_NEAR(faded, full * c.opacity, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpacityTest,
                         testing::Values(opacity_case_t{"frame_at_1", kind_t::frame, 1.0},
                                         opacity_case_t{"frame_at_half", kind_t::frame, 0.5},
                                         opacity_case_t{"frame_at_a_tenth", kind_t::frame, 0.1},
                                         opacity_case_t{"image_box_at_half", kind_t::image_box, 0.5},
                                         opacity_case_t{"image_gauge_at_half", kind_t::image_gauge, 0.5},
                                         opacity_case_t{"text_at_0x80", kind_t::text, 128.0 / 255.0},
                                         opacity_case_t{"text_at_0x20", kind_t::text, 32.0 / 255.0}),
                         test_support::ByName());

// Opaque white text with a red outline: the outline draws at alpha 90 in eight passes, so no pixel
// that only the outline covers reaches full red.
TEST_F(WidgetTest, AnOutlinedItemsOutlineIsTranslucent) {
  const float position[2] = {100.0f, 100.0f};
  const float size[2] = {300.0f, 40.0f};
  const menu2::menu2_ptr menu = menu2::make_menu2_ptr(position, size);
  menu->frame_appearance.reset();
  menu->SetCursorAppearance(nullptr);
  menu->SetGroupCount(1);
  menu2::CMenu2Item item(0u, u"Outlined", 0xFFFFFFFF, any::CAny());
  item.outline_color = 0xFFFF0000;
  menu->GetCurrentItems().push_back(std::move(item));
  menu->SetCellSize(300.0f, 40.0f);
  Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  RunFrame(0.0);
  const test_support::Picture frame = Frame();
  int outline_only = 0, reddest = 0;
  for (const std::uint32_t p : frame.pixels) {
    const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
    if (r == 0 || g > 2 || b > 2) continue;
    ++outline_only;
    reddest = std::max(reddest, r);
  }
  EXPECT_GT(outline_only, 20);
  EXPECT_GT(reddest, 40);
  EXPECT_LT(reddest, 250);
}

}  // namespace
