/*
 * Pins down a tagged binary value format from both sides, reading and writing. A tag byte holds
 * the type in its low four bits and a width class in the bits above, while the high bit closes the
 * open container before the rest of the tag is applied. Reader tests pass hand-written bytes
 * through parse() and compare dump() text or single nodes; conversion tests skip the tree and read
 * one scalar from a begin/end pair. Writer tests compare exact bytes or pass them back through
 * parse(). The last tests run the reader over cut and altered copies of sample_document().
 */
#include "tlib/tagged/tagged_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/test_names.h"
#include "tlib/tagged/tagged_dump.h"
#include "tlib/tagged/tagged_writer.h"

namespace {
using bytes = std::vector<std::uint8_t>;

// The parser advances a cursor it takes by reference. Here the cursor is a local, so where parsing
// stopped is not reported to the test.
tovrane::value_node parse(const bytes& data, bool lower_keys = false) {
  const std::uint8_t* cursor = data.data();
  return tovrane::parse_value(cursor, data.data() + data.size(), lower_keys);
}

// Narrows each UTF-16 unit to one char, which keeps the text intact as long as the expected dumps
// are ASCII.
std::string dump(const tovrane::value_node& node) {
  std::u16string text;
  tovrane::dump_value(node, text);
  return std::string(text.begin(), text.end());
}

struct parse_case {
  const char* name;
  bytes input;
  const char* dumped;
};

class TaggedParse : public testing::TestWithParam<parse_case> {};

TEST_P(TaggedParse, DumpsAsExpected) {
  const auto& c = GetParam();
  EXPECT_EQ(dump(parse(c.input)), c.dumped);
}

// In close_carries_next_element, 0x82 is 0x80 plus 0x02: it ends the inner array and adds false to
// the outer one. In table_references the table between the two zero bytes holds x, y, z; 0x1B 0x02
// picks entry 2, z, and the zero-width 0x0B picks entry 0, x. A repeated key's value is still read
// to its end, so that an object under it does not upset the closes that follow. Input that ends
// early keeps what was built so far, while a root that is no container gives an empty node.
INSTANTIATE_TEST_SUITE_P(
    Documents, TaggedParse,
    testing::Values(
        parse_case{"empty_table_empty_object", {0x00, 0x00, 0x09, 0x80}, "{}"},
        parse_case{"member_a_is_5", {0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80}, "{\"a\":5}"},
        parse_case{"nested_array", {0x08, 0x08, 0x14, 0x01, 0x80, 0x80}, "[[1]]"},
        parse_case{"close_carries_next_element", {0x08, 0x08, 0x01, 0x82, 0x80}, "[[null],false]"},
        parse_case{"key_from_table", {0x00, 0x03, 0x61, 0x62, 0x63, 0x00, 0x09, 0x0B, 0x14, 0x07, 0x80}, "{\"abc\":7}"},
        parse_case{"table_references",
                   {0x00, 0x01, 'x', 0x01, 'y', 0x01, 'z', 0x00, 0x08, 0x1B, 0x02, 0x0B, 0x80},
                   "[\"z\",\"x\"]"},
        parse_case{"repeated_key_keeps_first", {0x09, 0x17, 0x01, 'k', 0x14, 0x01, 0x17, 0x01, 'k', 0x14, 0x02, 0x80},
                   "{\"k\":1}"},
        parse_case{"repeated_key_container_is_skipped",
                   {0x09, 0x17, 0x01, 'k', 0x14, 0x01, 0x17, 0x01, 'k', 0x09, 0x17, 0x01, 'z', 0x01, 0x80, 0x80},
                   "{\"k\":1}"},
        parse_case{"scalar_root", {0x14, 0x05}, "(empty)"},
        parse_case{"empty_buffer", {}, "(empty)"},
        parse_case{"table_only", {0x00, 0x01, 'x', 0x00}, "(empty)"},
        parse_case{"zero_width_real_and_int", {0x08, 0x06, 0x04, 0x80}, "[0,0]"},
        parse_case{"bytes_after_root_ignored", {0x08, 0x01, 0x80, 0x14}, "[null]"},
        parse_case{"unclosed_document_keeps_tree", {0x08, 0x14, 0x01, 0x08, 0x03}, "[1,[true]]"},
        parse_case{"binary_and_unknown", {0x08, 0x1A, 0x03, 1, 2, 3, 0x0C, 0x80}, "[(binary:3),(error)]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TaggedValue, MemberReadsAsInt) {
  const bytes doc{0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x80};
  const auto root = parse(doc);
  const auto* a = root.find("a");
  ASSERT_NE(a, nullptr);
  // The fallback -1 differs from the stored 5, so the result shows that the member itself was
  // converted.
  EXPECT_EQ(tovrane::value_to_int(*a, -1), 5);
}

TEST(TaggedValue, CloseCarriesNextKey) {
  // {a: {b: true}, c: false}: 0x97 closes the inner object and is the outer object's next key.
  const bytes doc{0x09, 0x17, 0x01, 0x61, 0x09, 0x17, 0x01, 0x62, 0x03, 0x97, 0x01, 0x63, 0x02, 0x80};
  const auto root = parse(doc);
  // Had 0x97 been taken as a plain key, c would have landed in the inner object and the root would
  // hold one member.
  ASSERT_EQ(root.object()->size(), 2u);
  const auto* a = root.find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(dump(*a), "{\"b\":true}");
  const auto* c = root.find("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(dump(*c), "false");
}

// The names of the root object's own members in document order, duplicates kept.
std::vector<std::string> root_keys(const bytes& doc) {
  std::vector<std::string> names;
  // c_str() is checked for null because building a std::string from a null pointer is undefined.
  for (const auto& key : tovrane::root_member_keys(doc.data(), doc.data() + doc.size()))
    names.emplace_back(key.c_str() ? key.c_str() : "");
  return names;
}

TEST(TaggedValue, RootMemberKeysComeInDocumentOrder) {
  // {b: {a: true}, c: false, b: 1}: the inner object's key is no root member.
  const bytes doc{0x09, 0x17, 0x01, 0x62, 0x09, 0x17, 0x01, 0x61, 0x03, 0x97, 0x01, 0x63, 0x02,
                  0x17, 0x01, 0x62, 0x14, 0x01, 0x80};
  EXPECT_EQ(root_keys(doc), (std::vector<std::string>{"b", "c", "b"}));
  // The array holds the same bytes that would be a key in an object, but strings in an array are
  // elements and yield no names.
  EXPECT_TRUE(root_keys({0x08, 0x17, 0x01, 0x62, 0x80}).empty()) << "an array root";
  EXPECT_TRUE(root_keys({}).empty());
}

TEST(TaggedValue, RootMemberKeysOfDeepNestingNeedNoRecursion) {
  bytes doc{0x09, 0x17, 0x01, 0x78};
  // Opens 200000 arrays under x and closes none. A walk that recursed for each level would risk
  // running out of stack, and the name must be reported although its value has no end.
  doc.insert(doc.end(), 200000, 0x08);
  EXPECT_EQ(root_keys(doc), (std::vector<std::string>{"x"}));
}

TEST(TaggedValue, OrderedObjectsKeepDocumentOrderAndDuplicates) {
  // {b: {a: true}, c: false, b: 1}
  const bytes doc{0x09, 0x17, 0x01, 0x62, 0x09, 0x17, 0x01, 0x61, 0x03, 0x97, 0x01, 0x63, 0x02,
                  0x17, 0x01, 0x62, 0x14, 0x01, 0x80};
  const std::uint8_t* cursor = doc.data();
  // The ordered form stores an object as a list of key and value pairs. The default form would
  // drop the second b, as the repeated_key cases above show.
  const tovrane::value_node root =
      tovrane::parse_value(cursor, doc.data() + doc.size(), false, tovrane::object_form::ordered);
  ASSERT_TRUE(root.is_member_list());
  EXPECT_FALSE(root.is_object());
  const tovrane::value_members& members = *root.members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_STREQ(members[0].key.c_str(), "b");
  // The chosen form applies to nested objects too, not just to the root.
  ASSERT_TRUE(members[0].value.is_member_list());
  EXPECT_STREQ(members[0].value.members()->front().key.c_str(), "a");
  EXPECT_STREQ(members[1].key.c_str(), "c");
  EXPECT_STREQ(members[2].key.c_str(), "b");
  EXPECT_EQ(tovrane::value_to_int(members[2].value, 0), 1);
  const tovrane::value_node copy = root;  // deep copies keep the form
  ASSERT_TRUE(copy.members() && copy.members()->size() == 3u);
  EXPECT_TRUE(copy.members()->front().value.is_member_list());
}

TEST(TaggedValue, DeepOrderedObjectsParseAndFreeWithoutRecursion) {
  bytes doc;
  // Each round opens an object and starts its member x, whose value is the next round's object, so
  // the depth reaches 200000.
  for (int i = 0; i < 200000; ++i) doc.insert(doc.end(), {0x09, 0x17, 0x01, 0x78});
  const std::uint8_t* cursor = doc.data();
  const tovrane::value_node root =
      tovrane::parse_value(cursor, doc.data() + doc.size(), false, tovrane::object_form::ordered);
  ASSERT_TRUE(root.is_member_list());
  // Copying must cope with the same depth as parsing, and so must destroying both trees when the
  // test ends.
  const tovrane::value_node copy = root;
  EXPECT_TRUE(copy.is_member_list());
}

TEST(TaggedValue, EmptyTableHasNoEntries) {
  const bytes doc{0x00, 0x00, 0x09, 0x80};
  const auto root = parse(doc);
  // Two zero bytes open and close a table with nothing in it. The root still has a table object,
  // of size 0.
  ASSERT_TRUE(root.table());
  EXPECT_EQ(root.table()->size(), 0u);
  EXPECT_TRUE(root.is_object());
}

TEST(TaggedValue, TableReferenceBeyondTableFormatsEmpty) {
  const tovrane::string_table table{tovrane::basic_string_t<char8_t>(u8"x", 1)};
  // The table has one entry, so index 5 lies outside it; the result is empty text with ok false.
  const bytes beyond{0x1B, 0x05};
  auto text = tovrane::format_value(beyond.data(), beyond.data() + beyond.size(), &table);
  EXPECT_FALSE(text.ok);
  EXPECT_TRUE(text.text.empty());
  const bytes cut{0x2B, 0x01};  // a 2-byte index cut off by the end: entry 0, ok
  text = tovrane::format_value(cut.data(), cut.data() + cut.size(), &table);
  EXPECT_TRUE(text.ok);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.text.c_str())), "x");
}

TEST(TaggedValue, ScalarConversions) {
  const bytes real{0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0x05, 0xC0};  // -2.7 as a double
  // The fraction is dropped toward zero, so -2.7 gives -2 and not -3.
  EXPECT_EQ(tovrane::value_to_i32(real.data(), real.data() + real.size(), nullptr).value, -2);
  // 0x35 is an unsigned integer of four bytes. Its value 4294967295 keeps its bit pattern as a
  // signed 32-bit number, giving -1, and ok stays true.
  const bytes all_ones{0x35, 0xFF, 0xFF, 0xFF, 0xFF};
  const auto read = tovrane::value_to_i32(all_ones.data(), all_ones.data() + all_ones.size(), nullptr);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.value, -1);
  // The digits before the x are converted to 42, but ok is false because the string is not a
  // number to its end.
  const bytes text{0x17, 0x03, '4', '2', 'x'};
  const auto parsed = tovrane::value_to_i32(text.data(), text.data() + text.size(), nullptr);
  EXPECT_EQ(parsed.value, 42);
  EXPECT_FALSE(parsed.ok);
}

