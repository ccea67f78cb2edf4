// The writer that fills engine wide strings, and the ANSI-to-wide conversion built on it.
#include <gtest/gtest.h>

#include <string>

#include "support/ansi_code_page.h"
#include "tlib/text/basic_string.h"
#include "tlib/text/trans_code.h"

namespace {

using tovrane::wstring_t;
using Writer = tovrane::string_detail::TStringWriter<WCHAR>;

// Uses the stored length, so a length that disagrees with the written text is noticed.
std::u16string TextOf(const wstring_t& text) { return std::u16string(text.c_str(), static_cast<std::size_t>(text.length())); }

// One reservation and its commit: room is the capacity asked for, and commit is the length passed
// on, where -1 means measure the text.
struct CommitCase {
  const char* name;
  int room;
  std::u16string written;  // copied into the span, no terminator of its own
  int commit;
  std::u16string want;
};

TEST(WideWriter, CommitKeepsTheTextInsideTheRoom) {
  const CommitCase cases[] = {
      {"measured up to the zero", 5, std::u16string(u"abc\0", 4), -1, u"abc"},
      {"measured without a zero stops at the room", 5, u"abcde", -1, u"abcde"},
      {"a length beyond the room is cut to it", 5, u"abcde", 9, u"abcde"},
      {"a length inside the room", 5, u"abcde", 2, u"ab"},
      {"zero empties", 5, u"abcde", 0, u""},
      {"measured empty", 5, std::u16string(u"\0", 1), -1, u""},
      {"an empty reservation", 0, u"", -1, u""},
  };
  for (const CommitCase& c : cases) {
    SCOPED_TRACE(c.name);
    wstring_t target;
    Writer writer(&target);
    const TRANS_CODE::Reservation<WCHAR> span = writer.Reserve(c.room);
    EXPECT_EQ(span.capacity, c.room);
    // Even a reservation of 0 units must give a pointer to a readable zero, so the block has space
    // for a terminator beyond its capacity.
    ASSERT_NE(span.pointer, nullptr);
    EXPECT_EQ(span.pointer[0], 0);
    EXPECT_EQ(target.length(), 0);  // a fresh block holds the empty text
    // A text that fills the room overwrites the zero placed at the start, so Commit has to
    // terminate the text again.
    std::copy(c.written.begin(), c.written.end(), span.pointer);
    writer.Commit(c.commit);
    EXPECT_EQ(TextOf(target), c.want);
    if (c.want.empty()) {
      EXPECT_TRUE(target.empty());
    } else {
      // The stored length must match the kept text: a commit of 9 in a room of 5 stores 5.
      EXPECT_EQ(target.block()->length, static_cast<int>(c.want.size()));
      EXPECT_EQ(target.c_str()[c.want.size()], 0);
    }
  }
}

TEST(WideWriter, ASecondReservationReplacesTheFirstAndResetEmpties) {
  wstring_t target;
  Writer writer(&target);
  EXPECT_EQ(TRANS_CODE::Utf8ToWideWriter({"first", 5, 0}, writer, false).count, 5);
  const wstring_t first = target;  // a second reference shows when the writer lets go
  ASSERT_EQ(first.block()->refcount.load(), 2);
  EXPECT_EQ(TRANS_CODE::Utf8ToWideWriter({"second", 6, 0}, writer, false).count, 6);
  // The count falls from 2 to 1 because target gave up the old block. Writing into that block
  // instead would have changed the text seen through first.
  EXPECT_EQ(first.block()->refcount.load(), 1);
  EXPECT_NE(target.block(), first.block());
  EXPECT_EQ(TextOf(target), u"second");
  EXPECT_EQ(TextOf(first), u"first");

  const wstring_t second = target;
  // Reset drops only the writer's target; second keeps its block alive with a count of 1.
  writer.Reset();
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(second.block()->refcount.load(), 1);
}

using test_support::AnsiCodePage;

TEST(WideAnsi, ConvertsInTheLanguageCodePage) {
  EXPECT_TRUE(tovrane::to_wide_ansi({}).empty());
  EXPECT_TRUE(tovrane::to_wide_ansi(tovrane::string_t("")).empty());
  EXPECT_EQ(TextOf(tovrane::to_wide_ansi(tovrane::string_t("abc"))), u"abc");
  {
    const AnsiCodePage western(1252);
    // Stops here if the page could not be set, since the bytes would then be converted under
    // another page.
    ASSERT_TRUE(western.ok());
    EXPECT_EQ(TextOf(tovrane::to_wide_ansi(tovrane::string_t("caf\xE9"))), u"caf\u00E9");
  }
  {
    const AnsiCodePage japanese(932);
    ASSERT_TRUE(japanese.ok());
    const wstring_t wide = tovrane::to_wide_ansi(tovrane::string_t("\x82\xA0"));
    EXPECT_EQ(TextOf(wide), u"\u3042");
    // The length counts UTF-16 units, so the two source bytes give 1.
    EXPECT_EQ(wide.block()->length, 1);
  }
}

TEST(WideAnsi, AnUncountedSourceIsMeasuredToItsTerminator) {
  tovrane::string_t source("abcd");
  // A length of -1 marks the source as uncounted. The conversion must find the end by the
  // terminator, and the result carries the real length of 4.
  source.block()->length = -1;
  const wstring_t wide = tovrane::to_wide_ansi(source);
  EXPECT_EQ(TextOf(wide), u"abcd");
  EXPECT_EQ(wide.block()->length, 4);
}

}  // namespace
