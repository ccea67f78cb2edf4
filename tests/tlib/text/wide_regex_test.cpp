#include "tlib/text/wide_regex.h"

#include <gtest/gtest.h>

namespace {

TEST(WideRegex, ReplacesWithGroupsOverUtf16Text) {
  const std::wregex tag(L"<w([^>]+)>");
  EXPECT_EQ(tovrane::wregex_replace(u"<wab> <wc>", tag, L"$1"), u"ab c");
  // A character outside the basic plane is one character to the pattern.
  EXPECT_EQ(tovrane::wregex_replace(u"<x\U0001F600>", std::wregex(L"<x.>"), L"[$&]"), u"[<x\U0001F600>]");
  EXPECT_EQ(tovrane::wregex_replace(u"", tag, L"$1"), u"");
}

}  // namespace