TEST(TaggedValue, FormatTexts) {
  struct format_case {
    bytes input;
    const char* text;
    bool ok;
  };
  // ok tells a real text form from a placeholder: binaries, arrays and unknown types still give
  // readable text, but with ok false. The byte 0xFB shows the two integer types apart: 251 as
  // unsigned, 251 - 256 = -5 as signed. A width of zero has no payload and prints as 0. The string
  // with length 5 has one byte left, so it gives empty text rather than a partial one.
  const format_case cases[] = {
      {{0x0A}, "binary(size:0)", false},
      {{0x1A, 0x03, 1, 2, 3}, "binary(size:3)", false},
      {{0x54, 0, 0, 0, 0}, "", false},  // width class 5 is never written
      {{0x06}, "0", true},
      {{0x04}, "0", true},
      {{0x36, 0x00, 0x00, 0xC0, 0x3F}, "1.5", true},
      {{0x14, 0xFB}, "-5", true},
      {{0x15, 0xFB}, "251", true},
      {{0x24, 0x01}, "0", false},  // payload past the end prints as 0
      {{0x17, 0x05, 'a'}, "", false},
      {{0x08}, "(array?)", false},
      {{0x0D}, "unknown", false},
  };
  for (const auto& c : cases) {
    const auto read = tovrane::format_value(c.input.data(), c.input.data() + c.input.size(), nullptr);
    // The text is made of char8_t, so it is viewed through a char pointer to build a std::string
    // that can be compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.text.c_str())), c.text) << c.text;
    EXPECT_EQ(read.ok, c.ok) << c.text;
  }
}

