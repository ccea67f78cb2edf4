#include "platform/kernel/wide_regex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

TEST(WideRegex, ReplacesWithGroupsOverUtf16Text) {
  const platform::WideRegex tag(u"<w([^>]+)>");
  EXPECT_EQ(tag.ReplaceAll(u"<wab> <wc>", u"$1"), u"ab c");
  // A character outside the basic plane is one character to the pattern.
  EXPECT_EQ(platform::WideRegex(u"<x.>").ReplaceAll(u"<x\U0001F600>", u"[$&]"), u"[<x\U0001F600>]");
  EXPECT_EQ(tag.ReplaceAll(u"", u"$1"), u"");
}

TEST(WideRegex, SearchesAndWalksMatches) {
  const platform::WideRegex lines(u"[^\n]+");
  EXPECT_TRUE(lines.Search(u"\nab"));
  EXPECT_FALSE(lines.Search(u"\n\n"));
  const std::vector<platform::WideRegex::Match> found = lines.FindAll(u"ab\n\nc\U0001F600\n");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].offset, 0u);
  EXPECT_EQ(found[0].length, 2u);
  EXPECT_EQ(found[1].offset, 4u);
  EXPECT_EQ(found[1].length, 3u);  // a surrogate pair counts as its two units
  // An empty match is reported once and the walk moves on.
  EXPECT_EQ(platform::WideRegex(u"x*").FindAll(u"ab").size(), 3u);
}

TEST(WideRegex, APatternThatDoesNotCompileThrows) {
  EXPECT_THROW(platform::WideRegex(u"[unclosed"), std::invalid_argument);
}

}  // namespace

namespace {

TEST(WideRegex, FormatsAsEcmaScriptDoes) {
  const platform::WideRegex pair(u"(a)(b)?");
  EXPECT_EQ(pair.ReplaceAll(u"xaby", u"[$2$1|$&|$$|$`|$'|$9|$]"), u"x[ba|ab|$|x|y||$]y");
  EXPECT_EQ(pair.ReplaceAll(u"a", u"<$2>"), u"<>");  // a group that took no part is empty
  EXPECT_EQ(platform::WideRegex(u"x*").ReplaceAll(u"ab", u"-"), u"-a-b-");
}

struct LongTextCase {
  const char* name;
  std::u16string pattern;
  std::u16string text;
  std::u16string format;
  std::u16string expected;
};

std::u16string Repeat(std::u16string_view unit, std::size_t count) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) text += unit;
  return text;
}

class WideRegexLongText : public ::testing::TestWithParam<LongTextCase> {};

// A recursive matcher overflows the thread's stack on these, so each runs in a child process.
TEST_P(WideRegexLongText, MatchesTextOfAnyLength) {
  // Other tests leave threads behind: the child starts afresh rather than as a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const LongTextCase& c = GetParam();
  EXPECT_EXIT(
      {
        const bool same = platform::WideRegex(c.pattern).ReplaceAll(c.text, c.format) == c.expected;
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    PatternsInUse, WideRegexLongText,
    ::testing::Values(
        LongTextCase{"LinePrefixes", u"^([*@+!]|&[\\+\\-]?.)+", Repeat(u"&+a", 40000) + u"x", u"", u"x"},
        LongTextCase{"ColourCode", u"\\[[0-9a-zA-Z]*\\]|\\{[0-9a-zA-Z]*\\}", u"[" + Repeat(u"a", 100000) + u"]z", u"",
                     u"z"},
        LongTextCase{"WaitTag", u"<w([^>]+)>", u"<w" + Repeat(u"b", 100000) + u">", u"$1", Repeat(u"b", 100000)},
        LongTextCase{"ShortTags", u"<[dswi][^>]?>", Repeat(u"<d><s1>", 50000) + u"!", u"", u"!"}),
    [](const ::testing::TestParamInfo<LongTextCase>& info) { return std::string(info.param.name); });

}  // namespace
