/*
 * Checks the TRANS_CODE conversions between code pages, UTF-8 and UTF-16 in their different output
 * forms. Some calls fill a caller's buffer, some go through a writer that reserves room and then
 * commits a count, and others return a new string, an array or a work buffer. The results report a
 * count without the terminator and an HRESULT. Across these forms the tests pin what a caller may
 * rely on after a failure or for null and empty input. Trimming and newline normalizing are
 * covered by parameterized cases.
 */
#include "tlib/text/trans_code.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/codepage.h"
#include "support/ansi_code_page.h"
#include "support/test_names.h"

namespace {

using TRANS_CODE::Result;

using test_support::AnsiCodePage;

TEST(TransCode, CapacityMustLeaveRoomForTheTerminator) {
  WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
  const TRANS_CODE::FromCodePage source{CP_THREAD_ACP, "abc", 3, 0};
  // "abc" needs 4 units with its terminator. With 3 the call does not cut the text but reports
  // count 0 and an empty buffer.
  Result r = TRANS_CODE::MultiByteToWide(source, buffer, 3);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.hr, STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer[0], 0);
  r = TRANS_CODE::MultiByteToWide(source, buffer, 4);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

TEST(TransCode, ArgumentRules) {
  WCHAR buffer[4] = {u'x'};
  // A null buffer with a capacity, or a buffer with capacity 0, contradicts itself and is refused.
  // Null and 0 together, as in the last call of this test, ask for the size.
  EXPECT_EQ(TRANS_CODE::MultiByteToWide({CP_UTF8, "abc", 3, 0}, nullptr, 4).hr, E_INVALIDARG);
  EXPECT_EQ(TRANS_CODE::MultiByteToWide({CP_UTF8, "abc", 3, 0}, buffer, 0).hr, E_INVALIDARG);
  // Zero length is valid input, not an error: the call succeeds and still writes the terminator
  // over the x.
  const Result empty = TRANS_CODE::MultiByteToWide({CP_UTF8, "abc", 0, 0}, buffer, 4);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.hr, S_OK);
  EXPECT_EQ(buffer[0], 0);
  const Result size = TRANS_CODE::MultiByteToWide({CP_UTF8, "abc", 3, 0}, nullptr, 0);
  EXPECT_EQ(size.count, 3);
}

TEST(TransCode, RecodeBetweenCodePagesAndSizes) {
  char buffer[16];
  DWORD mode = 0;
  EXPECT_EQ(TRANS_CODE::RecodeText(nullptr, &mode, nullptr, 0, 1252, "abcd", 4, 1252).count, 4);
  // The target code page comes before the text and the source code page after it. The 1252 byte E9
  // becomes C3 A9, so four bytes grow to five.
  const Result r = TRANS_CODE::RecodeText(nullptr, &mode, buffer, 16, CP_UTF8, "caf\xE9", 4, 1252);
  EXPECT_EQ(r.hr, S_OK);
  EXPECT_EQ(std::string(buffer), "caf\xC3\xA9");
  const Result sjis = TRANS_CODE::RecodeText(nullptr, &mode, buffer, 16, 932, "\xE3\x81\x82", 3, CP_UTF8);
  EXPECT_EQ(sjis.count, 2);
  EXPECT_EQ(std::string(buffer), "\x82\xA0");
}

TEST(TransCode, WritersMeasureOrEstimate) {
  std::u16string wide;
  TRANS_CODE::StringWriter<WCHAR> writer(&wide);
  EXPECT_EQ(TRANS_CODE::ConvertTextToWriter({CP_UTF8, "\xE3\x81\x82z", 4, 0}, writer, false).count, 2);
  EXPECT_EQ(wide, u"\u3042z");
  // The same writer is used again, and its string must hold only "hello": each conversion replaces
  // the earlier text instead of adding to it. The changed last argument must not affect the
  // exactness of count or text.
  EXPECT_EQ(TRANS_CODE::ConvertTextToWriter({CP_UTF8, "hello", 5, 0}, writer, true).count, 5);
  EXPECT_EQ(wide, u"hello");
  std::u8string utf8;
  TRANS_CODE::StringWriter<char8_t> writer8(&utf8);
  EXPECT_EQ(TRANS_CODE::WideToUtf8Writer({u"\u00E9", 1, 0}, writer8).count, 2);
  EXPECT_EQ(std::string(utf8.begin(), utf8.end()), "\xC3\xA9");
  std::string narrow;
  TRANS_CODE::StringWriter<char> writer_n(&narrow);
  // The target page is named first and the source page second, so three UTF-8 bytes become two
  // bytes of page 932.
  EXPECT_EQ(TRANS_CODE::RecodeToWriter({932, CP_UTF8, "\xE3\x81\x82", 3, 0}, writer_n).count, 2);
  EXPECT_EQ(narrow, "\x82\xA0");
}