// Reals out of an integer's range read with the defined result the readers give: unsigned
// targets through the 64-bit unsigned conversion (truncated, modulo 2^64), 0 beyond 2^64.
struct real_to_unsigned_case {
  const char* name;
  bytes input;
  std::uint64_t as_u64;
};

class TaggedRealToUnsigned : public testing::TestWithParam<real_to_unsigned_case> {};

TEST_P(TaggedRealToUnsigned, ReadsTheDefinedResult) {
  const auto& c = GetParam();
  const auto wide = tovrane::value_to_u64(c.input.data(), c.input.data() + c.input.size(), nullptr);
  const auto narrow = tovrane::value_to_u32(c.input.data(), c.input.data() + c.input.size(), nullptr);
  EXPECT_TRUE(wide.ok);
  EXPECT_EQ(wide.value, c.as_u64);
  // The 32-bit reader must give the low half of the 64-bit result. For -2.7 that is 0xFFFFFFFE,
  // from 0xFFFFFFFFFFFFFFFE.
  EXPECT_EQ(narrow.value, static_cast<std::uint32_t>(c.as_u64));
}

// A negative real wraps modulo 2^64: 18446744073709551616 - 9999999980506447872 =
// 8446744093203103744. At 1e30 the real is beyond 2^64 and reads as 0, as do NaN and minus
// infinity, while 3000000000 fits both widths unchanged.
INSTANTIATE_TEST_SUITE_P(
    Reals, TaggedRealToUnsigned,
    testing::Values(
        // -1e19 as a float is -9999999980506447872: beyond the signed 64-bit range.
        real_to_unsigned_case{"MinusTenToTheNineteen", {0x36, 0x23, 0xC7, 0x0A, 0xDF}, 8446744093203103744u},
        real_to_unsigned_case{"MinusTwoPointSeven", {0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0x05, 0xC0},
                              0xFFFFFFFFFFFFFFFEu},
        real_to_unsigned_case{"TenToTheThirty", {0x36, 0xCA, 0xF2, 0x49, 0x71}, 0},
        real_to_unsigned_case{"MinusInfinity", {0x36, 0x00, 0x00, 0x80, 0xFF}, 0},
        real_to_unsigned_case{"NotANumber", {0x36, 0x00, 0x00, 0xC0, 0x7F}, 0},
        real_to_unsigned_case{"ThreeBillion", {0x36, 0x5E, 0xD0, 0x32, 0x4F}, 3000000000u}),
    test_support::ByName());

