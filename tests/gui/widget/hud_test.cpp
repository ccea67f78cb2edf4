// A HUD mock drawn with every kind of engine widget, compared with its golden picture.
#include <limits>
#include <memory>

#include "device/ui/balloon.h"
#include "gui/widget/boxes.h"
#include "gui/widget/font_text.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/gauges.h"
#include "gui/widget/image_text.h"
#include "gui/widget/widget_fixture.h"
#include "support/golden_picture.h"

namespace {

using tovrane::widget::directional_t;
using widget_test::WidgetTest;

constexpr float kHudNaN = std::numeric_limits<float>::quiet_NaN();

// A w x h picture: `edge` one pixel round, `fill` inside.
std::vector<std::uint32_t> Framed(const int w, const int h, const std::uint32_t edge, const std::uint32_t fill) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y * w + x)] = x == 0 || y == 0 || x == w - 1 || y == h - 1 ? edge : fill;
  return pixels;
}

class HudTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The fill is half transparent, so whatever lies behind the balloon shows in the golden
    // picture.
    WritePicture("bmp/balloon.png", 64, 64, Framed(64, 64, 0xFF303030, 0x80F0E8D0));
    WritePicture("bmp/bar.png", 200, 12, Framed(200, 12, 0xFF104010, 0xFF40E040));
    WritePicture("bmp/one.png", 8, 20, Framed(8, 20, 0xFF000000, 0xFFFFD040));
    WritePicture("bmp/two.png", 12, 20, Framed(12, 20, 0xFF000000, 0xFF40D0FF));
    // The glyph pictures are 20 high with an offset of -10, which centres them vertically on their
    // position. The bar leaves its size open and takes 200 x 12 from the file.
    WriteImageTable({{1, 0, 0, 0, 0, kHudNaN, kHudNaN, "bar"}, {11, 0, -10, 0, 0, 8, 20, "one"},
                     {12, 0, -10, 0, 0, 12, 20, "two"}});
    test_support::FldFile codes;
    // A 4-byte font id and six entries of 20 bytes: 4 + 6 x 20 = 124.
    codes.record_size = 124;
    test_support::FldRecord record(124);
    record.Set(0, std::int32_t{950});
    record.Set(4, std::int32_t{1}).Set(8, std::int32_t{11}).Set(12, 0.0f).Set(16, 10.0f).Set(20, 8.0f);
    record.Set(24, std::int32_t{2}).Set(28, std::int32_t{12}).Set(32, 0.0f).Set(36, 13.0f).Set(40, 12.0f);
    // A code of -1 marks a kerning entry: a 2 followed by a 1 moves 5 closer. For 1212 that gives
    // 10 + 13 - 5 + 10 + 12 = 40 before scaling, the last glyph counting its width.
    record.Set(44, std::int32_t{-1}).Set(48, std::uint16_t{2}).Set(50, std::uint16_t{1}).Set(52, -5.0f);
    codes.Add(record);
    WriteLoose("data/btChCode.dat", codes.Bytes());
  }
};

TEST_F(HudTest, AHudMockOfEveryWidget) {
  // Owns the stripes, while the node list below holds bare pointers, so it must outlive the draw.
  std::vector<std::unique_ptr<tovrane::widget::solid_box_t>> pattern;
  for (int i = 0; i < 16; ++i) {
    const float x = 760.0f + 40.0f * static_cast<float>(i);
    pattern.push_back(std::make_unique<tovrane::widget::solid_box_t>(
        tovrane::widget::rect_t{x, 40, x + 20, 240}, i % 2 ? 0xFFE0E0E0 : 0xFFC03030, 1.0));
  }
  // Both colours share their red, green and blue, so only the opacity fades, over the right 200 of
  // 400 pixels.
  tovrane::widget::gradation_box_t band({20, 20, 420, 120}, directional_t::right, 0xE0203060, 0x00203060, 1.0, 200.0f);
  tovrane::widget::frame_box_t frame({460, 40, 720, 200});
  tovrane::widget::balloon_box_t balloon({840, 80, 1120, 180});
  balloon.set_backdrop(true);
  tovrane::widget::solid_gauge_t health({40, 200, 340, 216}, directional_t::right, 0xFFE04040, 1.0);
  // 70 of 100 fills 210 of the 300 pixels, up to x = 250.
  health.set_range(0, 100).set_value(70);
  tovrane::widget::image_gauge_t charge(1, directional_t::right, D3DXVECTOR2(40, 240), 1.0f, 1.0);
  charge.set_value(0.6);
  tovrane::widget::image_text_t count(950, D3DXVECTOR2(200, 320), 1.0, 2.0f);
  count.set_align(0, 0).set_number(1212);
  tovrane::widget::font_text_t label(30, D3DXVECTOR2(480, 320), 0xFFFFFFFF, 1.0);
  label.effect_kind = 2;
  label.effect_color = 0xFFC04000;
  label.set_text(tovrane::to_basic_string_t(u"HUD 1205")).set_align(-1, 0);
  std::vector<tovrane::draw::node_t*> nodes;
  // The stripes go in first so that the balloon, which overlaps them, comes after them in the
  // list.
  for (auto& box : pattern) nodes.push_back(box.get());
  for (tovrane::draw::node_t* node :
       std::initializer_list<tovrane::draw::node_t*>{&band, &frame, &balloon, &health, &charge, &count, &label})
    nodes.push_back(node);
  DrawNodes(nodes, PlainState(), 0xFF304050);
  ASSERT_NE(balloon.text_box(), nullptr);
  // The backdrop is placed from the balloon's centre: (840 + 1120) / 2 = 980.
  EXPECT_EQ(balloon.backdrop_rect().left, 980 - 152);
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "widgets_hud.png", 4, 1.0 / 1000));
}

}  // namespace
