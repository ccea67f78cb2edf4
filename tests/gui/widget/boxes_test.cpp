// The widget base and the boxes: alpha scaling, revisions, the gradation's bands, the frame
// box's alpha, the image box's picture folder and filtering, and the line after a device reset.
#include <cmath>
#include <limits>

#include "device/d3d/d3d_application.h"
#include "device/d3d/graphic_texture.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/widget/boxes.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/image_box.h"
#include "gui/widget/line_segment.h"
#include "gui/widget/widget_draw.h"
#include "gui/widget/widget_fixture.h"
#include "support/test_names.h"

namespace {

using tovrane::widget::directional_t;
using tovrane::widget::rect_t;
using widget_test::WidgetTest;

// Stands for a value left open: an endless fade for the gradation, and centred offsets and the
// picture's own size in an image table row.
constexpr float kBoxNaN = std::numeric_limits<float>::quiet_NaN();

struct alpha_case_t {
  const char* name;
  D3DCOLOR color;
  double widget_alpha;
  D3DCOLOR expected;
};

class AlphaScaling : public testing::TestWithParam<alpha_case_t> {};

// The parent's alpha stays at 1, so only the widget's own factor varies. 0xFF at 0.5 is 127.5 and
// truncates to 0x7F; 0x80 at 2.0 is 256 and clamps to 0xFF instead of wrapping to 0. The red,
// green and blue bytes must come through unchanged.
TEST_P(AlphaScaling, ScalesTruncatesAndClampsTheAlphaByte) {
  const alpha_case_t& c = GetParam();
  const D3DCOLOR scaled = tovrane::widget::scale_alpha(c.color, c.widget_alpha, 1.0);
  EXPECT_EQ(scaled, c.expected);
  // Visibility hangs on the alpha byte alone: 0x00FF8040 still carries colour but counts as
  // invisible.
  EXPECT_EQ(tovrane::widget::visible(scaled), (c.expected >> 24) != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlphaScaling,
    testing::Values(alpha_case_t{"colour_alpha_0", 0x00FF8040, 1.0, 0x00FF8040},
                    alpha_case_t{"widget_alpha_0", 0xFFFF8040, 0.0, 0x00FF8040},
                    alpha_case_t{"alpha_2_clamps", 0x80FF8040, 2.0, 0xFFFF8040},
                    alpha_case_t{"half_truncates", 0xFFFF8040, 0.5, 0x7FFF8040},
                    alpha_case_t{"exactly_one_keeps", 0x12345678, 1.0, 0x12345678}),
    test_support::ByName());

TEST_F(WidgetTest, ASolidBoxWithAnInvisibleColourDrawsNothing) {
  tovrane::widget::solid_box_t box({100, 100, 200, 200}, 0x00FFFFFF, 1.0);
  DrawNodes({&box}, PlainState());
  EXPECT_EQ(Pixel(150, 150), 0xFF000000u);
  // Swaps the reason for hiding: the colour is now opaque and the widget's alpha is 0, so each of
  // the two factors is shown to hide the box by itself.
  box.set_color(0xFFFFFFFF).set_alpha(0.0);
  DrawNodes({&box}, PlainState());
  EXPECT_EQ(Pixel(150, 150), 0xFF000000u);
  box.set_alpha(1.0);
  DrawNodes({&box}, PlainState());
  EXPECT_EQ(Pixel(150, 150), 0xFFFFFFFFu);
  // The rectangle is half open: from 100 to 200 it covers pixels 100 to 199, so 99 and 200 keep
  // the background.
  EXPECT_EQ(Pixel(99, 150), 0xFF000000u);
  EXPECT_EQ(Pixel(199, 199), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(200, 150), 0xFF000000u);
}

TEST_F(WidgetTest, AnEqualRectangleMovesNoRevisionAndSettersChain) {
  tovrane::widget::solid_box_t box({1, 2, 3, 4}, 0xFFFFFFFF, 1.0);
  // The counters are read after construction, so the test holds whatever values a new box starts
  // with.
  const std::uint32_t layout = box.layout_revision, look = box.look_revision;
  box.set_rect({1, 2, 3, 4}).set_color(0xFFFFFFFF).set_alpha(1.0);
  EXPECT_EQ(box.layout_revision, layout);
  EXPECT_EQ(box.look_revision, look);
  // One coordinate and one colour bit differ. Layout and look are counted apart, and each must
  // move by exactly one, so a change of colour does not pass for a change of layout.
  box.set_rect({1, 2, 3, 5}).set_color(0xFFFFFFFE);
  EXPECT_EQ(box.layout_revision, layout + 1);
  EXPECT_EQ(box.look_revision, look + 1);
}

struct gradation_case_t {
  const char* name;
  directional_t dir;
  float fade;
  int near_x, near_y;  // a pixel near the solid side
  int far_x, far_y;    // a pixel next to the second colour's edge
  bool near_solid;     // the near pixel is pure first colour
  bool far_faded;      // the far pixel leans to the second colour
};

class GradationTest : public WidgetTest, public testing::WithParamInterface<gradation_case_t> {};

TEST_P(GradationTest, TheBandsFollowTheFadeLength) {
  const gradation_case_t& c = GetParam();
  // 100 x 100 from white (first) to black (second) over black.
  tovrane::widget::gradation_box_t box({100, 100, 200, 200}, c.dir, 0xFFFFFFFF, 0xFF0000FF, 1.0, c.fade);
  DrawNodes({&box}, PlainState());
  const test_support::Picture frame = Frame();
  // Both pixels come from one captured frame, indexed row by row.
  const auto at = [&frame](int x, int y) { return frame.pixels[static_cast<std::size_t>(y * frame.width + x)]; };
  EXPECT_EQ(at(c.near_x, c.near_y) == 0xFFFFFFFFu, c.near_solid) << std::hex << at(c.near_x, c.near_y);
  const std::uint32_t far = at(c.far_x, c.far_y);
  // The second colour, 0xFF0000FF, is opaque blue. Blue is full at both ends of the blend, so it
  // is the drop in red that tells a faded pixel from a white one.
  EXPECT_EQ((far & 0xFF) > 0xF0 && ((far >> 16) & 0xFF) < 0x20, c.far_faded) << std::hex << far;
}

// The fade ends at the edge the direction names. Up with 40 blends over y 100 to 140 and leaves
// 140 to 200 solid, so y 190 is pure white. A fade of 400 is limited to the box's 100 pixels: even
// the first row is already slightly blended and the last one is almost blue. With NaN both pixels
// stay white.
INSTANTIATE_TEST_SUITE_P(
    Cases, GradationTest,
    testing::Values(gradation_case_t{"up_band_of_40", directional_t::up, 40.0f, 150, 190, 150, 100, true, true},
                    gradation_case_t{"right_band_of_40", directional_t::right, 40.0f, 110, 150, 199, 150, true, true},
                    gradation_case_t{"fade_longer_than_the_box_no_solid_band", directional_t::down, 400.0f, 150, 100,
                                     150, 199, false, true},
                    gradation_case_t{"nan_all_first_colour", directional_t::left, kBoxNaN, 199, 150, 100, 150, true,
                                     false}),
    test_support::ByName());

TEST_F(WidgetTest, AFrameBoxDrawsAtMostFullyOpaqueAndNothingAtZero) {
  tovrane::widget::frame_box_t box({200, 200, 400, 300});
  box.set_alpha(3.0);
  DrawNodes({&box}, PlainState());
  EXPECT_EQ(box.appearance()->alpha, 1.0f);
  // The appearance takes its width from the rectangle: 400 - 200.
  EXPECT_EQ(box.appearance()->size[0], 200.0f);
  EXPECT_NE(Pixel(300, 250), 0xFF000000u);
  box.set_alpha(0.0);
  DrawNodes({&box}, PlainState());
  EXPECT_EQ(Pixel(300, 250), 0xFF000000u);
}

TEST_F(WidgetTest, AFrameBoxMadeAfterTheVariantSwitchStandsOnTheBackdrop) {
  tovrane::widget::frame_variant_switch = 1;
  const tovrane::widget::frame_box_t varied({0, 0, 10, 10});
  // The switch is shared by all frame boxes and read when one is made, so the first box keeps 1
  // after this line. Setting it back also keeps the variant out of later tests.
  tovrane::widget::frame_variant_switch = 0;
  const tovrane::widget::frame_box_t plain({0, 0, 10, 10});
  EXPECT_EQ(varied.appearance()->variant, 1);
  EXPECT_EQ(plain.appearance()->variant, 0);
}

TEST_F(WidgetTest, TheSpritePrefixInCapitalsLoadsFromTheSpriteFolder) {
  WritePicture("sprite/mark.png", 4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000));
  WriteImageTable({{7, kBoxNaN, kBoxNaN, 0, 0, kBoxNaN, kBoxNaN, "..\\SPRITE\\mark.png"}});
  const tovrane::widget::image_box_t box(7, D3DXVECTOR2(50, 50), 1.0, 1.0f);
  ASSERT_NE(box.texture(), nullptr);
  const std::u16string name(box.texture()->file_name.c_str());
  // The search is case-sensitive, so the folder must appear in small letters although the table
  // spells it in capitals.
  EXPECT_NE(name.find(u"sprite"), std::u16string::npos);
  EXPECT_EQ(name.find(u"bmp"), std::u16string::npos);
  // A file name alone does not show that the picture was read, so the Direct3D texture is checked
  // too.
  ASSERT_NE(box.texture()->texture, nullptr);
  // NaN offsets centre the 4 x 4 picture on the position.
  EXPECT_EQ(box.local_quad(), (rect_t{-2, -2, 2, 2}));
}

TEST_F(WidgetTest, AScaledImageBoxFiltersLinearlyAndAnUnscaledOneKeepsThePoints) {
  // Black and white columns of a 2 x 1 picture.
  WritePicture("bmp/stripes.png", 2, 1, {0xFF000000, 0xFFFFFFFF});
  WriteImageTable({{3, 0, 0, 0, 0, 2, 1, "stripes"}});
  tovrane::widget::image_box_t box(3, D3DXVECTOR2(100, 100), 1.0, 1.0f);
  DrawNodes({&box}, PlainState(), 0xFF808080);
  EXPECT_EQ(Pixel(100, 100), 0xFF000000u);
  EXPECT_EQ(Pixel(101, 100), 0xFFFFFFFFu);
  box.set_scale(8.0f);
  DrawNodes({&box}, PlainState(), 0xFF808080);
  // At scale 8 the picture covers 16 x 8 pixels and its columns meet at x = 108. Point sampling
  // would leave pixel 107 pure black; linear filtering mixes it to a grey.
  const std::uint32_t middle = Pixel(107, 102);
  EXPECT_GT(middle & 0xFF, 0x10u);
  EXPECT_LT(middle & 0xFF, 0xF0u);
  // The draw must put point filtering back, or later unscaled pictures would be blurred. Starting
  // from 0, which is D3DTEXF_NONE, makes the check fail if the query writes nothing.
  DWORD filter = 0;
  Device()->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
}

TEST_F(WidgetTest, ALineStillDrawsAfterADeviceReset) {
  tovrane::widget::line_segment_t line(D3DXVECTOR2(100, 100), D3DXVECTOR2(300, 100), 0xFFFFFFFF, 3.0f, 1.0);
  ASSERT_NE(line.line(), nullptr);
  DrawNodes({&line}, PlainState());
  EXPECT_NE(Pixel(200, 100), 0xFF000000u);
  // Works on a copy, so a reset that writes into its parameters leaves the application's own
  // alone. The unchanged values keep the back buffer's size, and the same pixel can be compared
  // again.
  D3DPRESENT_PARAMETERS p = tovrane::GetD3DApplication()->present_parameters;
  ASSERT_EQ(tovrane::D3DApplication::Reset(&p), D3D_OK);
  DrawNodes({&line}, PlainState());
  EXPECT_NE(Pixel(200, 100), 0xFF000000u);
}

}  // namespace