// Reals read as signed integers are truncated toward zero; beyond the target's range they
// saturate at its ends (never wrap through a wider integer), and NaN reads as the least value.
struct real_to_signed_case {
  const char* name;
  bytes input;
  std::int16_t as_i16;
  std::int32_t as_i32;
  std::int64_t as_i64;
};

class TaggedRealToSigned : public testing::TestWithParam<real_to_signed_case> {};

TEST_P(TaggedRealToSigned, SaturatesBeyondTheRange) {
  const auto& c = GetParam();
  const std::uint8_t* const begin = c.input.data();
  const std::uint8_t* const end = begin + c.input.size();
  // Each width is read from the same bytes and saturates on its own. Going through a wider integer
  // would break this: 2^31 cut to its low 16 bits is 0, where 32767 is expected.
  EXPECT_EQ(tovrane::value_to_i16(begin, end, nullptr).value, c.as_i16);
  EXPECT_EQ(tovrane::value_to_i32(begin, end, nullptr).value, c.as_i32);
  EXPECT_EQ(tovrane::value_to_i64(begin, end, nullptr).value, c.as_i64);
  // Saturating is not reported as a failure; ok stays true even for NaN and the infinities.
  EXPECT_TRUE(tovrane::value_to_i32(begin, end, nullptr).ok);
}