TEST(TransCode, FailuresEmptyTheWriter) {
  // Starts with text so that the failed conversion has something to clear; a caller must not find
  // the old contents after an error.
  std::u16string wide = u"previous";
  TRANS_CODE::StringWriter<WCHAR> writer(&wide);
  const Result r = TRANS_CODE::ConvertTextToWriter({4242, "abc", 3, 0}, writer, true);
  EXPECT_TRUE(FAILED(r.hr));
  EXPECT_TRUE(wide.empty());
}

TEST(TransCode, WrappersOverTheThreadCodePage) {
  const AnsiCodePage japanese(932);
  EXPECT_EQ(TRANS_CODE::WstringToAnsiString(u"\u3042A"), "\x82\xA0" "A");
  // The array is allocated with new[] and belongs to the caller. A null source also yields an
  // allocated array holding only the terminator, so it needs delete[] as well.
  WCHAR* array = TRANS_CODE::NarrowToWideArray("\x82\xA0");
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(std::u16string(array), u"\u3042");
  delete[] array;
  array = TRANS_CODE::NarrowToWideArray(nullptr);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array[0], 0);
  delete[] array;
}

TEST(TransCode, UnrepresentableTextStillConverts) {
  const AnsiCodePage western(1252);
  // U+3042 has no place in page 1252 and turns into a question mark; the rest of the text is kept.
  EXPECT_EQ(TRANS_CODE::WstringToAnsiString(u"a\u3042"), "a?");
  EXPECT_EQ(TRANS_CODE::WstringToCodePageString(u"\u00E9t\u00E9", 20127, false), "?t?");
}

TEST(TransCode, Utf8Wrappers) {
  EXPECT_EQ(TRANS_CODE::Utf8StringToWstring("\xE3\x81\x82"), u"\u3042");
  EXPECT_EQ(TRANS_CODE::Utf8ToWstringOrThrow(std::string("ab")), u"ab");
  EXPECT_EQ(TRANS_CODE::Utf8ToWstringOrThrow(std::string()), u"");
  // FF can never occur in valid UTF-8. It is replaced by U+FFFD and no exception is thrown, so
  // callers cannot count on one to detect bad bytes.
  EXPECT_EQ(TRANS_CODE::Utf8ToWstringOrThrow(std::string("a\xFF")), u"a\uFFFD");
}

TEST(TransCode, MlangIsAbsent) {
  EXPECT_EQ(TRANS_CODE::MLANG::instance(), nullptr);
  EXPECT_EQ(TRANS_CODE::MLANG::instance(), nullptr);
}

// Shared by the trimming and newline suites; the name labels the case in the test output.
struct TransTextCase {
  const char* name;
  std::u16string input;
  std::u16string expected;
};

class Trim : public testing::TestWithParam<TransTextCase> {};
TEST_P(Trim, RemovesOuterWhiteSpaceOnly) {
  const TransTextCase& c = GetParam();
  EXPECT_EQ(TRANS_CODE::TrimWhitespace(c.input.c_str(), -1), c.expected);
}
// Blanks inside the text stay. U+3000 and U+00A0 count as white space too, so testing for ASCII
// blanks alone would not be enough.
INSTANTIATE_TEST_SUITE_P(Texts, Trim,
                         testing::Values(TransTextCase{"keeps_the_inner_blank", u" \t a b \r\n", u"a b"},
                                         TransTextCase{"white_space_only", u" \t\r\n", u""},
                                         TransTextCase{"ideographic_and_no_break_spaces", u"\u3000x\u00A0", u"x"},
                                         TransTextCase{"nothing_to_trim", u"x", u"x"}),
                         test_support::ByName());

class Newlines : public testing::TestWithParam<TransTextCase> {};
TEST_P(Newlines, BecomeCrLf) {
  const TransTextCase& c = GetParam();
  EXPECT_EQ(TRANS_CODE::NormalizeNewlines(c.input.c_str(), static_cast<int>(c.input.size())), c.expected);
}
// CR directly followed by LF is one break and stays as it is. In the order LF, CR they are two
// breaks, so two units become four.
INSTANTIATE_TEST_SUITE_P(Texts, Newlines,
                         testing::Values(TransTextCase{"lone_cr", u"a\rb", u"a\r\nb"},
                                         TransTextCase{"lone_lf", u"a\nb", u"a\r\nb"},
                                         TransTextCase{"crlf_stays", u"a\r\nb", u"a\r\nb"},
                                         TransTextCase{"lf_then_cr_are_two", u"\n\r", u"\r\n\r\n"},
                                         TransTextCase{"two_crlfs_stay", u"\r\n\r\n", u"\r\n\r\n"}),
                         test_support::ByName());

