// Text widgets: the codes of numbers, kerning in the layout, the font text's pixel size and
// alignment, and the effect kernels.
#include <cmath>

#include "core/graphic/matrices.h"
#include "device/fonts/d3d_font.h"
#include "gui/widget/font_text.h"
#include "gui/widget/image_text.h"
#include "gui/widget/text_effects.h"
#include "gui/widget/widget_fixture.h"
#include "support/test_names.h"

namespace {

using widget_test::WidgetTest;

// A glyph entry or a kerning entry of a character-code record.
struct entry_t {
  // 0 or more is a glyph, with 0 to 9 for the digits and 10 for the number prefix; -1 is kerning.
  std::int32_t code;
  std::int32_t image_or_pair;  // image id, or first << 16 | second for kerning (code -1)
  // A kerning entry uses only x_offset, as the change in distance; its advance and width are never
  // written.
  float x_offset, advance, width;
};

class TextTest : public WidgetTest {
 protected:
  // One record per call, up to six entries.
  void WriteCodes(const std::vector<std::pair<std::int32_t, std::vector<entry_t>>>& records) {
    test_support::FldFile file;
    // The font id takes 4 bytes and each entry 20, so six entries fill the record exactly and a
    // seventh would start at its end.
    file.record_size = 124;
    for (const auto& [font, entries] : records) {
      test_support::FldRecord record(124);
      record.Set(0, font);
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const entry_t& e = entries[i];
        const std::size_t at = 4 + 20 * i;
        record.Set(at, e.code);
        if (e.code >= 0) {
          record.Set(at + 4, e.image_or_pair).Set(at + 8, e.x_offset).Set(at + 12, e.advance).Set(at + 16, e.width);
        } else {
          // The pair is split into two 16-bit fields: (1 << 16) | 2 puts 1 at offset 4 of the
          // entry and 2 at offset 6.
          record.Set(at + 4, static_cast<std::uint16_t>(e.image_or_pair >> 16));
          record.Set(at + 6, static_cast<std::uint16_t>(e.image_or_pair & 0xFFFF));
          record.Set(at + 8, e.x_offset);
        }
      }
      file.Add(record);
    }
    WriteLoose("data/btChCode.dat", file.Bytes());
  }
};

TEST_F(TextTest, NumbersBecomeDigitCodesAfterThePrefix) {
  tovrane::widget::image_text_t text(900, D3DXVECTOR2(0, 0), 1.0, 1.0f);
  // Zero must still give one digit, not an empty text.
  text.set_number(0);
  text.prepare(PlainState());
  EXPECT_EQ(text.codes(), (std::vector<std::uint32_t>{0}));
  text.set_number(1205);
  text.prepare(PlainState());
  EXPECT_EQ(text.codes(), (std::vector<std::uint32_t>{1, 2, 0, 5}));
  // The prefix is set without giving the number again: the text keeps 1205 and puts code 10 before
  // its digits.
  text.set_number_prefix();
  text.prepare(PlainState());
  EXPECT_EQ(text.codes(), (std::vector<std::uint32_t>{10, 1, 2, 0, 5}));
}

TEST_F(TextTest, GlyphsAdvanceWithKerningAndTheTextEndsAtTheLastWidth) {
  // No picture files are written for d1 and d2, as only the layout is checked.
  WriteImageTable({{101, 0, -10, 0, 0, 8, 20, "d1"}, {102, 0, -10, 0, 0, 8, 20, "d2"}});
  // Font 901: codes 1 and 2 (advance 10, width 8), the pair (1, 2) closer by 3; a later record
  // overwrites code 2's advance.
  WriteCodes({{901, {{1, 101, 0, 10, 8}, {2, 102, 0, 99, 8}, {-1, (1 << 16) | 2, -3, 0, 0}}},
              {901, {{2, 102, 0, 10, 8}}}});
  tovrane::widget::image_text_t text(901, D3DXVECTOR2(100, 50), 1.0, 1.0f);
  text.set_align(-1, 1).set_number(1212);
  text.prepare(PlainState());
  ASSERT_EQ(text.glyphs().size(), 4u);
  // 10, 10 - 3, 10, 10 - 3, with the last glyph's width 8 in place of its advance.
  EXPECT_FLOAT_EQ(text.total_advance(), 32.0f);
  // The expected start lies 0.15 to the right of the position's 100.
  const float x0 = 100.15f;
  EXPECT_FLOAT_EQ(text.glyphs()[0].picture->position().x, x0);
  EXPECT_FLOAT_EQ(text.glyphs()[1].picture->position().x, x0 + 10 - 3);
  // Only the pair (1, 2) has kerning. From the 2 to the next 1 the full advance of 10 counts, 7 +
  // 10 = 17, and the last 2 follows at 17 + 7 = 24.
  EXPECT_FLOAT_EQ(text.glyphs()[2].picture->position().x, x0 + 17);
  EXPECT_FLOAT_EQ(text.glyphs()[3].picture->position().x, x0 + 24);
  EXPECT_EQ(text.glyphs()[0].picture->position().y, 50.0f);
}

struct align_case_t {
  const char* name;
  std::int32_t vertical;
  float factor;  // of the measured height above the position
};

class FontTextAlignTest : public TextTest, public testing::WithParamInterface<align_case_t> {};