constexpr std::int16_t kI16Max = INT16_MAX, kI16Min = INT16_MIN;
constexpr std::int32_t kI32Max = INT32_MAX, kI32Min = INT32_MIN;
constexpr std::int64_t kI64Max = INT64_MAX, kI64Min = INT64_MIN;

// The float nearest to 1e12 is 999999995904, which is why the 64-bit column holds that number. The
// powers of two sit on the range edges: 2^15 is one above the 16-bit maximum but fits the wider
// types, and -2^31 is exactly the 32-bit minimum, so it is kept rather than clamped.
INSTANTIATE_TEST_SUITE_P(
    Reals, TaggedRealToSigned,
    testing::Values(
        real_to_signed_case{"TenToTheTwelve", {0x36, 0xA5, 0xD4, 0x68, 0x53}, kI16Max, kI32Max, 999999995904},
        real_to_signed_case{"MinusTenToTheTwelve", {0x36, 0xA5, 0xD4, 0x68, 0xD3}, kI16Min, kI32Min, -999999995904},
        real_to_signed_case{"TwoToTheThirtyOne", {0x36, 0x00, 0x00, 0x00, 0x4F}, kI16Max, kI32Max, 2147483648},
        real_to_signed_case{"MinusTwoToTheThirtyOne", {0x36, 0x00, 0x00, 0x00, 0xCF}, kI16Min, kI32Min, kI32Min},
        real_to_signed_case{"ThreeBillion", {0x36, 0x5E, 0xD0, 0x32, 0x4F}, kI16Max, kI32Max, 3000000000},
        real_to_signed_case{"TenToTheNineteen", {0x36, 0x23, 0xC7, 0x0A, 0x5F}, kI16Max, kI32Max, kI64Max},
        real_to_signed_case{"MinusTenToTheNineteen", {0x36, 0x23, 0xC7, 0x0A, 0xDF}, kI16Min, kI32Min, kI64Min},
        real_to_signed_case{"Infinity", {0x36, 0x00, 0x00, 0x80, 0x7F}, kI16Max, kI32Max, kI64Max},
        real_to_signed_case{"MinusInfinity", {0x36, 0x00, 0x00, 0x80, 0xFF}, kI16Min, kI32Min, kI64Min},
        real_to_signed_case{"NotANumber", {0x36, 0x00, 0x00, 0xC0, 0x7F}, kI16Min, kI32Min, kI64Min},
        real_to_signed_case{"TwoToTheFifteen", {0x36, 0x00, 0x00, 0x00, 0x47}, kI16Max, 32768, 32768}),
    test_support::ByName());

TEST(TaggedValue, LowerKeys) {
  const bytes doc{0x09, 0x17, 0x02, 'A', 'b', 0x03, 0x80};
  const auto root = parse(doc, true);
  // The key is stored as "Ab" in the document; with lower_keys set it has to be looked up in lower
  // case.
  EXPECT_NE(root.find("ab"), nullptr);
}

