// Base64, percent-encoding and decoding.
#include "tlib/net/url_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/codepage.h"

namespace {

// Passes the length on explicitly, so zero bytes in the input are encoded like any others.
std::string Base64(const std::string& bytes, bool escape = false) {
  return Base64Encode(bytes.data(), bytes.size(), escape);
}

// 0xFB gives the six-bit groups 62 and 48, which are "+" and "w", then two padding signs. Escaping
// rewrites "+" and "/" with lower-case digits, unlike UrlEncode, and leaves "=" as it is.
TEST(Base64Encode, EncodesSixBitGroupsAndPadsToFour) {
  const struct {
    std::string bytes, plain, escaped;
  } cases[] = {{"", "", ""},
               {"a", "YQ==", "YQ=="},
               {"ab", "YWI=", "YWI="},
               {"abc", "YWJj", "YWJj"},
               {"\xFB", "+w==", "%2bw=="},
               {"\xFB\xFF", "+/8=", "%2b%2f8="},
               {"\xFF\xFF\xFF", "////", "%2f%2f%2f%2f"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64(c.bytes), c.plain);
    EXPECT_EQ(Base64(c.bytes, true), c.escaped);
  }
}

// The counted length includes the breaks already written. After 76 characters and a break the
// length is 78, so 74 more reach 152, the next multiple.
TEST(Base64Encode, BreaksLinesWhereTheOutputReachesAMultipleOf76) {
  const std::string text = Base64(std::string(114, 'x'));  // 152 characters
  ASSERT_EQ(text.size(), 156u);
  EXPECT_EQ(text.substr(76, 2), "\r\n");
  EXPECT_EQ(text.substr(152, 2), "\r\n");  // the first line holds 76, the second 74
  EXPECT_EQ(text.find('\r', 78), 152u);
  // 57 bytes make exactly 76 characters, and the break is written even though nothing follows it.
  EXPECT_EQ(Base64(std::string(57, 'x')).substr(76), "\r\n");
}

// Twenty-five escapes take 75 characters, so the 76th is the percent sign of the next one and the
// break comes right after it.
TEST(Base64Encode, EscapesCountCharacterByCharacterInTheLineLength) {
  const std::string text = Base64(std::string(30, '\xFF'), true);  // 40 "/" as 120 characters
  EXPECT_EQ(text.find("\r\n"), 76u);
  EXPECT_EQ(text.substr(75, 5), "%\r\n2f");  // the break falls inside an escape, as counted
}

// Of the 10 bytes one goes to the terminator, so 9 characters of the full encoding remain.
TEST(Base64Encode, ADestinationGetsWhatFits) {
  char small[10];
  const std::string bytes(100, 'q');
  EXPECT_EQ(std::string(Base64Encode(bytes.data(), bytes.size(), small, sizeof(small), false)),
            Base64(bytes).substr(0, 9));
}

TEST(UrlEncode, KeepsTheUnreservedAndEscapesTheRest) {
  EXPECT_EQ(UrlEncode("AZaz09-._~!"), "AZaz09-._~!");
  // The tab and the blank are escaped, but 0x7F passes through unchanged.
  EXPECT_EQ(UrlEncode("\t \x7F"), "%09%20\x7F");
  EXPECT_EQ(UrlEncode(";/?:@&=+,$#%<>\""), "%3B%2F%3F%3A%40%26%3D%2B%2C%24%23%25%3C%3E%22");
  EXPECT_EQ(UrlEncode("x&y 1"), "x%26y%201");
  EXPECT_EQ(UrlEncode(nullptr), "");
}

TEST(UrlEncode, WalksTheCodePagesDoubleByteCharacters) {
  // The code page is shared by the whole process, so it is put back at the end for the tests that
  // follow.
  const UINT saved = GetACP();
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  EXPECT_EQ(UrlEncode("\x82\xA0z"), "%82%A0z");
  ASSERT_TRUE(platform::SetAnsiCodePage(1252));
  EXPECT_EQ(UrlEncode("\xE9"), "%E9");
  platform::SetAnsiCodePage(saved);
}

TEST(UrlEncode, TheMaximumNeverCutsAnEscape) {
  // "%20" would bring the length to 5, so with a maximum of 3 the output ends at "ab" instead of
  // holding part of the escape.
  EXPECT_EQ(UrlEncode("ab cd", 3), "ab");
  EXPECT_EQ(UrlEncode("ab cd", 5), "ab%20");
  // The maximum does not count the terminator: a limit of 4 needs 5 bytes.
  char out[5];
  EXPECT_STREQ(UrlEncode("abcdefgh", out, 4), "abcd");
}

// A plus sign stays a plus sign, and an escape that is incomplete or not hexadecimal is copied as
// it stands.
TEST(UrlDecode, DecodesEscapesAndCopiesEverythingElse) {
  EXPECT_EQ(UrlDecode("a%20b+c%2Fd%2f"), "a b+c/d/");
  EXPECT_EQ(UrlDecode("end%4"), "end%4");
  EXPECT_EQ(UrlDecode("%zz%"), "%zz%");
  EXPECT_EQ(UrlDecode("%41%4"), "A%4");
  EXPECT_EQ(UrlDecode(nullptr), "");
}

TEST(UrlDecode, ADestinationHoldsAtMost1023Bytes) {
  char out[kUrlDecodeCapacity];
  const std::string long_text(5000, '%');
  EXPECT_EQ(std::string(UrlDecode(long_text.c_str(), out)), std::string(1023, '%'));
}

}  // namespace
