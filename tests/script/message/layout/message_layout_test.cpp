// The message text layout with a recording line routine and fixed widths (10 pixels a character,
// readings their own width): empty texts, words wider than the line, the closing characters of
// text 10, word and digit glue, empty lines, typed colours, speed 0, readings and the classes.
#include "script/message/layout/message_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/fonts/d3d_font.h"
#include "tlib/releaser.h"
#include "script/message/message_fixture.h"
#include "script/message/message_log.h"
#include "script/message/message_timing.h"
#include "script/state/scene_state.h"
#include "script/state/message_typing.h"
#include "tlib/language/localize.h"
#include "tlib/text/grapheme.h"

namespace message_layout_test {

using namespace tovrane::script;

namespace {

using message_test::MessageTest;

// The distance between lines, so the rows of a text starting at y 0 have the keys 0, 40, 80.
constexpr std::int32_t kAdvance = 40;

// One call of the line routine, kept in the order in which the layout made it.
struct Call {
  std::int32_t x, y;
  D3DFont* font;
  std::uint32_t colour;
  std::u16string text;
};
// The line routine is a plain function pointer and can carry no state, so its calls are gathered
// in this shared list. A test must start with it empty.
std::vector<Call>& LayoutCalls() {
  static std::vector<Call> calls;
  return calls;
}
void RecordLayout(const std::int32_t x, const std::int32_t y, D3DFont* const font, const std::uint32_t colour,
            std::uint32_t*, const char16_t* const text, const std::int32_t length) {
  // The text comes as a pointer and a length, so it is copied by length and not up to a
  // terminator.
  LayoutCalls().push_back({x, y, font, colour, std::u16string(text, static_cast<std::size_t>(length))});
}

// Compared by address and never owned here; the window's font2 holds the font.
D3DFont* g_reading_font = nullptr;
std::int32_t g_reading_unit = 15;

// 10 pixels a character outside "[...]" spans (20 for the ideographic space); the reading font's
// characters g_reading_unit.
std::int32_t FixedWidth(const D3DFont* const font, const char16_t* begin, const char16_t* const end) {
  // Without the null test, a null font would equal a g_reading_font that is not set, and ordinary
  // text would be measured at 15 pixels instead of 10.
  const std::int32_t unit = font && font == g_reading_font ? g_reading_unit : 10;
  std::int32_t width = 0;
  bool markup = false;
  for (; begin < end; ++begin) {
    // Brackets and what they enclose add no width: "a[ff0000]b" measures 20. A bracket left open
    // hides the rest of the string.
    if (*begin == u'[') markup = true;
    else if (*begin == u']') markup = false;
    else if (!markup) width += *begin == u'\u3000' ? 2 * unit : unit;
  }
  return width;
}

// The line breaking switches of a language. The defaults are those most tests run with: no wrap,
// and words kept whole.
struct Language {
  bool wrap = false, wrap_given = false, worddivider = true;
};

// The result of one layout: its answer, its two counts and what was drawn at once. Typed text goes
// to the typing state instead and leaves rows empty.
struct Laid {
  bool answer = false;
  std::int32_t lines = 0, segments = 0;
  // The drawn text of each line (by y), in drawing order.
  std::map<std::int32_t, std::u16string> rows;
};

// Makes the layout's results depend on fixed numbers: FixedWidth replaces the font's measure, the
// text column is narrow, and the language comes from info_.
class LayoutTest : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    LayoutCalls().clear();
    message_timing() = {};
    test::SetTextMeasure(FixedWidth);
    set_text_column(3);  // 5 columns of 27 pixels: the wrap limit is x + 135, the hard one x + 175
    SetLanguage({});
  }
  // The measure, the language and the column width are global, so they are put back for the tests
  // that follow. The language override was given the address of info_, which goes away with the
  // fixture.
  void TearDown() override {
    test::SetTextMeasure(nullptr);
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    set_text_column(28);
    // The owner and the borrowed pointer are cleared together; otherwise a later font at the same
    // address would be measured as the reading font.
    current_message_window().font2.reset();
    g_reading_font = nullptr;
    g_reading_unit = 15;
    GRAPHEME::test::ForceIcuAbsent(false);
    MessageTest::TearDown();
  }
  void SetLanguage(const Language& l) {
    info_.wrap[0] = info_.wrap[1] = l.wrap ? 1 : 0;
    info_.wrap_given = l.wrap_given ? 1 : 0;
    info_.worddivider = l.worddivider ? 1 : 0;
    INTERNATIONAL::test::OverrideLocalizeInfo(&info_);
  }
  // Lays out at (0, 0) with a null font and groups the recorded calls by y. The list is emptied in
  // SetUp and not here, so a second Lay in one test also collects the rows of the first.
  static Laid Lay(const char16_t* const text, const bool typing = false, const std::uint32_t colour = 0xFFFFFFFF) {
    Laid out;
    out.answer = layout_message_text(0, 0, kAdvance, text, colour, RecordLayout, nullptr, typing, &out.lines, &out.segments);
    for (const Call& c : LayoutCalls()) out.rows[c.y] += c.text;
    return out;
  }
  // A reading font in the window's slot, measured as g_reading_unit per character.
  void ReadingFont() {
    FontDescription d{};
    d.logfont.lfHeight = 13;
    // One character less than the array holds is copied at most, so the zero from d's
    // initialisation still ends the name.
    std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
    D3DFont* made = nullptr;
    ASSERT_EQ(D3DFont::CreateShared(&made, d, 0), S_OK);
    // The window's slot takes over the reference from CreateShared and releases it through
    // releaser_t.
    current_message_window().font2 = std::shared_ptr<D3DFont>(made, smart_ptr::releaser_t{});
    g_reading_font = made;
  }