// A document of one megabyte of nested array tags: parsing, copying, dumping and destroying
// it must not recurse once per level. Run in a child so that a stack overflow fails the test.
TEST(TaggedValueDeathTest, MegabyteDeepDocumentIsParsedCopiedDumpedAndDestroyed) {
  // The inner block ends before std::exit, which does not destroy automatic objects, so the trees
  // are really torn down inside the child process. The document has 2^20 array tags, each dumped
  // as an opening and a closing bracket, so 2 << 20 = 2097152 characters are expected. Exit code 1
  // means a wrong length, while a crash fails the exit check itself.
  EXPECT_EXIT(
      {
        const bytes doc(1 << 20, tovrane::tdl::type_array);
        std::size_t dumped = 0;
        {
          const auto root = parse(doc);
          const auto copy = tovrane::value_copy(root);
          tovrane::value_node assigned;
          assigned = copy;
          std::u16string text;
          tovrane::dump_value(assigned, text);
          dumped = text.size();
        }
        std::exit(dumped == 2u << 20 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(TaggedValue, AssigningAChildToItsParentKeepsTheChild) {
  const bytes doc{0x08, 0x08, 0x14, 0x01, 0x80, 0x80};
  auto root = parse(doc);
  // The source lives inside the target's own array. The assignment has to take the child out
  // before it frees the old content, or it would read freed memory.
  root = std::move((*root.array())[0]);
  EXPECT_EQ(dump(root), "[1]");
}

TEST(TaggedValue, CopyIsDeep) {
  const bytes doc{0x08, 0x08, 0x14, 0x01, 0x80, 0x80};
  const auto root = parse(doc);
  auto copy = tovrane::value_copy(root);
  // If the two trees shared the inner storage, emptying the copy would make the root dump as [].
  copy.array()->clear();
  EXPECT_EQ(dump(root), "[[1]]");
}

// ---- Writer ----------------------------------------------------------------------------------

void put_signed(tovrane::value_writer& w, std::int8_t v) {
  tovrane::value_writer_put_tag(w, tovrane::tdl::type_signed, 1);
  tovrane::value_writer_put_field(w, static_cast<std::uint8_t>(v), 1);
}

TEST(TaggedWriter, ObjectWithoutTable) {
  auto root = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  // A length of -1 has the writer measure the string up to its terminating zero. In an object, a
  // string put where a key is due becomes the key, and the next put is its value.
  tovrane::value_writer_put_string(root, "a", -1);
  put_signed(root, 5);
  tovrane::value_writer_put_string(root, "b", -1);
  tovrane::value_writer_put_tag(root, tovrane::tdl::type_true, 0);
  // The root is not closed by hand; taking the bytes adds the final 0x80.
  EXPECT_EQ(tovrane::value_writer_take(root), (bytes{0x09, 0x17, 0x01, 0x61, 0x14, 0x05, 0x17, 0x01, 0x62, 0x03, 0x80}));
}

TEST(TaggedWriter, ChildCloseMergesIntoNextKey) {
  auto root = tovrane::value_writer::make_root(tovrane::tdl::type_object, false);
  tovrane::value_writer_put_string(root, "k", -1);
  auto child = tovrane::value_writer::make_child(root, tovrane::tdl::type_array);
  // The close leaves no byte of its own here. It is merged into the parent's next tag, turning
  // 0x17 into 0x97, so the child is closed before the parent is written to again.
  child.close();
  tovrane::value_writer_put_string(root, "x", -1);
  tovrane::value_writer_put_tag(root, tovrane::tdl::type_null, 0);
  EXPECT_EQ(tovrane::value_writer_take(root), (bytes{0x09, 0x17, 0x01, 0x6B, 0x08, 0x97, 0x01, 0x78, 0x01, 0x80}));
}

TEST(TaggedWriter, TableEntriesWrittenOnce) {
  auto root = tovrane::value_writer::make_root(tovrane::tdl::type_array, true);
  for (int i = 0; i < 3; ++i) tovrane::value_writer_put_string(root, "ab", -1);
  // The table comes before the root although the strings are put after it: zero, length 2, "ab",
  // zero. The three puts then become three 0x0B references to entry 0.
  EXPECT_EQ(tovrane::value_writer_take(root), (bytes{0x00, 0x02, 0x61, 0x62, 0x00, 0x08, 0x0B, 0x0B, 0x0B, 0x80}));
}

TEST(TaggedWriter, LongStringsInlineAndEmpties) {
  auto root = tovrane::value_writer::make_root(tovrane::tdl::type_array, true);
  const std::string long_text(300, 'q');
  // At 300 characters the string is written in place and makes no table entry, even though the
  // table is switched on.
  tovrane::value_writer_put_string(root, long_text.c_str(), -1);
  tovrane::value_writer_put_string(root, "", 0);
  tovrane::value_writer_put_binary(root, nullptr, nullptr);
  const bytes doc = tovrane::value_writer_take(root);
  // Guards the indexing below: a shorter result stops the test here instead of reading past the
  // vector.
  ASSERT_GE(doc.size(), 4u);
  // 0x27 is a string with a two-byte length, low byte first: 0x2C + 0x01 * 256 = 300.
  EXPECT_EQ((bytes{doc[1], doc[2], doc[3]}), (bytes{0x27, 0x2C, 0x01}));
  // The empty string and the empty binary are bare tags of zero width, with no length byte after
  // them.
  EXPECT_EQ((bytes(doc.end() - 3, doc.end())), (bytes{0x07, 0x0A, 0x80}));
}

TEST(TaggedWriter, DumpsArrayWithStringAndObject) {
  auto root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  put_signed(root, 1);
  tovrane::value_writer_put_string(root, "x", -1);
  auto child = tovrane::value_writer::make_child(root, tovrane::tdl::type_object);
  tovrane::value_writer_put_string(child, "k", -1);
  tovrane::value_writer_put_tag(child, tovrane::tdl::type_null, 0);
  child.close();
  const bytes doc = tovrane::value_writer_take(root);
  // Goes through writer and reader together, so this would still pass if both changed the format
  // in the same way. The byte comparisons above are what hold the format itself.
  EXPECT_EQ(dump(parse(doc)), "[1,\"x\",{\"k\":null}]");
}

// ---- Damaged input ---------------------------------------------------------------------------

bytes sample_document() {
  auto root = tovrane::value_writer::make_root(tovrane::tdl::type_object, true);
  for (int i = 0; i < 20; ++i) {
    // There are seven names for twenty children, so root keys repeat: key0 is used for i = 0, 7
    // and 14.
    const std::string key = "key" + std::to_string(i % 7);
    tovrane::value_writer_put_string(root, key.c_str(), -1);
    auto child = tovrane::value_writer::make_child(root, i % 2 ? tovrane::tdl::type_array : tovrane::tdl::type_object);
    for (int j = 0; j < 4; ++j) {
      if (i % 2 == 0) tovrane::value_writer_put_string(child, ("m" + std::to_string(j)).c_str(), -1);
      // The largest value is 3 * 37 = 111, which still fits a signed byte.
      put_signed(child, static_cast<std::int8_t>(j * 37));
      tovrane::value_writer_put_string(child, "text value", -1);
      if (i % 2 == 0) tovrane::value_writer_put_string(child, ("n" + std::to_string(j)).c_str(), -1);
      const std::uint8_t blob[5] = {1, 2, 3, 4, 5};
      tovrane::value_writer_put_binary(child, blob, blob + 5);
    }
    child.close();
  }
  return tovrane::value_writer_take(root);
}

TEST(TaggedValue, TruncatedDocumentsParseWithinBounds) {
  const bytes full = sample_document();
  // Runs from the empty prefix up to the whole document, hence the <= in the condition.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    // Each prefix lives in its own exact-size allocation so a read past it is caught.
    const bytes prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    // Nothing is compared: a damaged document may give whatever tree it likes, as long as parsing,
    // dumping and key listing return without a fault.
    const auto root = parse(prefix);
    (void)dump(root);
    (void)root_keys(prefix);
  }
}

TEST(TaggedValue, RandomMutationsParseWithinBounds) {
  const bytes full = sample_document();
  // The fixed seed gives the same 3000 documents on each run, so a failure can be repeated.
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    bytes mutated = full;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
    // Cuts to a random length from 0 up to the full size; the + 1 lets the whole document survive.
    mutated.resize(random() % (mutated.size() + 1));
    const auto root = parse(mutated);
    (void)dump(root);
    (void)root_keys(mutated);
  }
}

}  // namespace