TEST_P(FontTextAlignTest, TheTextSitsAFractionOfItsHeightAboveThePosition) {
  tovrane::widget::font_text_t text(24, D3DXVECTOR2(300, 300), 0xFFFFFFFF, 1.0);
  text.set_text(tovrane::to_basic_string_t(u"Agh")).set_align(-1, GetParam().vertical);
  text.prepare(PlainState());
  ASSERT_NE(text.font(), nullptr);
  // Must be the same three letters as the widget's text, since the expected offset comes from
  // measuring them separately with the widget's own font.
  const WCHAR* begin = u"Agh";
  const SIZE size =
      D3DFont::MeasureSegments(*text.font()->Shared(), nullptr, begin, begin + 3, text.draw_flags & ~7u, nullptr, {});
  // The offset is rounded to whole pixels: a height of 24 at 0.45 is 10.8 and gives -11. For the
  // top alignment the product is -0.0, which compares equal to 0.
  EXPECT_EQ(text.offset_y(), std::nearbyint(-static_cast<float>(size.cy) * GetParam().factor));
  EXPECT_EQ(text.offset_x(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontTextAlignTest,
                         testing::Values(align_case_t{"centre_0", 0, 0.45f}, align_case_t{"alignment_1", 1, 0.8f},
                                         align_case_t{"bottom_2", 2, 1.0f}, align_case_t{"top_minus_1", -1, 0.0f}),
                         test_support::ByName());

TEST_F(TextTest, ThePixelSizeFollowsTheScaleAlongTheTextsVertical) {
  tovrane::widget::font_text_t text(20, D3DXVECTOR2(0, 0), 0xFFFFFFFF, 1.0);
  text.set_text(tovrane::to_basic_string_t(u"x"));
  D3DXMATRIX scaled;
  D3DXMatrixScaling(&scaled, 1.0f, 2.0f, 1.0f);
  tovrane::draw::state_t state = PlainState();
  state.transform = tovrane::graphic::make_shared_matrix(scaled);
  text.prepare(state);
  // The vertical factor of 2 doubles the size, 20 x 2 = 40.
  EXPECT_EQ(text.pixel_size(), 40u);
  D3DXMATRIX turn, turned;
  D3DXMatrixScaling(&scaled, 2.0f, 1.0f, 1.0f);
  D3DXMatrixRotationZ(&turn, static_cast<float>(M_PI / 2));
  // The scale stands first in the product, so it is applied before the quarter turn: the factor of
  // 2 along x ends up along the screen's vertical, and the size is 40 again.
  D3DXMatrixMultiply(&turned, &scaled, &turn);
  state.transform = tovrane::graphic::make_shared_matrix(turned);
  text.prepare(state);
  EXPECT_EQ(text.pixel_size(), 40u);
  // Back under a plain state the size returns to 20, so each prepare works from the nominal size
  // and not from the last result.
  text.prepare(PlainState());
  EXPECT_EQ(text.pixel_size(), 20u);
}

TEST(TextEffects, TheOutlineSwitchesKernelsAtHeight25) {
  const auto* small = tovrane::widget::effect_kernel(2, 24);
  const auto* large = tovrane::widget::effect_kernel(2, 25);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  // Compares addresses: heights 24 and 25 must lead to two different kernels, not to one scaled
  // kernel.
  EXPECT_NE(small, large);
  EXPECT_EQ(small->offsets[0], (std::array<float, 2>{0.0f, -1.0f}));
  EXPECT_EQ(large->offsets[0], (std::array<float, 2>{-0.92f, -0.38f}));
  EXPECT_EQ(tovrane::widget::effect_kernel(3, 30)->offsets.size(), 43u);
  EXPECT_EQ(tovrane::widget::effect_kernel(3, 20)->offsets.size(), 16u);
  // A kind without a kernel gives null, so a caller must check before using the result.
  EXPECT_EQ(tovrane::widget::effect_kernel(4, 20), nullptr);
}

TEST(TextEffects, AHalfTransparentTextGetsAFainterEffectThanProportional) {
  const auto& kernel = *tovrane::widget::effect_kernel(2, 30);
  const std::uint32_t opaque = tovrane::widget::effect_alpha(255, kernel);
  const std::uint32_t half = tovrane::widget::effect_alpha(0x80, kernel);
  // 255 / sqrt(8) is 90.16 and truncates to 90.
  EXPECT_EQ(opaque, static_cast<std::uint32_t>(255 / std::sqrt(8.0)));
  // Proportional fading would give 90 x 128 / 255 = 45 in whole numbers, so the effect must end
  // between 1 and 44.
  EXPECT_LT(half, opaque * 0x80 / 255);
  EXPECT_GT(half, 0u);
}

TEST(TextEffects, OffsetsGrowWithTheFontHeight) {
  const auto& kernel = *tovrane::widget::effect_kernel(1, 48);
  // Height 96 counts only as 80: the unscaled 1.5 would otherwise become 1.5 x 96 / 20 = 7.2 and
  // not 6.
  const auto& at96 = tovrane::widget::scaled_offsets(kernel, 96);
  EXPECT_FLOAT_EQ(at96[4][0], 6.0f);  // 1.5 x 80 / 20
  // Scaling by 12 / 20 alone would shrink the offset to 0.9; the expected 3.0 is 1.5 times the
  // factor 2.
  const auto& at12 = tovrane::widget::scaled_offsets(kernel, 12);
  EXPECT_FLOAT_EQ(at12[4][0], 3.0f);  // small fonts keep a factor of up to 2
}

}  // namespace
