/*
 * Checks how text is cut into grapheme segments, once with the ICU library and once with a
 * built-in rule, and notes where the two differ. The walks report half-open index ranges to a
 * callback, which returns true to go on and false to stop. segments() and split() turn those
 * callbacks into lists and text that can be compared; split() also covers line breaks and
 * bracketed spans. The ICU switch outlives a single test, so the fixture sets it before each test
 * and puts it back afterwards.
 */
#include "tlib/text/grapheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GRAPHEME::SSEGMENT;

// Every test runs with ICU and with the built-in rule.
class Grapheme : public testing::TestWithParam<bool> {
 protected:
  // The parameter means "with ICU" but the switch means "without", hence the negation.
  void SetUp() override { GRAPHEME::test::ForceIcuAbsent(!GetParam()); }
  // Lets the library be used again, so that tests outside this fixture, such as the binding test
  // at the end, do not find it switched off.
  void TearDown() override { GRAPHEME::test::ForceIcuAbsent(false); }
  bool with_icu() const { return GetParam(); }
};

// The positions count UTF-16 units and the end is exclusive, so a surrogate pair at the start of
// the text is {0, 2}.
std::vector<std::pair<int, int>> segments(const std::u16string& text) {
  std::vector<std::pair<int, int>> out;
  GRAPHEME::CountGraphemes(text.c_str(), static_cast<int>(text.size()), [&](const SSEGMENT& s) {
    out.emplace_back(s.start, s.end);
    return true;
  });
  return out;
}

// A record of everything SplitGraphemes reports, as text: "s(a)" segments, "n" line breaks
// with their span, "[93:word]" spans.
std::u16string split(const std::u16string& text, bool brackets, int* result = nullptr) {
  std::u16string log;
  // Maps an opening bracket to the closer that ends its span; 0 means the character opens nothing.
  const GRAPHEME::Selector selector = [](int ch) { return ch == '[' ? ']' : ch == '{' ? '}' : 0; };
  const int r = GRAPHEME::SplitGraphemes(
      text.c_str(), static_cast<int>(text.size()),
      [&](const SSEGMENT& s) {
        log += u"s(" + text.substr(s.start, s.end - s.start) + u")";
        return true;
      },
      [&](const SSEGMENT& s) {
        // Writes the length as one digit, so CR LF is logged as n2 and a single line break as n1.
        log += u"n" + std::u16string(1, static_cast<char16_t>(u'0' + (s.end - s.start)));
        return true;
      },
      brackets ? &selector : nullptr,
      [&](int code, const SSEGMENT& s) {
        // The code reported for a span is its closing bracket, so [red] is logged as "[]:red]".
        log += u"[" + std::u16string(1, static_cast<char16_t>(code)) + u":" + text.substr(s.start, s.end - s.start) + u"]";
        return true;
      });
  if (result) *result = r;
  return log;
}

TEST_P(Grapheme, CrLfReachesLineBreakOnce) {
  // Splitting joins CR LF into one line break in both modes, although the built-in rule counts the
  // two units as separate segments below.
  EXPECT_EQ(split(u"a\r\nb", false), u"s(a)n2s(b)");
  if (with_icu())
    EXPECT_EQ(segments(u"a\r\nb"), (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {3, 4}}));
  else
    EXPECT_EQ(segments(u"a\r\nb"), (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}}));
}

