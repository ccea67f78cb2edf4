// The message text layout with a real proportional font: pieces drawn at once and typed graphemes
// sit where drawing the whole line at once puts them, so letters keep the font's own spacing and
// spaces keep their width.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "tlib/releaser.h"
#include "script/message/message_fixture.h"
#include "script/message/message_timing.h"
#include "script/message/layout/message_layout.h"
#include "script/state/message_typing.h"

namespace message_layout_spacing_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

struct Piece {
  std::int32_t x;
  std::u16string text;
};
std::vector<Piece>& Pieces() {
  static std::vector<Piece> pieces;
  return pieces;
}
void Record(const std::int32_t x, std::int32_t, D3DFont*, std::uint32_t, std::uint32_t*, const char16_t* const text,
            const std::int32_t length) {
  Pieces().push_back({x, std::u16string(text, static_cast<std::size_t>(length))});
}

class LayoutSpacingTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    Pieces().clear();
    ASSERT_TRUE(GdiplusStartupShared());  // fonts made without it would stay glyphless
    FontDescription d{};
    d.logfont.lfHeight = 20;
    d.flags = kFontProportional;
    std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
    D3DFont* made = nullptr;
    ASSERT_EQ(D3DFont::CreateShared(&made, d, 0), S_OK);
    font_ = std::shared_ptr<D3DFont>(made, smart_ptr::releaser_t{});
  }
  void TearDown() override {
    font_.reset();
    GdiplusShutdownShared();
    MessageTest::TearDown();
  }
  // Where the pen stands after drawing text as one string.
  std::int32_t Advance(const std::u16string& text) const {
    return static_cast<std::int32_t>(
        D3DFont::Advance(*font_->Shared(), text.data(), text.data() + text.size(), font_->DrawFlags(), nullptr));
  }

  std::shared_ptr<D3DFont> font_;
};

struct SpacingCase {
  const char* name;
  const char16_t* text;
};

class PiecesAtOnceTest : public LayoutSpacingTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(PiecesAtOnceTest, SitWhereTheWholeLineDrawsThem) {
  set_text_draw_time(0.0);
  const std::u16string text = GetParam().text;
  ASSERT_TRUE(layout_message_text(100, 0, 30, text.c_str(), 0xFFFFFFFF, Record, font_.get(), false, nullptr, nullptr));
  ASSERT_GT(Pieces().size(), 1u);  // split into runs, which is where spacing could drift
  std::u16string before;
  for (const Piece& p : Pieces()) {
    EXPECT_EQ(p.x, Pieces()[0].x + Advance(before)) << std::string(p.text.begin(), p.text.end());
    before += p.text;
  }
  EXPECT_EQ(before, text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PiecesAtOnceTest,
    ::testing::Values(SpacingCase{"Words", u"The road north"},
                      SpacingCase{"ColourSpans", u"The [ff4040]red[] road and 42 [80ff80]green hills[]"},
                      SpacingCase{"CombiningMarks", u"Cafe\u0301 re\u0301sume\u0301 at 9 o'clock"},
                      SpacingCase{"KanaWithColour", u"\u5F7C\u306F[ffd040]\u6DF1\u3044[]\u68EE\u3078\u3002"}),
    [](const ::testing::TestParamInfo<SpacingCase>& info) { return std::string(info.param.name); });

TEST_F(LayoutSpacingTest, TypedGraphemesKeepTheFontsSpacingAndTheirSpaces) {
  set_text_draw_time(0.05);
  const std::u16string text = u"lamps along the";
  ASSERT_TRUE(layout_message_text(100, 0, 30, text.c_str(), 0xFFFFFFFF, Record, font_.get(), true, nullptr, nullptr));
  const std::vector<TimedText>& typed = message_typing_state().timed_texts;
  ASSERT_EQ(typed.size(), text.size());
  const std::int32_t space = Advance(u" ");
  EXPECT_GT(space, 0);
  for (std::size_t i = 0; i < typed.size(); ++i)
    EXPECT_EQ(typed[i].x, typed[0].x + Advance(text.substr(0, i))) << i;
  // "s" then " " then "a": the gap before "a" is the s and the space, each its own advance.
  EXPECT_EQ(typed[6].x - typed[4].x, Advance(u"s") + space);
}

}  // namespace

}  // namespace message_layout_spacing_test
