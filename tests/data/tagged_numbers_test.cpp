// Numbers in tagged values: the bytes every writer gives, and the readers on documents written
// with the engine's writer and read back with its parser.
#include "data/tagged_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "data/tagged_raw.h"
#include "support/test_names.h"
#include "tagged_documents.h"

namespace tagged_numbers_test {

using namespace tovrane;
using namespace tovrane::data;

namespace {
using data_test::bytes;

// The bytes one write adds inside a root array: the document without its array tag and close.
bytes written(const std::function<void(value_writer&)>& write) {
  // The first byte is the root array's tag 0x08 and the last its close 0x80, as in 08 04 80 for a
  // lone signed 0, where 04 is left. Both cuts need a document of at least two bytes, which a root
  // array's tag and close provide.
  const bytes document = data_test::write_array(write);
  return bytes(document.begin() + 1, document.end() - 1);
}

// A root array holding what the writes put there, parsed.
struct written_array {
  // The parsed tree needs these bytes for as long as it is read, so both travel in one struct.
  // Returning the struct moves the vector at most, which keeps its buffer at the same address.
  bytes document;
  value_node root;
  // There is no check here: the root must have parsed as an array, and i must be below the number
  // of values written.
  const value_node& operator[](std::size_t i) const { return (*root.array())[i]; }
};
written_array write_numbers(const std::function<void(value_writer&)>& write) {
  written_array result{data_test::write_array(write), {}};
  // Parsing waits until the bytes sit in the result, so that the tree refers to the buffer the
  // caller will hold and not to a temporary.
  result.root = data_test::parse_document(result.document);
  return result;
}

struct byte_case {
  const char* name;
  std::function<void(value_writer&)> write;
  // The low four bits of a tag byte hold the type and the next three the size class: class 0 has
  // no payload, and classes 1, 2, 3 and 4 have 1, 2, 4 and 8 bytes, low byte first. So 0x24 0x80
  // 0x00 is type 4 (signed), class 2, value 128. Bit 0x80 is a close.
  bytes expected;
};

class WrittenBytes : public testing::TestWithParam<byte_case> {};

TEST_P(WrittenBytes, AreTheSmallestExactForm) { EXPECT_EQ(written(GetParam().write), GetParam().expected); }

// A NaN needs no eight bytes even when it comes from a double: the table expects the four-byte
// real 0x7FC00000. As namespace constants, this and the infinity can be read by the table's
// lambdas without a capture.
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Numbers, WrittenBytes,
    testing::Values(
        byte_case{"signed 0", [](value_writer& w) { tdl_write_signed(w, 0); }, {0x04}},
        byte_case{"signed minus 1", [](value_writer& w) { tdl_write_signed(w, -1); }, {0x14, 0xFF}},
        byte_case{"signed 128", [](value_writer& w) { tdl_write_signed(w, 128); }, {0x24, 0x80, 0x00}},
        byte_case{"signed minus 32769", [](value_writer& w) { tdl_write_signed(w, -32769); }, {0x34, 0xFF, 0x7F, 0xFF, 0xFF}},
        byte_case{"signed32 by reference minus 128", [](value_writer& w) { tdl_write_signed32(w, -128); }, {0x14, 0x80}},
        byte_case{"unsigned 200", [](value_writer& w) { tdl_write_unsigned(w, 200); }, {0x15, 0xC8}},
        byte_case{"unsigned32 200", [](value_writer& w) { tdl_write_unsigned32(w, 200); }, {0x15, 0xC8}},
        byte_case{"unsigned 4294967295", [](value_writer& w) { tdl_write_unsigned(w, 4294967295u); },
                  {0x35, 0xFF, 0xFF, 0xFF, 0xFF}},
        byte_case{"unsigned32 4294967295", [](value_writer& w) { tdl_write_unsigned32(w, 4294967295u); },
                  {0x35, 0xFF, 0xFF, 0xFF, 0xFF}},
        byte_case{"unsigned 65536", [](value_writer& w) { tdl_write_unsigned(w, 65536); }, {0x35, 0x00, 0x00, 0x01, 0x00}},
        byte_case{"signed64 of an int32 takes the 32-bit rule",
                  [](value_writer& w) { tdl_write_signed64(w, std::numeric_limits<std::int32_t>::min()); },
                  {0x34, 0x00, 0x00, 0x00, 0x80}},
        byte_case{"signed64 2^31", [](value_writer& w) { tdl_write_signed64(w, std::int64_t{1} << 31); },
                  {0x44, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
        byte_case{"unsigned64 255", [](value_writer& w) { tdl_write_unsigned64(w, 255); }, {0x15, 0xFF}},
        byte_case{"unsigned64 2^32", [](value_writer& w) { tdl_write_unsigned64_ref(w, std::uint64_t{1} << 32); },
                  {0x45, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
        byte_case{"float 3.0", [](value_writer& w) { tdl_write_float(w, 3.0f); }, {0x14, 0x03}},
        byte_case{"float 0.5", [](value_writer& w) { tdl_write_float(w, 0.5f); }, {0x36, 0x00, 0x00, 0x00, 0x3F}},
        byte_case{"float minus 0.0", [](value_writer& w) { tdl_write_float(w, -0.0f); }, {0x04}},
        byte_case{"float minus 2^31", [](value_writer& w) { tdl_write_float(w, -2147483648.0f); }, {0x34, 0x00, 0x00, 0x00, 0x80}},
        byte_case{"float 2^31 is a real", [](value_writer& w) { tdl_write_float(w, 2147483648.0f); },
                  {0x36, 0x00, 0x00, 0x00, 0x4F}},
        byte_case{"float NaN", [](value_writer& w) { tdl_write_float(w, std::numeric_limits<float>::quiet_NaN()); },
                  {0x36, 0x00, 0x00, 0xC0, 0x7F}},
        byte_case{"number 2^40", [](value_writer& w) { tdl_write_number(w, 1099511627776.0); },
                  {0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        byte_case{"number 0.1", [](value_writer& w) { tdl_write_number(w, 0.1); },
                  {0x46, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}},
        byte_case{"number 0.25", [](value_writer& w) { tdl_write_number(w, 0.25); }, {0x36, 0x00, 0x00, 0x80, 0x3E}},
        byte_case{"number NaN", [](value_writer& w) { tdl_write_number(w, nan_value); }, {0x36, 0x00, 0x00, 0xC0, 0x7F}},
        byte_case{"number minus infinity", [](value_writer& w) { tdl_write_number(w, -infinity); }, {0x36, 0x00, 0x00, 0x80, 0xFF}},
        byte_case{"number minus 0.0", [](value_writer& w) { tdl_write_number(w, -0.0); }, {0x04}},
        byte_case{"number minus 2.0", [](value_writer& w) { tdl_write_number(w, -2.0); }, {0x14, 0xFE}},
        byte_case{"number 1e300 beyond float", [](value_writer& w) { tdl_write_number(w, 1e300); },
                  {0x46, 0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4, 0x37, 0x7E}},
        byte_case{"number 2^63 is a real", [](value_writer& w) { tdl_write_number(w, 9223372036854775808.0); },
                  {0x36, 0x00, 0x00, 0x00, 0x5F}},
        byte_case{"named u64", [](value_writer& w) { tdl_write_named_u64(w, "a", 5); }, {0x17, 0x01, 0x61, 0x15, 0x05}},
        byte_case{"tagged32 200 type 4 class 2", [](value_writer& w) { tdl_write_tagged32(w, 200, 4, 2); }, {0x24, 0xC8, 0x00}},
        byte_case{"tagged32 5 type 5 class 0", [](value_writer& w) { tdl_write_tagged32(w, 5, 5, 0); }, {0x05}},
        byte_case{"payload32 class 3", [](value_writer& w) { tdl_write_payload32(w, 0x12345678u, 3); }, {0x78, 0x56, 0x34, 0x12}},
        byte_case{"payload32 class 0", [](value_writer& w) { tdl_write_payload32(w, 0x12345678u, 0); }, {}},
        byte_case{"number after a closed array carries the close",
                  [](value_writer& w) {
                    // Closing the child adds no byte yet. The close waits for the next tag and is
                    // merged into it as bit 0x80.
                    value_writer::make_child(w, tdl::type_array).close();
                    // On its own this gives 14 FF; with the waiting close the tag becomes 0x14 |
                    // 0x80 = 0x94, and the payload byte is unchanged.
                    tdl_write_signed(w, -1);
                  },
                  {0x08, 0x94, 0xFF}},
        byte_case{"tagged32 after a closed array carries the close",
                  [](value_writer& w) {
                    value_writer::make_child(w, tdl::type_array).close();
                    // The bare tag 0x05 has no payload and still takes the close, giving 0x85. A
                    // writer that puts its own tag must therefore pick up a waiting close too.
                    tdl_write_tagged32(w, 5, 5, 0);
                  },
                  {0x08, 0x85}},
        byte_case{"array after a closed array carries the close",
                  [](value_writer& w) {
                    value_writer::make_child(w, tdl::type_array).close();
                    // The second array's tag takes the first one's close, 0x08 | 0x80 = 0x88. No
                    // tag follows to take the second close, so it stands as a byte of its own,
                    // 0x80, ahead of the root's close that written() cuts off.
                    value_writer::make_child(w, tdl::type_array).close();
                  },
                  {0x08, 0x88, 0x80}}),
    test_support::ByName());

// The four values cover the wide forms: an eight-byte signed, an eight-byte unsigned, an
// eight-byte real and a four-byte real.
TEST(TaggedNumbers, RoundTripThroughTheParser) {
  const written_array array = write_numbers([](value_writer& w) {
    tdl_write_signed64(w, -1099511627776);
    tdl_write_unsigned64(w, 0xFEDCBA9876543210ull);
    tdl_write_number(w, 0.1);
    tdl_write_float(w, 0.5f);
  });
  EXPECT_EQ(tdl_value_to_int64_or(array[0], 0), -1099511627776);
  // The value has its top bit set and so does not fit a positive int64. The reader hands back the
  // same 64 bits as a negative number, and the cast recovers the unsigned value.
  EXPECT_EQ(static_cast<std::uint64_t>(tdl_value_to_int64_or(array[1], 0)), 0xFEDCBA9876543210ull);
  // Exact comparison works because 0.1 was stored as a full double; 0.5 below is exact even in a
  // float.
  EXPECT_EQ(value_to_double(array[2], 0.0), 0.1);
  EXPECT_EQ(value_to_double(array[3], 0.0), 0.5);
}

TEST(TaggedNumbers, ReadersGiveTheDefaultForWhatDoesNotConvert) {
  const written_array array = write_numbers([](value_writer& w) {
    value_writer_put_tag(w, tdl::type_null, 0);
    value_writer_put_string(w, "pear", -1);
    value_writer::make_child(w, tdl::type_array).close();
    value_writer_put_string(w, "12", -1);  // a number given as text does not convert
    tdl_write_unsigned(w, 4294967295u);
  });
  // Elements 0 to 3 are the null, the two strings and the array. Element 4 does convert and is
  // checked after the loop.
  for (std::size_t i = 0; i < 4; ++i) {
    // Each reader gets a default of its own, none of them 0, so a reader that returned zero for a
    // failed conversion would be noticed.
    EXPECT_EQ(tdl_value_to_int_or(array[i], -5), -5) << "element " << i;
    EXPECT_EQ(tdl_value_to_u32_or(array[i], 7u), 7u) << "element " << i;
    EXPECT_EQ(tdl_value_to_int64_or(array[i], -9), -9) << "element " << i;
    // The start value 42 shows that a failed read leaves the output untouched instead of zeroing
    // it.
    std::int64_t out = 42;
    EXPECT_FALSE(tdl_read_int64(out, array[i]));
    EXPECT_EQ(out, 42);
  }
  EXPECT_EQ(tdl_value_to_int_or(value_node(), 3), 3);
  EXPECT_EQ(tdl_value_to_u32_or(array[4], 0), 4294967295u);
  // The 32 bits 0xFFFFFFFF are taken over as they are, so 4294967295 reads as -1: it is neither
  // clamped to the int32 maximum nor replaced by the default 0.
  EXPECT_EQ(tdl_value_to_int_or(array[4], 0), -1);
  std::int64_t out = 0;
  // An int64 has room for the whole unsigned value, so here it stays positive.
  EXPECT_TRUE(tdl_read_int64(out, array[4]));
  EXPECT_EQ(out, 4294967295);
}

TEST(OptionalXorshift64, RoundTripsWithAndWithoutAGenerator) {
  const auto generator = std::make_shared<Xorshift::xorshift_t<64>>(0xFEDCBA9876543210ull);
  const written_array array = write_numbers([&](value_writer& w) {
    write_optional_xorshift64(w, nullptr);
    write_optional_xorshift64(w, generator);
  });
  // After the array tag 08, the absent generator is the single null byte 01. The present one is an
  // unsigned 64-bit number: tag 45 and the state's eight bytes, low byte first. Then comes the
  // root's close, 80.
  EXPECT_EQ(array.document, (bytes{0x08, 0x01, 0x45, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x80}));

  // The cursor walks the nodes owned by the parsed root, so the array must stay alive through the
  // reads. Each read that finds an element moves it on by one.
  const value_node* cursor = array.root.array()->data();
  const value_node* const end = cursor + array.root.array()->size();
  // Starting with a generator makes the first read prove something: the null element has to clear
  // the pointer, not just leave it alone.
  auto held = std::make_shared<Xorshift::xorshift_t<64>>();
  EXPECT_TRUE(read_optional_xorshift64(cursor, end, held));
  EXPECT_EQ(held, nullptr);
  // The pointer is null by now, so this read must create a generator before it can set the state.
  EXPECT_TRUE(read_optional_xorshift64(cursor, end, held));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->state(), 0xFEDCBA9876543210ull);
  EXPECT_EQ(cursor, end);
  // With the cursor at the end there is no element left, and the read reports failure.
  EXPECT_FALSE(read_optional_xorshift64(cursor, end, held));
}

TEST(OptionalXorshift64, HeldGeneratorTakesTheStateInPlace) {
  const written_array array = write_numbers([](value_writer& w) {
    tdl_write_unsigned64(w, 99);
    value_writer_put_string(w, "pear", -1);
  });
  const value_node* cursor = array.root.array()->data();
  const value_node* const end = cursor + array.root.array()->size();
  auto held = std::make_shared<Xorshift::xorshift_t<64>>();
  // The address is kept to show that the state goes into the existing object, so that other owners
  // of the same shared pointer see it as well.
  const Xorshift::xorshift_t<64>* const before = held.get();
  EXPECT_TRUE(read_optional_xorshift64(cursor, end, held));
  EXPECT_EQ(held.get(), before);
  EXPECT_EQ(held->state(), 99u);
  // A state that does not read leaves the held generator as it was.
  EXPECT_FALSE(read_optional_xorshift64(cursor, end, held));
  EXPECT_EQ(held->state(), 99u);
  // The failed read has still consumed its element, so a caller that carries on reads the next
  // element and not the same one again.
  EXPECT_EQ(cursor, end);
}

TEST(OptionalXorshift64, AbsentGeneratorStaysAbsentWhenTheStateDoesNotRead) {
  const written_array array = write_numbers([](value_writer& w) { value_writer_put_string(w, "pear", -1); });
  const value_node* cursor = array.root.array()->data();
  std::shared_ptr<Xorshift::xorshift_t<64>> held;
  // The root holds one element, so cursor + 1 is its end.
  EXPECT_FALSE(read_optional_xorshift64(cursor, cursor + 1, held));
  // The string is no state, and the failed read must not leave a newly made generator behind.
  EXPECT_EQ(held, nullptr);
}

}  // namespace

}  // namespace tagged_numbers_test
