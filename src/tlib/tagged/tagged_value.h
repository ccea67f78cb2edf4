// Tagged values: the engine's compact binary tree format. A document is an optional table of
// shared strings followed by one array or object. Parsing builds a tree of `value_node`s whose
// scalars are views into the caller's buffer, so the buffer must outlive the tree.
#pragma once

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "tlib/text/basic_string.h"

namespace tovrane {

// Tag byte layout: type in bits 0-3, width class in bits 4-6, close flag in bit 7.
namespace tdl {
enum type : std::uint8_t {
  type_end = 0,
  type_null = 1,
  type_false = 2,
  type_true = 3,
  type_signed = 4,
  type_unsigned = 5,
  type_real = 6,
  type_string = 7,
  type_array = 8,
  type_object = 9,
  type_binary = 10,
  type_table_ref = 11,
};
constexpr std::uint8_t close_flag = 0x80;
constexpr std::uint8_t tag_type(std::uint8_t tag) { return tag & 0x0F; }
constexpr unsigned tag_width(std::uint8_t tag) { return (tag >> 4) & 0x07; }
// Payload size of a width class: 0 for class 0, else 2^(w-1) bytes.
constexpr std::size_t width_bytes(unsigned w) { return w == 0 ? 0 : std::size_t{1} << (w - 1); }
}  // namespace tdl

// The shared strings of one document, numbered from 0 in file order.
using string_table = std::vector<basic_string_t<char8_t>>;

struct string_key_hash {
  std::size_t operator()(const basic_string_t<char>& key) const { return key.hash(); }
};

class value_node;
// Containers of a parsed tree live in the tree's arena; copies live on the heap.
using value_array = std::pmr::vector<value_node>;
using value_object = std::pmr::unordered_map<basic_string_t<char>, value_node, string_key_hash>;
// An object read in document order: every member, duplicates included.
struct value_member;
using value_members = std::pmr::vector<value_member>;

// Destroys a container and gives its memory back to the resource it came from.
struct container_release {
  template <class Container>
  void operator()(Container* container) const {
    std::pmr::polymorphic_allocator<std::byte>(container->get_allocator().resource()).delete_object(container);
  }
};

// One node of a parsed tree: empty, an array, an object, or a scalar view {tag, buffer end}.
class value_node {
 public:
  struct scalar_view {
    const std::uint8_t* tag = nullptr;
    const std::uint8_t* end = nullptr;
  };

  value_node() = default;
  value_node(const value_node& other);  // deep copy of containers (`value_copy`)
  value_node(value_node&&) noexcept = default;
  value_node& operator=(const value_node& other);
  value_node& operator=(value_node&& other) noexcept;
  ~value_node();

  // Empty containers; `memory` is the resource their storage comes from (the heap when null).
  // `capacity` is the number of items the container will take.
  static value_node make_array(std::shared_ptr<const string_table> table, std::pmr::memory_resource* memory = nullptr,
                               std::size_t capacity = 0);
  static value_node make_object(std::shared_ptr<const string_table> table, std::pmr::memory_resource* memory = nullptr,
                                std::size_t capacity = 0);
  static value_node make_members(std::shared_ptr<const string_table> table, std::pmr::memory_resource* memory = nullptr,
                                 std::size_t capacity = 0);
  static value_node make_scalar(const std::uint8_t* tag, const std::uint8_t* end,
                                std::shared_ptr<const string_table> table);

  bool is_empty() const { return std::holds_alternative<std::monostate>(data_); }
  bool is_array() const { return std::holds_alternative<array_ptr>(data_); }
  bool is_object() const { return std::holds_alternative<object_ptr>(data_); }
  bool is_scalar() const { return std::holds_alternative<scalar_view>(data_); }
  // An object of the ordered form (`object_form::ordered`); `is_object` is false for it.
  bool is_member_list() const { return std::holds_alternative<members_ptr>(data_); }
  bool is_container() const { return is_array() || is_object() || is_member_list(); }

