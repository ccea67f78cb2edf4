// UTF-16 string calls, case folding and UTF conversion.
#include "platform/kernel/strings.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {
// Checks the UTF-16 string calls for lengths, bounded copies, comparison, number parsing and
// conversion to and from UTF-8. Most cases sit on an edge: a buffer exactly full, a null pointer,
// a number out of range or bytes that are not valid text. Sizes count units and include room for
// the terminator, so a buffer of four holds three characters.
TEST(Strings, LengthsAndBoundedCopies) {
  EXPECT_EQ(lstrlenW(u"abc"), 3);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  WCHAR buffer[4];
  lstrcpynW(buffer, u"abcdef", 4);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  lstrcpynW(buffer, u"ab", 4);
  EXPECT_EQ(std::u16string(buffer), u"ab");
}

TEST(Strings, CaseInsensitiveComparisonFoldsCase) {
  EXPECT_EQ(lstrcmpiW(u"Main", u"main"), 0);
  EXPECT_EQ(lstrcmpiW(u"\u00C9T\u00C9", u"\u00E9t\u00E9"), 0);
  // Folding decides the order here: c comes before d, whereas by raw code a (0x61) would come
  // after A (0x41).
  EXPECT_LT(lstrcmpiW(u"abc", u"ABD"), 0);
  EXPECT_GT(lstrcmpiW(u"b", u"A"), 0);
  EXPECT_EQ(lstrcmpiA("Save\\SAVE001.dat", "save\\save001.DAT"), 0);
  // Only the first five units are compared, and the texts differ after the underscore.
  EXPECT_EQ(_wcsnicmp(u"LANG_en", u"lang_fr", 5), 0);
  EXPECT_NE(lstrcmpW(u"Main", u"main"), 0);
}

// Texts equal under the folded comparison have one folding, also where it changes the length.
TEST(Strings, FoldedTextKeysTheFoldedComparison) {
  const std::u16string texts[] = {u"Stra\u00DFe", u"STRASSE", u"strasse", u"\u00C9t\u00E9", u"\u00E9T\u00C9", u"Strase", u""};
  for (const std::u16string& a : texts)
    for (const std::u16string& b : texts)
      EXPECT_EQ(platform::FoldedText(a) == platform::FoldedText(b), platform::EqualsFolded(a, b))
          << platform::Utf16ToUtf8(a) << " / " << platform::Utf16ToUtf8(b);
  EXPECT_EQ(platform::FoldedText(u"Stra\u00DFe"), u"strasse");
}

TEST(Strings, StrsafeCopyTruncatesAndSaysSo) {
  WCHAR buffer[4];
  EXPECT_EQ(StringCchCopyW(buffer, 4, u"abc"), S_OK);
  // The buffer is already full with abc and its terminator, so the append fails and leaves the
  // text alone.
  EXPECT_EQ(StringCchCatW(buffer, 4, u"d"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(StringCchCopyW(buffer, 0, u"x"), STRSAFE_E_INVALID_PARAMETER);
  std::size_t length = 9;
  // Four units are searched and none is the terminator, so the length is refused.
  EXPECT_EQ(StringCchLengthW(u"abcd", 4, &length), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchLengthW(u"abc", 4, &length), S_OK);
  EXPECT_EQ(length, 3u);
}

TEST(Strings, NumbersParseWithThirtyTwoBitLongs) {
  WCHAR* end = nullptr;
  const WCHAR text[] = u"  -42xyz";
  EXPECT_EQ(wcstol(text, &end, 10), -42);
  // Two blanks, the sign and two digits make five units read.
  EXPECT_EQ(end, text + 5);
  EXPECT_EQ(wcstol(u"0x1F", nullptr, 0), 31);
  // The result stops at 2^31 - 1 even where the platform's own long has 64 bits.
  EXPECT_EQ(wcstol(u"99999999999", nullptr, 10), 2147483647);
  EXPECT_EQ(errno, ERANGE);
  const WCHAR none[] = u"abc";
  EXPECT_EQ(wcstol(none, &end, 10), 0);
  // Without digits the end pointer goes back to the start, which tells a failed parse from a real
  // 0.
  EXPECT_EQ(end, none);
  EXPECT_EQ(wcstoul(u"4294967295", nullptr, 10), 4294967295u);
  EXPECT_EQ(_wtoi(u"12\u65E5"), 12);
}

TEST(Strings, Utf8RoundTripAndIllFormedInput) {
  const std::u16string text = u"a\u00E9\u65E5\U0001F600";
  EXPECT_EQ(platform::Utf8ToUtf16(platform::Utf16ToUtf8(text)), text);
  // The literal is split because b is a hex digit and would otherwise join the escape.
  EXPECT_EQ(platform::Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  // An overlong form of zero is not accepted; each of its two bytes gives one replacement
  // character.
  EXPECT_EQ(platform::Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");
  EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}
}  // namespace
