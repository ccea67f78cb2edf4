// Mark-up spans of drawn text and the walks that measure text and strip its mark-up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "device/fonts/d3d_font.h"
#include "device/fonts/text_markup.h"

namespace text_markup_test {

using namespace device_fonts;

namespace {

TEST(ColourSpan, TakesTheDefaultAlphaAndEmptyRestoresTheDefault) {
  const std::uint32_t half_white = 0x80FFFFFF;
  EXPECT_EQ(ColourFromSpan(u"ff8080", half_white, 0), 0x80FF8080u);
  EXPECT_EQ(ColourFromSpan(u"", half_white, 0), half_white);
  // Eight digits carry their own alpha, so 0x40 replaces the default's 0xFF.
  EXPECT_EQ(ColourFromSpan(u"40123456", 0xFFFFFFFF, 0), 0x40123456u);
  EXPECT_EQ(ColourFromSpan(u"ff0000", half_white, kDrawIgnoreColourTags), half_white);
  // Only the leading hex digits count: ff is read as 0x0000FF, which is blue, and the default
  // alpha is added.
  EXPECT_EQ(ColourFromSpan(u"ffzz", 0xFFFFFFFF, 0), 0xFF0000FFu);
}

TEST(IconColour, WhiteOrGreyByLightnessAtTheColoursAlpha) {
  EXPECT_EQ(IconColour(0x80FF0000, 0), 0x80FFFFFFu);
  // The red, green and blue of the text colour are replaced altogether; only its alpha, 0x80,
  // passes through.
  EXPECT_EQ(IconColour(0x80FF2000, kDrawIconsGrey), 0x807F7F7Fu);
}

TEST(TransformSpan, AngleThenOffsetsInHundredthsOfTheHeight) {
  TextTransform t;
  // With a height of 40, 10 hundredths make 4 and -20 hundredths make -8. The angle is given in
  // degrees and stored in radians.
  ASSERT_TRUE(TransformFromSpan(u"30:10,-20", 40, &t));
  EXPECT_NEAR(t.rotation, 30 * 0.017453292f, 1e-6);
  EXPECT_FLOAT_EQ(t.dx, 4.0f);
  EXPECT_FLOAT_EQ(t.dy, -8.0f);
  // A lone number after the colon is the vertical offset: 25 hundredths of 40 make 10. Reusing t
  // shows that dx is reset from its earlier 4.
  ASSERT_TRUE(TransformFromSpan(u"-5:25", 40, &t));
  EXPECT_FLOAT_EQ(t.dx, 0.0f);
  EXPECT_FLOAT_EQ(t.dy, 10.0f);
  // Text without a number still counts as a transform, with angle 0; only an empty span is
  // refused.
  ASSERT_TRUE(TransformFromSpan(u"x", 40, &t));
  EXPECT_EQ(t.rotation, 0.0f);
  EXPECT_FALSE(TransformFromSpan(u"", 40, &t));
}

// The selector answers with the character that closes the span, or 0 when the character opens none
// under the given flags.
TEST(QualifySelector, OpensSpansByFlags) {
  const GRAPHEME::Selector plain = QualifySelector(0);
  EXPECT_EQ(plain(u'['), u']');
  EXPECT_EQ(plain(u'{'), u'}');
  EXPECT_EQ(plain(u'<'), 0);
  EXPECT_EQ(QualifySelector(kDrawTransformTags)(u'<'), u'>');
  EXPECT_EQ(QualifySelector(kDrawNoMarkup)(u'['), 0);
}

// The buffer is prefilled with # and read back up to the first zero, so a missing or late
// terminator would show up as stray # characters in the result.
std::u16string Strip(std::u16string_view text, int length, std::uint32_t flags = 0) {
  std::u16string out(static_cast<std::size_t>(length), u'#');
  D3DFont::StripMarkup(out.data(), length, text.data(), text.data() + text.size(), flags);
  return std::u16string(out.c_str());
}

TEST(StripMarkup, DropsSpansNormalisesLineEndsAndStopsAtTheRoom) {
  // The room includes the terminator: 4 units hold a, b and the line feed that replaces the \r\n
  // pair, leaving no place for c.
  EXPECT_EQ(Strip(u"a[ff0000]b\r\nc", 4), u"ab\n");
  EXPECT_EQ(Strip(u"a[ff0000]b\r\nc", 32), u"ab\nc");
  // A doubled bracket stands for one literal bracket and opens no span.
  EXPECT_EQ(Strip(u"[[x{1}y", 32), u"[xy");
  EXPECT_EQ(Strip(u"[ff0000]x", 32, kDrawNoMarkup), u"[ff0000]x");
  EXPECT_EQ(Strip(u"x<30>y", 32), u"x<30>y");
  EXPECT_EQ(Strip(u"x<30>y", 32, kDrawTransformTags), u"xy");
}

TEST(MeasureSegments, TwoLinesAreTwiceTheHeightAndEmptyTextIsOneLine) {
  D3DFont::SSharedObject o;
  // A negative height counts by its size, so two lines come to 2 * 20 = 40.
  o.description.logfont.lfHeight = -20;
  o.description.logfont.lfCharSet = 1;
  o.advance = 20;
  o.ascii_rects.assign(95, RECT{0, 0, 12, 20});
  int lines = 0;
  const std::u16string text = u"ab\ncd";
  SIZE size = D3DFont::MeasureSegments(o, nullptr, text.data(), text.data() + text.size(), 0, &lines, nullptr);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(size.cy, 40);
  EXPECT_EQ(size.cx, 20);  // two half advances
  size = D3DFont::MeasureSegments(o, nullptr, text.data(), text.data(), 0, &lines, nullptr);
  EXPECT_EQ(size.cx, 0);
  EXPECT_EQ(size.cy, 0);
  // Line count and height part ways for empty text: one line is reported although the height is 0.
  EXPECT_EQ(lines, 1);
  const std::u16string wide = u"\u3042\u3044";
  // Each of the two kana takes a full advance, 2 * 20. The null line-count pointer shows that this
  // output is optional.
  EXPECT_EQ(D3DFont::MeasureSegments(o, nullptr, wide.data(), wide.data() + 2, 0, nullptr, nullptr).cx, 40);
}

TEST(MeasureSegments, AsciiFontsUseTheirRectanglesAndIconsCountOnlyWithTheFlagAndASheet) {
  D3DFont::SSharedObject o;
  o.description.logfont.lfHeight = 16;
  o.description.logfont.lfCharSet = 0;
  o.advance = 16;
  o.ascii_rects.assign(95, RECT{0, 0, 10, 16});
  const std::u16string text = u"ab{1}";
  const SIZE size = D3DFont::MeasureSegments(o, nullptr, text.data(), text.data() + text.size(), kDrawMeasureIcons,
                                             nullptr, nullptr);
  EXPECT_EQ(size.cx, 18);  // 8 + 8 + the 2-pixel margin; the global sheet has no texture
}

}  // namespace

}  // namespace text_markup_test
