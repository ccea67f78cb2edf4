// Flagged reads and member lookups on documents written with the engine's writer and read back
// with its parser; the raw writes' bytes are in the number writers' table.
#include "data/tagged_raw.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/tagged_numbers.h"
#include "support/test_names.h"
#include "tagged_documents.h"

namespace tagged_raw_test {

using namespace tovrane;
using namespace tovrane::data;

namespace {
using data_test::bytes;
using data_test::write_array;

// The first element of a root array, parsed from the document's first `size` bytes.
struct first_element {
  bytes document;
  value_node root;
  // The root must be an array with at least one element, since front() on an empty one is
  // undefined. Tests that cut the document check this first.
  const value_node& element() const { return root.array()->front(); }
};
// The size may be smaller than the document. The bytes after it stay in the buffer, but the parser
// is told to end before them, which imitates a truncated document.
first_element parse_first(bytes document, std::size_t size) {
  first_element result{std::move(document), {}};
  // The parameter was moved from above, so the tree is built on the stored copy, the one that
  // lives as long as the root.
  result.root = data_test::parse_document(result.document, size);
  return result;
}
first_element parse_first(const bytes& document) { return parse_first(document, document.size()); }

const std::uint8_t three_bytes[] = {0xA1, 0xB2, 0xC3};

TEST(ReadPair, GivesTheBytesOfABinaryWithAOneByteLength) {
  const first_element parsed = parse_first(write_array([](value_writer& w) {
    value_writer_put_binary(w, three_bytes, three_bytes + 3);
  }));
  // Tag 0x1A is type 10 (binary) with size class 1, a one-byte length. The check makes sure the
  // test covers that form, on which the offset 3 below depends.
  ASSERT_EQ(parsed.document[1], 0x1A);
  const auto [begin, end] = tdl_read_pair(parsed.element());
  EXPECT_EQ(bytes(begin, end), bytes(three_bytes, three_bytes + 3));
  // The result points into the document itself and is no copy: array tag, binary tag and length
  // take offsets 0 to 2, so the content starts at 3.
  EXPECT_EQ(begin, parsed.document.data() + 3);
}

TEST(ReadPair, CountsTheLowFourBytesOfAnEightByteLength) {
  const first_element parsed = parse_first(write_array([](value_writer& w) {
    // The element is put together by hand: a binary tag of class 4, an eight-byte length field,
    // then the content.
    value_writer_put_tag(w, tdl::type_binary, 4);
    // The low four bytes of the length are 3 and the high four are 1. Taking all eight would ask
    // for 4294967299 bytes, far past the document's end.
    value_writer_put_field(w, 0x0000000100000003ull, 8);
    // Fields go out low byte first, so 0xC3B2A1 lands in the document as A1 B2 C3.
    value_writer_put_field(w, 0xC3B2A1, 3);
  }));
  const auto [begin, end] = tdl_read_pair(parsed.element());
  EXPECT_EQ(bytes(begin, end), bytes(three_bytes, three_bytes + 3));
}

struct no_pair_case {
  const char* name;
  std::function<void(value_writer&)> write;
  std::size_t cut;  // bytes of the document kept; 0 keeps all
};

class ReadPairGivesNothing : public testing::TestWithParam<no_pair_case> {};

TEST_P(ReadPairGivesNothing, ForThisElement) {
  const bytes document = write_array(GetParam().write);
  const first_element parsed = parse_first(document, GetParam().cut ? GetParam().cut : document.size());
  // Even a cut document must still give one element, or element() would have nothing to return.
  ASSERT_FALSE(parsed.root.array()->empty());
  const auto [begin, end] = tdl_read_pair(parsed.element());
  // Both pointers must be null, so that a caller can tell this from a range inside the document.
  EXPECT_EQ(begin, nullptr);
  EXPECT_EQ(end, nullptr);
}

// The first case fails on its length, the second because a class 0 tag has no length field at all,
// and the rest because their type is not binary.
INSTANTIATE_TEST_SUITE_P(
    Elements, ReadPairGivesNothing,
    testing::Values(
        // Array tag, binary tag, length 3, then only two of the three bytes.
        no_pair_case{"binary cut after two bytes",
                     [](value_writer& w) { value_writer_put_binary(w, three_bytes, three_bytes + 3); }, 5},
        no_pair_case{"binary of class 0", [](value_writer& w) { value_writer_put_tag(w, tdl::type_binary, 0); }, 0},
        no_pair_case{"number", [](value_writer& w) { tdl_write_signed(w, 3); }, 0},
        no_pair_case{"null", [](value_writer& w) { value_writer_put_tag(w, tdl::type_null, 0); }, 0},
        no_pair_case{"array", [](value_writer& w) { value_writer::make_child(w, tdl::type_array).close(); }, 0}),
    test_support::ByName());

TEST(ReadPair, GivesNothingForAnEmptyNode) {
  const auto [begin, end] = tdl_read_pair(value_node());
  EXPECT_EQ(begin, nullptr);
  EXPECT_EQ(end, nullptr);
}

struct int32_case {
  const char* name;
  std::function<void(value_writer&)> write;
  // The value is compared even when the flag is false, as a failed read also has a settled value:
  // 0 for null and arrays, but 12 for the text "12". Callers must therefore go by the flag and not
  // by the value.
  std::int32_t value;
  bool ok;
};

class ReadInt32 : public testing::TestWithParam<int32_case> {};

TEST_P(ReadInt32, GivesTheValueAndItsFlag) {
  const first_element parsed = parse_first(write_array(GetParam().write));
  const value_read<std::int32_t> read = tdl_read_int32(parsed.element());
  EXPECT_EQ(read.value, GetParam().value);
  EXPECT_EQ(read.ok, GetParam().ok);
}

// The type decides how a byte is widened: FF is -1 as signed and 255 as unsigned. Reals are cut
// toward zero, so -2.75 gives -2 and not -3.
INSTANTIATE_TEST_SUITE_P(
    Elements, ReadInt32,
    testing::Values(
        int32_case{"signed byte FF", [](value_writer& w) { tdl_write_tagged32(w, 0xFF, tdl::type_signed, 1); }, -1, true},
        int32_case{"unsigned byte FF", [](value_writer& w) { tdl_write_tagged32(w, 0xFF, tdl::type_unsigned, 1); }, 255, true},
        int32_case{"real 2.75", [](value_writer& w) { tdl_write_float(w, 2.75f); }, 2, true},
        int32_case{"real minus 2.75", [](value_writer& w) { tdl_write_number(w, -2.75); }, -2, true},
        int32_case{"null", [](value_writer& w) { value_writer_put_tag(w, tdl::type_null, 0); }, 0, false},
        int32_case{"array", [](value_writer& w) { value_writer::make_child(w, tdl::type_array).close(); }, 0, false},
        int32_case{"number as text", [](value_writer& w) { value_writer_put_string(w, "12", -1); }, 12, false}),
    test_support::ByName());

TEST(ReadInt32, PayloadPastTheDocumentsEndIsNotOk) {
  // 100000 does not fit two bytes, so it is written as 34 A0 86 01 00.
  const bytes document = write_array([](value_writer& w) { tdl_write_signed(w, 100000); });
  const first_element parsed = parse_first(document, 4);  // array tag, tag 0x34, two of four bytes
  const value_read<std::int32_t> read = tdl_read_int32(parsed.element());
  // The two bytes that remain, A0 86, would make 34464. The reader gives 0 and not such a partial
  // value.
  EXPECT_EQ(read.value, 0);
  EXPECT_FALSE(read.ok);
}

class ObjectLookups : public testing::Test {
 protected:
  void SetUp() override {
    value_writer writer = value_writer::make_root(tdl::type_object, false);
    // An object's members are written as a key string followed directly by its value, so the order
    // of these calls is what pairs them.
    value_writer_put_string(writer, "bin", -1);
    value_writer_put_binary(writer, three_bytes, three_bytes + 2);
    value_writer_put_string(writer, "list", -1);
    value_writer list = value_writer::make_child(writer, tdl::type_array);
    tdl_write_signed(list, 1);
    tdl_write_signed(list, 2);
    // The list has to end before the parent takes its next key; otherwise "num" would not follow
    // as a member of the object.
    list.close();
    value_writer_put_string(writer, "num", -1);
    tdl_write_signed(writer, 5);
    document_ = value_writer_take(writer);
    root_ = data_test::parse_document(document_);
  }

