#include "platform/kernel/wide_regex.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(WideRegex, ReplacesWithGroupsOverUtf16Text) {
  const platform::WideRegex tag(u"<w([^>]+)>");
  EXPECT_EQ(tag.ReplaceAll(u"<wab> <wc>", u"$1"), u"ab c");
  // A character outside the basic plane is one character to the pattern.
  EXPECT_EQ(platform::WideRegex(u"<x.>").ReplaceAll(u"<x\U0001F600>", u"[$&]"), u"[<x\U0001F600>]");
  EXPECT_EQ(tag.ReplaceAll(u"", u"$1"), u"");
}

TEST(WideRegex, APatternThatDoesNotCompileThrows) {
  EXPECT_THROW(platform::WideRegex(u"[unclosed"), std::regex_error);
}

}  // namespace
