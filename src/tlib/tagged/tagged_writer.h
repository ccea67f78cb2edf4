// Writing tagged-value documents: a byte stream with an optional string table, and scopes for
// the root document and each open container. A close costs one 0x80 byte, which the next tag
// absorbs when more items follow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tlib/text/basic_string.h"

namespace tovrane {

// Looks texts up by their bytes without making a string first.
struct text_key_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Strings entered in order of first use, each once, with the table bytes built so far.
struct string_table_writer {
  std::unordered_map<std::string, std::uint32_t, text_key_hash, std::equal_to<>> index;
  std::vector<std::uint8_t> table_bytes;
};

// One document being written.
struct value_stream {
  std::unique_ptr<string_table_writer> table;  // null: every string is written inline
  std::vector<std::uint8_t> bytes;
  bool pending_close = false;
};

// A scope: the root document (owning its stream) or one open container (borrowing it).
class value_writer {
 public:
  // A root scope over a new stream, open, with the array (8) or object (9) tag written.
  static value_writer make_root(std::uint8_t container_type, bool with_string_table);
  // A child scope on the same stream, open, after the container's tag has been written.
  static value_writer make_child(value_writer& parent, std::uint8_t container_type);

  value_writer(value_writer&&) noexcept = default;
  value_writer& operator=(value_writer&&) noexcept = default;
  ~value_writer() = default;

  value_stream& stream() { return *stream_; }
  bool is_open() const { return open_; }
  void close();

 private:
  value_writer() = default;
  std::unique_ptr<value_stream> owned_;
  value_stream* stream_ = nullptr;
  bool open_ = false;
};

// The width class of a length or unsigned index: 0 for zero, then 1, 2 or 4 bytes.
unsigned tdl_length_class(std::uint64_t n);

void value_writer_put_tag(value_writer& writer, unsigned type, unsigned width_class);
// Appends the low `size` bytes of `bits`, little-endian (a payload field).
void value_writer_put_field(value_writer& writer, std::uint64_t bits, std::size_t size);
// Text in the thread code page; length -1 means up to the terminating NUL.
void value_writer_put_string(value_writer& writer, const char* text, std::ptrdiff_t length);
// UTF-8 bytes; length -1 means up to the NUL; a null pointer writes the empty string.
void value_writer_put_string_core(value_writer& writer, const char8_t* text, std::ptrdiff_t length);
void value_writer_put_binary(value_writer& writer, const std::uint8_t* begin, const std::uint8_t* end);
// Closes the scope if open and returns the finished document; the stream is left empty.
std::vector<std::uint8_t> value_writer_take(value_writer& writer);
// As take, appending the document to the caller's vector.
void value_writer_append_to(value_writer& writer, std::vector<std::uint8_t>& out);

}  // namespace tovrane