TEST_P(Grapheme, CombiningMarkJoinsItsBase) {
  const std::u16string text = u"e\u0301x";
  EXPECT_EQ(segments(text), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
  // The code point reported for the segment is that of its base letter; the mark at index 1 does
  // not change it.
  const auto cp = GRAPHEME::GetSegmentCodePoint(text.c_str(), 2);
  EXPECT_EQ(cp.code_point, u'e');
  EXPECT_EQ(cp.status, 100);
  // A text that starts with a combining mark has no base to report, so the call fails.
  EXPECT_EQ(GRAPHEME::GetSegmentCodePoint(u"\u0301x", 2).status, E_FAIL);
}

TEST_P(Grapheme, SurrogatePairIsOneSegment) {
  const std::u16string text = u"\U0001F600a";
  EXPECT_EQ(segments(text), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
  // The two surrogate halves are combined into one code point before it is returned.
  EXPECT_EQ(GRAPHEME::GetSegmentCodePoint(text.c_str(), 2).code_point, 0x1F600);
}

TEST_P(Grapheme, BracketedSpans) {
  // The span's text leaves out both brackets, and its letters are not reported as segments as
  // well.
  EXPECT_EQ(split(u"a[red]b", true), u"s(a)[]:red]s(b)");
  EXPECT_EQ(split(u"a[[b", true), u"s(a)s([)s(b)");  // a doubled opener stands for itself
  // A doubled closer inside a span: the first stays content, the second closes the span.
  EXPECT_EQ(split(u"[x]]y]z", true), u"[]:x]]s(y)s(])s(z)");
  int result = 0;
  // A span with no closer runs to the end of the text and is still reported. The return value is
  // what tells the caller it was left open.
  EXPECT_EQ(split(u"a{open", true, &result), u"s(a)[}:open]");
  EXPECT_EQ(result, GRAPHEME::kSpanUnclosed);
}

// A text of one code unit reports what the same unit reports inside a longer text.
TEST_P(Grapheme, OneUnitSplitsAsItDoesAmongOthers) {
  EXPECT_EQ(split(u"a", true), u"s(a)");
  EXPECT_EQ(split(u"\u3042", true), u"s(\u3042)");
  EXPECT_EQ(split(u"\xD800", true), u"s(\xD800)");  // a lone surrogate half
  EXPECT_EQ(split(u"\n", true), u"n1");
  EXPECT_EQ(split(u"\r", true), u"n1");
  EXPECT_EQ(split(u"[", false), u"s([)");
  int result = 0;
  EXPECT_EQ(split(u"[", true, &result), u"[]:]");
  EXPECT_EQ(result, GRAPHEME::kSpanUnclosed);
  // A lone zero unit reports nothing, yet the walk counts as complete and not as an error.
  EXPECT_EQ(split(std::u16string(1, u'\0'), true, &result), u"");
  EXPECT_EQ(result, GRAPHEME::kWalkComplete);
  // The counter keeps growing across walks on this thread, so the test compares the difference and
  // not the value.
  const std::uint64_t before = GRAPHEME::test::WalksOnThisThread();
  split(u"x", false);
  EXPECT_EQ(GRAPHEME::test::WalksOnThisThread() - before, 1u);
}

TEST_P(Grapheme, CountEdgeCases) {
  int calls = 0;
  const auto count = [&](const SSEGMENT&) { return ++calls, true; };
  // A null text is refused even with a positive length, while a length of 0 succeeds without
  // calling back.
  EXPECT_EQ(GRAPHEME::CountGraphemes(nullptr, 3, count), E_INVALIDARG);
  EXPECT_EQ(GRAPHEME::CountGraphemes(u"abc", 0, count), 0);
  EXPECT_EQ(calls, 0);
  // A length of -1 means the text runs to its terminating zero, which gives three calls here.
  EXPECT_EQ(GRAPHEME::CountGraphemes(u"abc", -1, count), 0);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(GRAPHEME::CountGraphemes(u"abc", 3, [&](const SSEGMENT&) { return ++calls, false; }), 100);
  EXPECT_EQ(calls, 1);
}

TEST_P(Grapheme, NulInsideTextEndsOrSkipsWithoutLooping) {
  const std::u16string text(u"a\0b", 3);
  int calls = 0;
  // The callback gives up after 100 calls, so a walk stuck on the zero unit ends as a failed check
  // and not as a hang.
  EXPECT_EQ(GRAPHEME::CountGraphemes(text.c_str(), 3, [&](const SSEGMENT&) { return ++calls < 100; }), 0);
  EXPECT_LE(calls, 3);
  // Compares just the first segment, leaving open what is reported after the zero.
  EXPECT_EQ(split(text, false).substr(0, 4), u"s(a)");
}

// A walk begun from inside another walk's callback (a thread's break iterator is kept between
// walks) leaves the outer walk where it was; walks after a stopped one start afresh.
TEST_P(Grapheme, NestedAndRepeatedWalksKeepTheirPlace) {
  const std::u16string outer = u"ab\u0301c";
  std::vector<std::pair<int, int>> seen, inner;
  GRAPHEME::CountGraphemes(outer.c_str(), static_cast<int>(outer.size()), [&](const SSEGMENT& s) {
    seen.emplace_back(s.start, s.end);
    // Starts a second walk on another text while the outer one is still between segments. Sharing
    // one iterator position would make the outer walk skip or repeat segments.
    inner = segments(u"xy");
    return true;
  });
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {3, 4}}));
  EXPECT_EQ(inner, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  // Stops after the first segment. The next walk, on a different text, must begin at 0 and not
  // where this one was left.
  GRAPHEME::CountGraphemes(outer.c_str(), -1, [](const SSEGMENT&) { return false; });
  EXPECT_EQ(segments(u"\U0001F600z"), (std::vector<std::pair<int, int>>{{0, 2}, {2, 3}}));
}

