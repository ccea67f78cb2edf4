// Engine string helpers: UTF-8 of wide engine strings, the fixed formatting buffers and the
// path of a narrow name for a file kind.
#include "data/engine_strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace engine_strings_test {

using namespace tovrane;
using namespace tovrane::data;

namespace {

// A default-constructed string and one made from an empty literal are separate cases, and both
// must give empty text.
TEST(ToUtf8, NullAndEmptyStringsGiveEmptyText) {
  EXPECT_EQ(to_utf8(wstring_t()), "");
  EXPECT_EQ(to_utf8(wstring_t(u"")), "");
}

TEST(ToUtf8, ConvertsWideText) {
  // The umlaut becomes two bytes and each of the two CJK characters three.
  EXPECT_EQ(to_utf8(wstring_t(u"K\u00e4se \u65e5\u672c")), "K\xC3\xA4se \xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(ToUtf8, UncountedLengthIsCountedFirst) {
  wstring_t::block_t* const block = wstring_t::allocate(8);
  std::char_traits<char16_t>::copy(block->chars, u"abc\0xyz", 8);
  // A length of -1 marks the block as not yet counted. The eight copied units include a null after
  // "abc", so counting stops at 3 and the "xyz" behind it is ignored.
  block->length = -1;
  EXPECT_EQ(to_utf8(wstring_t::adopt(block)), "abc");
}

// Wrapping the array in a struct lets make_unique place this large buffer on the heap instead of
// the stack.
struct big_buffer {
  WCHAR text[format_buffer_32k];
};

TEST(Swprintf32k, FormatsWithTheProgramsMeanings) {
  const auto buffer = std::make_unique<big_buffer>();
  // In this wide format %s takes a wide string and %S a narrow one, unlike standard wprintf. The
  // count is 2 + 1 + 1 + 6 = 10 characters, without the terminator.
  EXPECT_EQ(swprintf_32k(buffer->text, u"%I32i%s|%S", 42, u"x", "narrow"), 10);
  EXPECT_EQ(std::u16string(buffer->text), u"42x|narrow");
}

TEST(Swprintf32k, CutsALongerResultAndEndsIt) {
  const auto buffer = std::make_unique<big_buffer>();
  const std::u16string long_text(40000, u'w');
  // Truncation is reported as -1, yet the buffer stays usable: it holds format_buffer_32k - 1
  // characters and a terminating null.
  EXPECT_EQ(swprintf_32k(buffer->text, u"%s", long_text.c_str()), -1);
  EXPECT_EQ(std::char_traits<char16_t>::length(buffer->text), format_buffer_32k - 1);
}

TEST(FormatWide128, CutsToItsBuffer) {
  WCHAR buffer[format_buffer_128];
  EXPECT_EQ(format_wide128(buffer, u"Lv %d", 7), 4);
  EXPECT_EQ(std::u16string(buffer), u"Lv 7");
  const std::u16string long_text(300, u'w');
  EXPECT_EQ(format_wide128(buffer, u"%s", long_text.c_str()), -1);
  EXPECT_EQ(std::u16string(buffer), long_text.substr(0, format_buffer_128 - 1));
}

class FileNameForKind : public testing::Test {
 protected:
  void SetUp() override {
    // The program folder is set before InitFileSystem and cleared again in TearDown, since it is
    // shared by later tests. It need not exist, because the tests only compare names.
    files::test::SetProgramFolder(program_);
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  void TearDown() override { files::test::SetProgramFolder(u""); }

  const std::u16string program_ = u"/no/such/program/";
};

TEST_F(FileNameForKind, NameFillsTheKindsPattern) {
  // Kind 21 adds a folder and the .x extension around the name, while kind 0 adds only the program
  // folder.
  EXPECT_EQ(std::u16string(create_file_name_for_kind(21, "stage01")), program_ + u"mesh\\map\\stage01.x");
  EXPECT_EQ(std::u16string(create_file_name_for_kind(0, "plain.txt")), program_ + u"plain.txt");
}

// The name is inserted as data and never read as a format, so its percent signs survive, both with
// a pattern around it and without one.
TEST_F(FileNameForKind, PercentInANameIsNoConversion) {
  EXPECT_EQ(std::u16string(create_file_name_for_kind(21, "a%sb")), program_ + u"mesh\\map\\a%sb.x");
  EXPECT_EQ(std::u16string(create_file_name_for_kind(0, "100%d")), program_ + u"100%d");
}

}  // namespace

}  // namespace engine_strings_test
