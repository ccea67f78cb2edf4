// The tagged-value writer core: tags, strings (inline or through the table), binaries and
// finishing a document.
#include "tlib/tagged/tagged_writer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <limits>
#include <stdexcept>

#include "tlib/tagged/tagged_value.h"
#include "tlib/text/string_cast.h"

namespace tovrane {
namespace {

// Builds a tagged-value document in memory, where an item is a tag byte followed by its length and
// payload. A root writer owns the stream and its children borrow it, so all scopes append to one
// buffer in call order, and a child has to be closed before its parent writes the next item. Short
// strings go into the optional table and leave only a numbered reference in the items. Finishing
// closes the scope, puts the table in front of the items and leaves the stream empty.
void write_document(value_writer& writer, std::vector<std::uint8_t>& out, bool replace) {
  writer.close();
  value_stream& stream = writer.stream();
  std::vector<std::uint8_t> result;
  if (stream.table && !stream.table->table_bytes.empty()) {
    std::vector<std::uint8_t>& table = stream.table->table_bytes;
    // The extra byte is a zero that ends the table; entries are 1 to 255 bytes long, so a zero
    // length cannot be an entry. With "ab" as the only string the document starts 00 02 61 62 00,
    // and the items follow.
    const std::size_t total = table.size() + 1 + stream.bytes.size();
    if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw std::length_error("tagged value document too long");
    table.reserve(total);
    table.push_back(0x00);
    table.insert(table.end(), stream.bytes.begin(), stream.bytes.end());
    result = std::move(table);
    // A moved-from vector has no guaranteed contents, so it is reset explicitly. The index is
    // cleared with it because entry numbers are taken from its size.
    stream.table->table_bytes = {};
    stream.table->index.clear();
  } else {
    result = std::move(stream.bytes);
  }
  stream.bytes = {};
  if (replace || out.empty())
    out = std::move(result);
  else
    out.insert(out.end(), result.begin(), result.end());
}

}  // namespace

value_writer value_writer::make_root(std::uint8_t container_type, bool with_string_table) {
  value_writer writer;
  writer.owned_ = std::make_unique<value_stream>();
  if (with_string_table) writer.owned_->table = std::make_unique<string_table_writer>();
  // The pointer targets the heap object, not the writer, so it stays valid when the writer is
  // moved.
  writer.stream_ = writer.owned_.get();
  writer.open_ = true;
  value_writer_put_tag(writer, container_type, 0);
  return writer;
}

value_writer value_writer::make_child(value_writer& parent, std::uint8_t container_type) {
  value_writer writer;
  // The child only borrows the stream, so the root that owns it must outlive the child.
  writer.stream_ = parent.stream_;
  writer.open_ = true;
  value_writer_put_tag(writer, container_type, 0);
  return writer;
}

void value_writer::close() {
  // A second close does nothing, which lets a scope closed by hand still be taken or appended.
  if (!open_) return;
  open_ = false;
  stream_->bytes.push_back(tdl::close_flag);
  stream_->pending_close = true;
}

// For example 255 gives 1, 256 gives 2 and 65536 gives 3.
unsigned tdl_length_class(std::uint64_t n) {
  if (n == 0) return 0;
  if (n < 0x100) return 1;
  if (n < 0x10000) return 2;
  return 3;
}

void value_writer_put_tag(value_writer& writer, unsigned type, unsigned width_class) {
  value_stream& stream = writer.stream();
  // Type 9 with width class 2 gives 0x29. Bit 7 stays clear here because it is the close flag.
  const std::uint8_t tag = static_cast<std::uint8_t>(((width_class & 7) << 4) | (type & 15));
  // Merges the tag into the close byte just written: 0x80 followed by tag 0x08 becomes the single
  // byte 0x88. After two closes in a row only the last byte takes the tag. The empty check matters
  // after a document was finished, when the flag can still be set but there is no last byte.
  if (stream.pending_close && !stream.bytes.empty()) {
    stream.bytes.back() = static_cast<std::uint8_t>(tdl::close_flag | tag);
    stream.pending_close = false;
    return;
  }
  stream.pending_close = false;
  stream.bytes.push_back(tag);
}

void value_writer_put_field(value_writer& writer, std::uint64_t bits, std::size_t size) {
  std::vector<std::uint8_t>& bytes = writer.stream().bytes;
  // 0x1234 with size 2 is written as 34 12; size 0 writes nothing.
  for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void value_writer_put_string(value_writer& writer, const char* text, std::ptrdiff_t length) {
  if (!text) return value_writer_put_string_core(writer, nullptr, 0);
  const std::size_t size = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
  // ASCII is the same in every code page the program uses: no conversion needed.
  if (std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return value_writer_put_string_core(writer, reinterpret_cast<const char8_t*>(text), static_cast<std::ptrdiff_t>(size));
  const string_cast_t<char8_t, char> cast(text, size);
  // The first call only measures, and a negative measure counts as zero. The spare zeroed unit
  // leaves room for a NUL.
  std::string utf8(static_cast<std::size_t>(std::max(cast.work(nullptr, 0), 0)) + 1, '\0');
  const int produced = cast.work(reinterpret_cast<char8_t*>(utf8.data()), utf8.size());
  utf8.resize(produced < 0 ? std::strlen(utf8.c_str()) : std::min<std::size_t>(static_cast<std::size_t>(produced), utf8.size()));
  value_writer_put_string_core(writer, reinterpret_cast<const char8_t*>(utf8.data()), static_cast<std::ptrdiff_t>(utf8.size()));
}

void value_writer_put_string_core(value_writer& writer, const char8_t* text, std::ptrdiff_t length) {
  const char* const chars = reinterpret_cast<const char*>(text);
  const std::string_view utf8 =
      !text ? std::string_view() : length < 0 ? std::string_view(chars) : std::string_view(chars, static_cast<std::size_t>(length));
  value_stream& stream = writer.stream();
  const std::size_t size = utf8.size();
  // Empty strings stay inline, since a zero length byte would read as the end of the table.
  if (stream.table && size > 0) {
    string_table_writer& table = *stream.table;
    std::uint64_t entry = 0;
    bool found = false;
    if (const auto existing = table.index.find(utf8); existing != table.index.end()) {
      entry = existing->second;
      found = true;
    } else if (size <= 255) {
      // The number is read before the insertion, so the first string gets 0 and needs no index
      // bytes after its tag. Strings over 255 bytes do not fit the one-byte length and are written
      // inline.
      entry = table.index.size();
      table.index.emplace(std::string(utf8), static_cast<std::uint32_t>(entry));
      if (table.table_bytes.empty()) {
        table.table_bytes.reserve(4096);
        table.table_bytes.push_back(0x00);
      }
      table.table_bytes.push_back(static_cast<std::uint8_t>(size));
      table.table_bytes.insert(table.table_bytes.end(), utf8.begin(), utf8.end());
      found = true;
    }
    if (found) {
      const unsigned w = tdl_length_class(entry);
      value_writer_put_tag(writer, tdl::type_table_ref, w);
      value_writer_put_field(writer, entry, tdl::width_bytes(w));
      return;
    }
  }
  const unsigned w = tdl_length_class(size);
  value_writer_put_tag(writer, tdl::type_string, w);
  value_writer_put_field(writer, size, tdl::width_bytes(w));
  stream.bytes.insert(stream.bytes.end(), utf8.begin(), utf8.end());
}

void value_writer_put_binary(value_writer& writer, const std::uint8_t* begin, const std::uint8_t* end) {
  // A null start or an end not past the start is written as an empty binary.
  const std::size_t size = begin && end > begin ? static_cast<std::size_t>(end - begin) : 0;
  const unsigned w = tdl_length_class(size);
  value_writer_put_tag(writer, tdl::type_binary, w);
  value_writer_put_field(writer, size, tdl::width_bytes(w));
  if (size) writer.stream().bytes.insert(writer.stream().bytes.end(), begin, end);
}

std::vector<std::uint8_t> value_writer_take(value_writer& writer) {
  std::vector<std::uint8_t> out;
  write_document(writer, out, true);
  return out;
}

void value_writer_append_to(value_writer& writer, std::vector<std::uint8_t>& out) {
  write_document(writer, out, false);
}

}  // namespace tovrane