TEST(TransCode, NullTextsGiveEmptyResults) {
  EXPECT_EQ(TRANS_CODE::TrimWhitespace(nullptr, -1), u"");
  EXPECT_EQ(TRANS_CODE::NormalizeNewlines(u"abc", 0), u"");
}

}  // namespace

namespace {

TEST(TransCodeWorkBuffers, ResultsLiveInWorkBuffers) {
  // The text lives in a work buffer, so the test frees nothing. U+00E9 takes two bytes and x one,
  // which gives the count of 3.
  const auto narrow = TRANS_CODE::WideToMultiByte({CP_UTF8, u"\u00E9x", 2, 0});
  EXPECT_EQ(narrow.hr, S_OK);
  EXPECT_EQ(narrow.count, 3);
  EXPECT_EQ(std::string(narrow.pointer), "\xC3\xA9x");
  const auto utf8 = TRANS_CODE::WideToUtf8Buffer({u"ab", -1, 0});
  EXPECT_EQ(std::string(utf8.pointer), "ab");
  const auto copy = TRANS_CODE::WideCopyToBuffer({u"copy", 4});
  EXPECT_EQ(copy.count, 4);
  EXPECT_EQ(std::u16string(copy.pointer), u"copy");
  const auto recoded = TRANS_CODE::ConvertTextToBuffer({CP_UTF8, 1252, "\xE9", 1, 0});
  EXPECT_EQ(std::string(recoded.pointer), "\xC3\xA9");
  EXPECT_EQ(std::u16string(TRANS_CODE::utf8_to_wide("\xE3\x81\x82")), u"\u3042");
}

TEST(TransCodeWorkBuffers, FailuresGiveAStaticEmptyText) {
  // Even after a failure the pointer leads to a readable empty text, so code that uses it without
  // looking at hr reads a terminator and not null.
  const auto failed = TRANS_CODE::WideToMultiByte({4242, u"x", 1, 0});
  EXPECT_TRUE(FAILED(failed.hr));
  ASSERT_NE(failed.pointer, nullptr);
  EXPECT_EQ(failed.pointer[0], 0);
  const WCHAR* empty = TRANS_CODE::utf8_to_wide(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
}

}  // namespace

namespace {

// A writer without a buffer, as some targets only count.
class CountingWriter final : public TRANS_CODE::Writer<WCHAR> {
 public:
  // Offers no room whatever size is asked for, which the converting code has to accept without
  // writing.
  TRANS_CODE::Reservation<WCHAR> Reserve(int) override { return {nullptr, 0}; }
  void Commit(int n) override { committed = n; }
  // Stores -1, a value that differs from the initial 0 and from a committed count.
  void Reset() override { committed = -1; }
  int committed = 0;
};

TEST(TransCodeWriters, WideCopyCountsIntoABufferlessWriter) {
  CountingWriter writer;
  // No units can be copied, yet the full count of 4 must still reach Commit.
  const TRANS_CODE::Result r = TRANS_CODE::WideCopyToWriter({u"abcd", 4}, writer, false);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(writer.committed, 4);
}

TEST(TransCodeWriters, RecodeWithinOneCodePageCopies) {
  std::string narrow;
  TRANS_CODE::StringWriter<char> writer(&narrow);
  // Both pages are 1252, so the byte E9 passes through unchanged; -1 measures the source to its
  // terminator.
  EXPECT_EQ(TRANS_CODE::RecodeToWriter({1252, 1252, "caf\xE9", -1, 0}, writer).count, 4);
  EXPECT_EQ(narrow, "caf\xE9");
}

TEST(TransCodeWriters, WideArraysBelongToTheCaller) {
  WCHAR* array = nullptr;
  // The writer gets the address of the caller's pointer and stores the new array there.
  TRANS_CODE::WideArrayWriter writer(&array);
  EXPECT_EQ(TRANS_CODE::ConvertTextToWriter({CP_UTF8, "xy", 2, 0}, writer, false).count, 2);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(std::u16string(array), u"xy");
  // The failure sets the caller's pointer back to null, so no stale array is left to read or
  // delete.
  EXPECT_TRUE(FAILED(TRANS_CODE::ConvertTextToWriter({4242, "xy", 2, 0}, writer, true).hr));
  EXPECT_EQ(array, nullptr);
}

}  // namespace