  bytes document_;
  // Declared after the bytes it was parsed from, so it is destroyed before them.
  value_node root_;
};

TEST_F(ObjectLookups, BinaryGivesTheMembersBytes) {
  const std::span<const std::uint8_t> found = object_find_binary(root_, "bin");
  EXPECT_EQ(bytes(found.begin(), found.end()), bytes(three_bytes, three_bytes + 2));
  // A number, an array and an absent key all give the same null span, so the caller cannot tell a
  // wrong type from a missing member.
  for (const char* key : {"num", "list", "missing"}) {
    const std::span<const std::uint8_t> none = object_find_binary(root_, key);
    EXPECT_EQ(none.data(), nullptr) << key;
    EXPECT_EQ(none.size(), 0u) << key;
  }
}

TEST_F(ObjectLookups, ArrayGivesTheMembersArray) {
  const value_array* const list = object_find_array(root_, "list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ(tdl_read_int32((*list)[1]).value, 2);
  // As with binaries, a member of another type gives the same null as a missing key, and so does a
  // node that is no object at all.
  EXPECT_EQ(object_find_array(root_, "num"), nullptr);
  EXPECT_EQ(object_find_array(root_, "missing"), nullptr);
  EXPECT_EQ(object_find_array(value_node(), "list"), nullptr);
}

}  // namespace

}  // namespace tagged_raw_test