TEST_P(Grapheme, Utf8Walk) {
  const std::string text = "a\xC3\xA9";  // a, é
  std::vector<std::pair<int, int>> out;
  GRAPHEME::CountGraphemesUtf8(text.data(), text.data() + text.size(), [&](const SSEGMENT& s) {
    out.emplace_back(s.start, s.end);
    return true;
  });
  // Positions are byte offsets here. ICU keeps the two bytes of é together, while the built-in
  // rule reports one segment per byte.
  if (with_icu())
    EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}}));
  else
    EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
}

TEST_P(Grapheme, PrintableSegmentsOnly) {
  const std::u16string text = u"a\tb\u0007c";
  std::u16string out;
  GRAPHEME::CountGraphemes(text.c_str(), -1, GRAPHEME::AppendPrintableSegment(text.c_str(), out));
  // The tab comes out as a space and the control character 0x07 is dropped, so five units become
  // four.
  EXPECT_EQ(out, u"a bc");
}
// Printable ASCII is one segment a unit, walked once (without the break iterator), stopped
// where the callback says; a unit outside it (a mark, CR LF, a control) leaves the rules to say.
TEST_P(Grapheme, PrintableAsciiIsOneSegmentAUnit) {
  std::u16string ascii;
  for (char16_t u = 0x20; u <= 0x7E; ++u) ascii += u;
  std::vector<std::pair<int, int>> each;
  for (int i = 0; i < static_cast<int>(ascii.size()); ++i) each.emplace_back(i, i + 1);
  // Counting walks guards against a text being tried one way and then walked again from the start.
  const std::uint64_t before = GRAPHEME::test::WalksOnThisThread();
  EXPECT_EQ(segments(ascii), each);
  EXPECT_EQ(GRAPHEME::test::WalksOnThisThread() - before, 1u);
  int calls = 0;
  // The callback returns false on its third call, so the walk ends there although the given length
  // is 10.
  EXPECT_EQ(GRAPHEME::CountGraphemes(ascii.c_str(), 10, [&](const SSEGMENT&) { return ++calls < 3; }),
            GRAPHEME::kWalkStopped);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(segments(u"ab\u0301c"), (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {3, 4}}));
  if (with_icu()) {
    EXPECT_EQ(segments(u"a\r\nb"), (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {3, 4}}));
  }
  // Bracket handling still applies when the whole text is printable ASCII: the span is reported as
  // one piece and not letter by letter.
  EXPECT_EQ(split(u"Thirty glyphs, [two]", true), u"s(T)s(h)s(i)s(r)s(t)s(y)s( )s(g)s(l)s(y)s(p)s(h)s(s)s(,)s( )[]:two]");
}

// testing::Bool() supplies false and true, and the name function labels the two runs so that a
// failure shows which mode it came from.
INSTANTIATE_TEST_SUITE_P(IcuAndBuiltIn, Grapheme, testing::Bool(),
                         [](const auto& info) { return info.param ? "icu" : "builtin"; });

// Unlike the tests above, this one has no fallback: it needs an ICU library on the machine and
// fails without one.
TEST(GraphemeIcu, InstalledLibraryBinds) {
  EXPECT_NE(GRAPHEME::GetIcuModule(), nullptr);
  EXPECT_NE(GRAPHEME::GetIcuBreak(), nullptr);
  EXPECT_NE(GRAPHEME::GetIcuCharClasses(), nullptr);
}

}  // namespace