  // Storage of a container; null for any other node.
  value_array* array() const;
  value_object* object() const;
  value_members* members() const;
  // The scalar's tag pointer and buffer end; nulls for any other node.
  scalar_view scalar() const;
  const std::shared_ptr<const string_table>& table() const { return table_; }
  void set_table(std::shared_ptr<const string_table> table) { table_ = std::move(table); }

  // Member lookup by key text; null when this is not an object or the key is absent.
  const value_node* find(const char* key) const;

 private:
  using array_ptr = std::unique_ptr<value_array, container_release>;
  using object_ptr = std::unique_ptr<value_object, container_release>;
  using members_ptr = std::unique_ptr<value_members, container_release>;
  static value_node shallow_copy(const value_node& other);
  void release_descendants();
  // The table reference also keeps the tree's arena alive: a container is destroyed while its
  // node still holds it (see the destructor and the move assignment).
  std::shared_ptr<const string_table> table_;
  std::variant<std::monostate, array_ptr, object_ptr, members_ptr, scalar_view> data_;
};

struct value_member {
  basic_string_t<char> key;
  value_node value;
};

template <class T>
struct value_read {
  T value{};
  bool ok = false;
};

struct text_read {
  basic_string_t<char8_t> text;
  bool ok = false;
};

struct binary_range {
  const std::uint8_t* begin = nullptr;
  const std::uint8_t* end = nullptr;
  bool ok = false;
};

// ---- Parsing ---------------------------------------------------------------------------------
std::shared_ptr<string_table> read_string_table(const std::uint8_t*& cursor, const std::uint8_t* end);
// How a parse keeps an object's members: hashed by key (the first member of a name wins), or
// ordered (`value_node::members`: document order, duplicates kept).
enum class object_form { hashed, ordered };
value_node parse_value(const std::uint8_t*& cursor, const std::uint8_t* end, bool lower_keys,
                       object_form form = object_form::hashed);
void skip_value(const std::uint8_t*& cursor, const std::uint8_t* end, const string_table* table);
// The member names of a document's root object in document order, duplicates included (a
// parsed object keeps only the first member of a name and no order); empty for any other root.
std::vector<basic_string_t<char>> root_member_keys(const std::uint8_t* cursor, const std::uint8_t* end);

// ---- Reading one stored value ----------------------------------------------------------------
text_read format_value(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<bool> value_to_bool(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<std::int16_t> value_to_i16(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<std::int32_t> value_to_i32(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<std::uint32_t> value_to_u32(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<std::int64_t> value_to_i64(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<std::uint64_t> value_to_u64(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<float> value_to_f32(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
value_read<double> value_to_f64(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
binary_range value_to_binary(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);
// The length field of a string or binary (the unsigned reader's second mode); other types as
// `value_to_u32`.
value_read<std::uint32_t> value_length(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table);

// ---- Node accessors --------------------------------------------------------------------------
struct narrow_read {
  basic_string_t<char> text;
  bool ok = false;
};
struct wide_read {
  basic_string_t<char16_t> text;
  bool ok = false;
};
narrow_read value_to_narrow(const value_node& node);
wide_read value_to_wide(const value_node& node);
std::int32_t value_to_int(const value_node& node, std::int32_t fallback);
bool value_to_bool_or(const value_node& node, bool fallback);
bool value_is_string(const value_node& node);
std::pair<const std::uint8_t*, const std::uint8_t*> value_binary_range(const value_node& node);
value_node value_copy(const value_node& node);
basic_string_t<char> value_to_string(const value_node& node);
double value_to_double(const value_node& node, double fallback);

// A cursor over an array's elements for reading them in turn.
struct value_array_cursor {
  const value_node* current = nullptr;
  const value_node* end = nullptr;
};
float value_next_float_or(value_array_cursor& cursor, float fallback);
std::int32_t value_next_int_or(value_array_cursor& cursor, std::int32_t fallback);

}  // namespace tovrane
