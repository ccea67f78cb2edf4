// Tagged-value documents built in code with the engine's own writer: values go into the
// innermost open container; integers take the smallest width that holds them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace test_support {

// Builds a tagged-value document through chained calls, each of which writes to the writer on top
// of a stack and returns the document. Array or Object starts the stack with a root writer;
// OpenArray and OpenObject push a child, and Close ends and pops it. Scalars pass through Field,
// which writes a tag and then the payload, if the width calls for one. Bytes comes last: it closes
// the children still open and takes the result from the root.
class TaggedDocument {
 public:
  static TaggedDocument Array() { return TaggedDocument(tovrane::tdl::type_array); }
  static TaggedDocument Object() { return TaggedDocument(tovrane::tdl::type_object); }
  TaggedDocument(TaggedDocument&&) noexcept = default;
  TaggedDocument(const TaggedDocument&) = delete;
  TaggedDocument& operator=(const TaggedDocument&) = delete;

  TaggedDocument& Null() { return Tag(tovrane::tdl::type_null, 0); }
  TaggedDocument& Bool(bool value) { return Tag(value ? tovrane::tdl::type_true : tovrane::tdl::type_false, 0); }
  TaggedDocument& Signed(std::int64_t value) {
    // Width 0 means no payload, and 1 to 4 step through ranges of 8, 16, 32 and 64 bits. So 127
    // gets 1, 128 gets 2 because the range is signed, and -129 also gets 2.
    const unsigned w = value == 0                       ? 0
                       : value >= INT8_MIN && value <= INT8_MAX   ? 1
                       : value >= INT16_MIN && value <= INT16_MAX ? 2
                       : value >= INT32_MIN && value <= INT32_MAX ? 3
                                                                  : 4;
    // The cast sign-extends, so the low bytes hold the right two's complement value at the
    // narrower widths too.
    return Field(tovrane::tdl::type_signed, w, static_cast<std::uint64_t>(value));
  }
  TaggedDocument& Unsigned(std::uint64_t value) {
    const unsigned w = value == 0 ? 0 : value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 3 : 4;
    return Field(tovrane::tdl::type_unsigned, w, value);
  }
  TaggedDocument& Double(double value) {
    std::uint64_t bits;
    // Copies the bit pattern; a cast to an integer would convert the number and lose its fraction.
    std::memcpy(&bits, &value, 8);
    return Field(tovrane::tdl::type_real, 4, bits);
  }
  TaggedDocument& Single(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Field(tovrane::tdl::type_real, 3, bits);
  }
  // UTF-8 bytes, written inline.
  TaggedDocument& String(std::string_view utf8) {
    tovrane::value_writer_put_string_core(Top(), reinterpret_cast<const char8_t*>(utf8.data()),
                                          static_cast<std::ptrdiff_t>(utf8.size()));
    return *this;
  }
  // A binary value holding the bytes.
  TaggedDocument& Binary(std::string_view bytes) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    tovrane::value_writer_put_binary(Top(), begin, begin + bytes.size());
    return *this;
  }
  // An object member's key; its value follows.
  TaggedDocument& Key(std::string_view utf8) { return String(utf8); }
  TaggedDocument& OpenArray() { return Open(tovrane::tdl::type_array); }
  TaggedDocument& OpenObject() { return Open(tovrane::tdl::type_object); }
  // Needs a container opened after the root. Popping the root would leave Top and Bytes without a
  // writer to use.
  TaggedDocument& Close() {
    scopes_.back().close();
    scopes_.pop_back();
    return *this;
  }

  // Closes what is open and gives the document's bytes.
  std::string Bytes() {
    while (scopes_.size() > 1) Close();
    const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(scopes_.front());
    return std::string(bytes.begin(), bytes.end());
  }

 private:
  explicit TaggedDocument(std::uint8_t type) { scopes_.push_back(tovrane::value_writer::make_root(type, false)); }
  tovrane::value_writer& Top() { return scopes_.back(); }
  TaggedDocument& Tag(unsigned type, unsigned width) {
    tovrane::value_writer_put_tag(Top(), type, width);
    return *this;
  }
  TaggedDocument& Field(unsigned type, unsigned width, std::uint64_t bits) {
    Tag(type, width);
    // Null, booleans and integer zero have width 0 and end with their tag.
    if (width) tovrane::value_writer_put_field(Top(), bits, tovrane::tdl::width_bytes(width));
    return *this;
  }
  TaggedDocument& Open(std::uint8_t type) {
    scopes_.push_back(tovrane::value_writer::make_child(Top(), type));
    return *this;
  }

  // The front is the root and the back is the innermost open container; the constructor puts the
  // first one in.
  std::vector<tovrane::value_writer> scopes_;
};

}  // namespace test_support
