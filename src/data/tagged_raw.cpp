// Raw tagged-value writes, flagged reads and member lookups.
#include "data/tagged_raw.h"

#include <cassert>

namespace tovrane::data {

// Writes numbers whose type and width class the caller has chosen, and reads binaries, integers
// and arrays without a fallback value. The tag goes out before the payload, and both take the same
// class, which tells a reader how many bytes follow. Failed reads show as null pointers or a false
// flag.
void tdl_write_tagged32(value_writer& writer, std::uint32_t value, unsigned type, unsigned width_class) {
  value_writer_put_tag(writer, type, width_class);
  tdl_write_payload32(writer, value, width_class);
}

void tdl_write_payload32(value_writer& writer, std::uint32_t value, unsigned width_class) {
  // A 32-bit value has no 8-byte payload: the callers choose the class from its range.
  assert(width_class <= 3);
  // Higher bytes are dropped: -1 in class 1 leaves as the single byte 0xFF.
  value_writer_put_field(writer, value, tdl::width_bytes(width_class & 7));
}

std::pair<const std::uint8_t*, const std::uint8_t*> tdl_read_pair(const value_node& element) {
  const value_node::scalar_view view = element.scalar();
  // The tag is read only once it is known to lie before the end; class 0 has no length field to
  // read.
  if (!view.tag || view.tag >= view.end || tdl::tag_width(*view.tag) == 0) return {nullptr, nullptr};
  const binary_range range = value_to_binary(view.tag, view.end, element.table().get());
  if (!range.ok) return {nullptr, nullptr};
  return {range.begin, range.end};
}

value_read<std::int32_t> tdl_read_int32(const value_node& element) {
  if (!element.is_scalar()) return {0, false};
  const value_node::scalar_view view = element.scalar();
  return value_to_i32(view.tag, view.end, element.table().get());
}

std::span<const std::uint8_t> object_find_binary(const value_node& object, const char* key) {
  const value_node* const member = object.find(key);
  if (!member) return {};
  const auto [begin, end] = tdl_read_pair(*member);
  // Tests the pointer, not the length, so an empty range that has a pointer keeps it.
  if (!begin) return {};
  return {begin, end};
}

const value_array* object_find_array(const value_node& object, const char* key) {
  const value_node* const member = object.find(key);
  return member ? member->array() : nullptr;
}

}  // namespace tovrane::data