  INTERNATIONAL::LocalizeInfoEx info_;
};

using Rows = std::map<std::int32_t, std::u16string>;

// A text under one set of language switches, with its expected rows by y and the expected counts
// of lines and segments.
struct LayoutCase {
  const char* name;
  Language language;
  const char16_t* text;
  Rows rows;
  std::int32_t lines, segments;
};

class LineBreakTest : public LayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LineBreakTest, LinesAsTheLanguageBreaksThem) {
  const LayoutCase& c = GetParam();
  SetLanguage(c.language);
  // A draw time of 0 sends the text straight to RecordLayout, which is where Lay gets its rows
  // from.
  set_text_draw_time(0.0);
  const Laid laid = Lay(c.text);
  EXPECT_TRUE(laid.answer);
  EXPECT_EQ(laid.rows, c.rows);
  EXPECT_EQ(laid.lines, c.lines);
  EXPECT_EQ(laid.segments, c.segments);
}

// The wrap limit is 135 pixels. "hello world " takes 120 and "again" would end at 170, so it moves
// down whole. After "abcdefghij " (110) the digits would end at 160 and move together, although
// "12" alone would fit. The full stop after 13 letters ends at 140: with wrap it may stay, as the
// hard limit is 175; without wrap it moves. A word of 200 pixels is not split while words are kept
// whole. Segments count characters and a colour span as one each, but no line breaks.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreakTest,
    ::testing::Values(
        LayoutCase{"EmptyTextDrawsNothing", {}, u"", {}, 1, 0},
        LayoutCase{"WordWiderThanTheLineIsWholeAndBreaksAfter", {}, u"abcdefghijklmnopqrst uv",
                   {{0, u"abcdefghijklmnopqrst "}, {kAdvance, u"uv"}}, 2, 23},
        LayoutCase{"ClosingCharacterStaysWithinTheHardLimit", {true, false, false}, u"abcdefghijklm.",
                   {{0, u"abcdefghijklm."}}, 1, 14},
        LayoutCase{"ClosingCharacterMovesWithoutWrap", {false, false, false}, u"abcdefghijklm.",
                   {{0, u"abcdefghijklm"}, {kAdvance, u"."}}, 2, 14},
        LayoutCase{"SpaceStaysWithItsWord", {}, u"hello world again",
                   {{0, u"hello world "}, {kAdvance, u"again"}}, 2, 17},
        LayoutCase{"WithoutWordDividerOnlyDigitsStayTogether", {false, false, false}, u"abcdefghij 12345",
                   {{0, u"abcdefghij "}, {kAdvance, u"12345"}}, 2, 16},
        LayoutCase{"WithoutWordDividerWordsBreakAnywhere", {false, false, false}, u"abcdefghijklmnop",
                   {{0, u"abcdefghijklm"}, {kAdvance, u"nop"}}, 2, 16},
        LayoutCase{"TwoLineBreaksAdvanceTwiceAndCountOnce", {}, u"ab\r\n\r\ncd",
                   {{0, u"ab"}, {2 * kAdvance, u"cd"}}, 2, 4},
        LayoutCase{"ColourMarkupReachesTheRoutine", {}, u"a[ff0000]b", {{0, u"a[ff0000]b"}}, 1, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The start of each line, depending on whether the language gives its wrap and on the font's flag.
struct IndentCase {
  const char* name;
  bool wrap_given;
  bool right_align;  // bit 1 of the font's description flags
  const char16_t* text;
  std::vector<std::int32_t> line_xs;  // the x of each display line's first drawing
};

class IndentTest : public LayoutTest, public ::testing::WithParamInterface<IndentCase> {};

TEST_P(IndentTest, LinesStartAtTheirIndentation) {
  const IndentCase& c = GetParam();
  SetLanguage({false, c.wrap_given, true});
  set_text_draw_time(0.0);
  FontDescription d{};
  d.logfont.lfHeight = 27;
  d.flags = c.right_align ? kFontProportional : 0;
  std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
  D3DFont* font = nullptr;
  ASSERT_EQ(D3DFont::CreateShared(&font, d, 0), S_OK);
  // A fixed line height keeps the expected x values independent of the real font's metrics.
  font->Shared()->line_height = 27;
  // Owns the font from here on, so it is also released when an assertion below leaves the test
  // early.
  const std::shared_ptr<D3DFont> held(font, smart_ptr::releaser_t{});
  ASSERT_TRUE(layout_message_text(0, 0, kAdvance, c.text, 0xFFFFFFFF, RecordLayout, font, false, nullptr, nullptr));
  std::map<std::int32_t, std::int32_t> first_x;
  // emplace keeps the first x stored for a y, which is the start of that line, and the map's order
  // then gives the lines from top to bottom.
  for (const Call& call : LayoutCalls()) first_x.emplace(call.y, call.x);
  std::vector<std::int32_t> xs;
  for (const auto& [y, x] : first_x) xs.push_back(x);
  EXPECT_EQ(xs, c.line_xs);
}

// The indentation is 20 pixels. A bracket that is right aligned ends there, so with its width of
// 10 it starts at 10. "abcdef " takes 70 and "ghijklm" another 70, which together pass the limit,
// and the second line is indented like the first.
INSTANTIATE_TEST_SUITE_P(
    Texts, IndentTest,
    ::testing::Values(IndentCase{"GivenWrapIndentsEveryLine", true, false, u"abcdef ghijklm", {20, 20}},
                      IndentCase{"GivenWrapLeavesABracketAtTheStart", true, false, u"(abc", {0}},
                      IndentCase{"GivenWrapIndentsAnIndentedFirstLine", true, false, u"\u3000abc", {20}},
                      IndentCase{"WithoutWrapTheLineStaysAtItsStart", false, false, u"abc", {0}},
                      IndentCase{"RightAlignedFirstCharacterEndsWithTheIndentation", false, true, u"(abc", {10}},
                      IndentCase{"GivenWrapRightAlignsABracket", true, true, u"(abc", {10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, NullTextAnswersTrueWithOneLine) {
  // Segments starts at 7 to show that the count is written even for a null text.
  std::int32_t lines = 0, segments = 7;
  EXPECT_TRUE(layout_message_text(0, 0, kAdvance, nullptr, 0, RecordLayout, nullptr, false, &lines, &segments));
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(segments, 0);
  EXPECT_TRUE(LayoutCalls().empty());
}

// Typed pieces are stored with the routine instead of being drawn. A span replaces the red, green
// and blue but keeps the base alpha 0x80, and "[]" returns to the base colour. Mark-up takes
// neither width nor time: "d" is the fifth piece, at x 40 and due at 0.20, and the page ends at 5
// * 0.05 = 0.25.
TEST_F(LayoutTest, TypedColourSpansAndTheColourCarriesIntoTheNextRun) {
  set_text_draw_time(0.05);
  Lay(u"a[FF0000]b c[]d", true, 0x80FFFFFF);
  const std::vector<TimedText>& t = message_typing_state().timed_texts;
  ASSERT_EQ(t.size(), 5u);
  const std::uint32_t red = 0x80FF0000;
  const std::vector<std::pair<std::u16string, std::uint32_t>> expected = {
      {u"a", 0x80FFFFFF}, {u"b", red}, {u" ", red}, {u"c", red}, {u"d", 0x80FFFFFF}};
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].text, expected[i].first) << i;
    EXPECT_EQ(t[i].colour, expected[i].second) << i;
    EXPECT_DOUBLE_EQ(t[i].due, 0.05 * static_cast<double>(i)) << i;
    EXPECT_EQ(t[i].x, 10 * static_cast<std::int32_t>(i)) << i;
    EXPECT_EQ(t[i].draw, &RecordLayout);
  }
  EXPECT_DOUBLE_EQ(message_typing_state().page_typing_time, 0.25);
  EXPECT_TRUE(LayoutCalls().empty());
}

// The layout splits the text once: the typed pieces of every run come from that one walk.
TEST_F(LayoutTest, TypedTextIsSplitIntoGraphemesOnce) {
  set_text_draw_time(0.05);
  // The counter runs on for the whole thread, so the test looks at the difference.
  const std::uint64_t before = GRAPHEME::test::WalksOnThisThread();
  const Laid laid = Lay(u"one two [FF0000]three four", true);
  EXPECT_EQ(GRAPHEME::test::WalksOnThisThread() - before, 1u);
  EXPECT_GT(laid.lines, 1);
  std::u16string typed;
  for (const TimedText& t : message_typing_state().timed_texts) typed += t.text;
  EXPECT_EQ(typed, u"one two three four");
}

TEST_F(LayoutTest, OpaqueRedAtFullBaseAlpha) {
  set_text_draw_time(0.05);
  Lay(u"[FF0000]a", true);
  ASSERT_EQ(message_typing_state().timed_texts.size(), 1u);
  EXPECT_EQ(message_typing_state().timed_texts[0].colour, 0xFFFF0000u);
}

TEST_F(LayoutTest, SpeedZeroDrawsAtOnceAndLeavesTheEndPoint) {
  set_text_draw_time(0.0);
  // A value no layout here would give, so any write to the end point would show.
  message_timing().cursor_x = -7;
  const Laid laid = Lay(u"abc", true);
  EXPECT_EQ(laid.rows, (Rows{{0, u"abc"}}));
  EXPECT_TRUE(message_typing_state().timed_texts.empty());
  EXPECT_EQ(message_timing().cursor_x, -7);
}

// Typing is off but the draw time is not 0, and this is enough to set the end point. The last
// grapheme starts at 20, and 20 + 20.25 is cut to 40.
TEST_F(LayoutTest, GradualTextDrawnAtOnceMovesTheEndPoint) {
  set_text_draw_time(0.02);
  Lay(u"abc");
  EXPECT_EQ(LayoutCalls().size(), 2u);  // "a", then "bc" glued to it
  EXPECT_EQ(message_timing().cursor_x, static_cast<std::int32_t>(20 + 0.75 * 27));  // the last grapheme's
}

struct ReadingCase {
  const char* name;
  const char16_t* text;
  std::int32_t unit;
  // Measured from the start of the base text, so a reading wider than its base can begin below 0.
  std::vector<std::int32_t> xs;
};

class ReadingTest : public LayoutTest, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(ReadingTest, PlacedOverTheBase) {
  ReadingFont();
  g_reading_unit = GetParam().unit;
  set_text_draw_time(0.0);
  ASSERT_TRUE(layout_message_text(100, 50, kAdvance, GetParam().text, 0xFFFFFFFF, RecordLayout, nullptr, false, nullptr,
                                  nullptr));
  std::vector<std::int32_t> xs;
  // The power of 12 is about 1.002488, so the product is cut to 12514 and the readings lie at y
  // 36, 14 pixels above the base text's y.
  const std::int32_t reading_y = 50 + 12500 - static_cast<std::int32_t>(12483.65 * std::pow(12.0, 0.001));
  for (const Call& c : LayoutCalls()) {
    // The base text is recorded too and is told apart by its font.
    if (c.font != g_reading_font) continue;
    xs.push_back(c.x - 100);
    EXPECT_EQ(c.y, reading_y);
  }
  EXPECT_EQ(xs, GetParam().xs);
}

// Two reading characters of 15 over a base of 60 leave 30 pixels, shared as three gaps of 10: the
// characters start at 10 and at 10 + 15 + 10 = 35. Two of 20 over a base of 20 overhang by 10 on
// both sides and start at -10 and 10.
INSTANTIATE_TEST_SUITE_P(Readings, ReadingTest,
                         ::testing::Values(ReadingCase{"NarrowReadingIsSpreadOut", u"{abcdef/xy}", 15, {10, 35}},
                                           ReadingCase{"WideReadingIsCentred", u"{ab/xy}", 20, {-10, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

// "a" is due at 0 and "b" at 0.05. The reading follows its whole base and takes no time of its
// own, so it shares 0.10 with "c".
TEST_F(LayoutTest, TypedReadingFallsDueWithTheNextGrapheme) {
  ReadingFont();
  set_text_draw_time(0.05);
  Lay(u"{ab/x}c", true);
  const std::vector<TimedText>& t = message_typing_state().timed_texts;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[2].text, u"x");
  EXPECT_EQ(t[2].font.get(), g_reading_font);
  EXPECT_DOUBLE_EQ(t[2].due, 0.10);
  EXPECT_DOUBLE_EQ(t[3].due, 0.10);
}

// Without a device the reading font cannot be made.
TEST(LayoutWithoutDevice, ReadingsAreLeftOut) {
  // This test has no fixture, so it sets the measure and empties the list itself, and puts the
  // global state back at its end.
  test::SetTextMeasure(FixedWidth);
  LayoutCalls().clear();
  set_text_draw_time(0.0);
  EXPECT_TRUE(layout_message_text(0, 0, kAdvance, u"{ab/xy}c", 0xFFFFFFFF, RecordLayout, nullptr, false, nullptr, nullptr));
  std::u16string drawn;
  for (const Call& c : LayoutCalls()) drawn += c.text;
  // Losing the reading costs neither its base nor the text after it, and the layout still answers
  // true.
  EXPECT_EQ(drawn, u"abc");
  EXPECT_EQ(current_message_window().font2, nullptr);
  test::SetTextMeasure(nullptr);
  tovrane::script::test::ResetMessageWindows();
  tovrane::script::test::ResetSceneState();
}

TEST_F(LayoutTest, NoBreakSpaceIsAWordCharacterWithoutIcu) {
  GRAPHEME::test::ForceIcuAbsent(true);
  const char16_t text[] = u"\u00A0a!5";
  // The pairs are half-open ranges of code units: 0 is the no-break space, 1 the letter, 2 the
  // mark and 3 the digit.
  EXPECT_TRUE(is_word_character(text, {0, 1}));
  EXPECT_TRUE(is_word_character(text, {1, 2}));
  EXPECT_FALSE(is_word_character(text, {2, 3}));
  EXPECT_TRUE(is_digit_character(text, {3, 4}));
  EXPECT_FALSE(is_digit_character(text, {0, 1}));
}

TEST_F(LayoutTest, LongTextWithoutBreaksEndsInBoundedTime) {
  set_text_draw_time(0.0);
  std::u16string text(200000, u'a');
  // Seven letters and a space take 80 pixels. The letters of a second word would end at 150, past
  // the limit of 135, so a line holds one word.
  for (std::size_t i = 7; i < text.size(); i += 8) text[i] = u' ';
  std::int32_t lines = 0;
  ASSERT_TRUE(layout_message_text(0, 0, kAdvance, text.c_str(), 0xFFFFFFFF, RecordLayout, nullptr, false, &lines, nullptr));
  EXPECT_EQ(lines, 200000 / 8);  // one word of eight a line
}

}  // namespace

namespace {

// An open colour span is drawn as it stands and counts as one segment after "a" and "b". An open
// brace counts as a single segment with all that follows it.
TEST_F(LayoutTest, UnclosedSpansStayWithinTheText) {
  set_text_draw_time(0.0);
  const Laid laid = Lay(u"ab[ff0000");
  EXPECT_EQ(laid.rows, (Rows{{0, u"ab[ff0000"}}));
  EXPECT_EQ(laid.segments, 3);
  EXPECT_EQ(Lay(u"{ab/xy").segments, 1);
}

}  // namespace

}  // namespace message_layout_test
