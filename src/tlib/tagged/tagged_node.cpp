// Nodes of a parsed tagged-value tree and the accessors the game code reads them through.
#include <algorithm>
#include <cstring>

#include "tlib/tagged/tagged_value.h"

namespace tovrane {

namespace {
// Nodes hold nothing, a view of one encoded scalar, or an owned container, next to a shared string
// table. Containers are built on the memory resource passed to the make functions, or on the
// global heap when it is null, as it is for copies. Copying and destroying use explicit lists, so
// a deep tree does not exhaust the call stack. The readers at the end test for a scalar, then pass
// its byte range and table to the conversion functions; those taking a fallback return it when the
// read fails.
std::pmr::polymorphic_allocator<std::byte> allocator_on(std::pmr::memory_resource* memory) {
  return std::pmr::polymorphic_allocator<std::byte>(memory ? memory : std::pmr::new_delete_resource());
}
}  // namespace

// A copy of one node without its container's items: an empty container of the same kind
// sized for them, or the same scalar view.
value_node value_node::shallow_copy(const value_node& other) {
  // The null resource puts the copy's container on the global heap, whatever arena the source
  // uses.
  if (const value_array* array = other.array()) return make_array(other.table_, nullptr, array->size());
  if (const value_object* object = other.object()) return make_object(other.table_, nullptr, object->size());
  if (const value_members* members = other.members()) return make_members(other.table_, nullptr, members->size());
  value_node node;
  node.table_ = other.table_;
  // Only the two pointers are copied, so the encoded bytes must outlive the copy as well.
  if (other.is_scalar()) node.data_ = std::get<scalar_view>(other.data_);
  return node;
}

// Trees come from files, so their depth is the data's choice: copying walks them with an
// explicit list of containers still to fill instead of recursing.
value_node::value_node(const value_node& other) : value_node(shallow_copy(other)) {
  // Each pair is a source container and its still empty copy. The delegated constructor has
  // finished by now, so if an allocation below throws, the destructor runs and frees what was
  // built.
  std::vector<std::pair<const value_node*, value_node*>> to_fill{{&other, this}};
  while (!to_fill.empty()) {
    // The pair is copied out before the pop, which destroys the list's own entry.
    const auto [from, to] = to_fill.back();
    to_fill.pop_back();
    if (const value_array* items = from->array()) {
      value_array& copies = *to->array();  // reserved for every item, so addresses stay put
      for (const value_node& item : *items) {
        copies.push_back(shallow_copy(item));
        // Scalars are complete after shallow_copy; only containers need a later pass.
        if (item.is_container()) to_fill.emplace_back(&item, &copies.back());
      }
    } else if (const value_members* members = from->members()) {
      value_members& copies = *to->members();  // reserved for every member, so addresses stay put
      for (const value_member& member : *members) {
        copies.push_back({member.key, shallow_copy(member.value)});
        if (member.value.is_container()) to_fill.emplace_back(&member.value, &copies.back().value);
      }
    } else if (const value_object* members = from->object()) {
      value_object& copies = *to->object();  // map nodes never move
      for (const auto& [key, item] : *members) {
        // The reference stays valid while further members are inserted, so it can wait in the
        // list.
        value_node& copy = copies.try_emplace(key, shallow_copy(item)).first->second;
        if (item.is_container()) to_fill.emplace_back(&item, &copy);
      }
    }
  }
}

// Destroying a deep tree would recurse once per level; the containers below this node are
// first moved out, level by level, into one flat list, so each is destroyed childless.
void value_node::release_descendants() {
  std::vector<value_node> pending;
  const auto take_children = [&pending](value_node& node) {
    if (value_array* items = node.array()) {
      for (value_node& item : *items)
        if (item.is_container()) pending.push_back(std::move(item));
    } else if (value_members* members = node.members()) {
      for (value_member& member : *members)
        if (member.value.is_container()) pending.push_back(std::move(member.value));
    } else if (value_object* members = node.object()) {
      for (auto& member : *members)
        if (member.second.is_container()) pending.push_back(std::move(member.second));
    }
  };
  // For an array A holding B, which holds C: this puts B in the list, the first pass takes B out
  // and adds C, and B is freed without C below it.
  take_children(*this);
  while (!pending.empty()) {
    // Moved out first, since take_children adds to the list and may shift its storage.
    value_node node = std::move(pending.back());
    pending.pop_back();
    take_children(node);
  }
}

value_node::~value_node() {
  if (is_container()) {
    // This share of the table lasts until the end of the block, so the arena outlives the
    // containers released in it.
    const std::shared_ptr<const string_table> keep_arena = table_;
    release_descendants();
    // Frees the container here, while the table is still held, rather than leaving it to the order
    // in which the fields are destroyed.
    data_ = std::monostate{};
  }
}

value_node& value_node::operator=(value_node&& other) noexcept {
  if (this != &other) {
    // When a tree is assigned one of its own children, the child is lifted out first; the old
    // tree, now without it, then goes to outgoing and is freed when the function ends.
    value_node incoming(std::move(other));  // `other` may lie inside this tree
    const value_node outgoing(std::move(*this));  // freed last, without recursion, holding its arena
    table_ = std::move(incoming.table_);
    data_ = std::move(incoming.data_);
  }
  return *this;
}

value_node& value_node::operator=(const value_node& other) {
  // The full copy exists before anything is released, so the source may lie inside this tree, and
  // a copy that throws leaves this node as it was.
  if (this != &other) *this = value_node(other);
  return *this;
}

namespace {
// A list container (array or ordered members) reserved for `capacity` items.
template <class List>
std::unique_ptr<List, container_release> new_list(std::pmr::memory_resource* memory, std::size_t capacity) {
  // The pointer owns the list before reserve runs, so a failed reserve still releases it.
  std::unique_ptr<List, container_release> list(allocator_on(memory).new_object<List>());
  list->reserve(capacity);
  return list;
}
}  // namespace

value_node value_node::make_array(std::shared_ptr<const string_table> table, std::pmr::memory_resource* memory,
                                  std::size_t capacity) {
  value_node node;
  node.data_ = new_list<value_array>(memory, capacity);
  node.table_ = std::move(table);
  return node;
}

value_node value_node::make_object(std::shared_ptr<const string_table> table, std::pmr::memory_resource* memory,
                                   std::size_t capacity) {
  value_node node;
  auto allocator = allocator_on(memory);
  // At least 8 buckets, at most one member per bucket.
  object_ptr object(allocator.new_object<value_object>(std::max<std::size_t>(8, capacity)));
  // With this limit the bucket count covers the capacity: 3 expected members get at least 8
  // buckets, 100 get at least 100, and neither has to rehash while filling up to that number.
  object->max_load_factor(1.0f);
  node.data_ = std::move(object);
  node.table_ = std::move(table);
  return node;
}

value_node value_node::make_members(std::shared_ptr<const string_table> table, std::pmr::memory_resource* memory,
                                    std::size_t capacity) {
  value_node node;
  node.data_ = new_list<value_members>(memory, capacity);
  node.table_ = std::move(table);
  return node;
}

value_node value_node::make_scalar(const std::uint8_t* tag, const std::uint8_t* end,
                                   std::shared_ptr<const string_table> table) {
  value_node node;
  // Nothing is decoded or copied here; the bytes from tag to end must stay in place as long as the
  // node is read.
  node.data_ = scalar_view{tag, end};
  node.table_ = std::move(table);
  return node;
}

value_array* value_node::array() const {
  const auto* held = std::get_if<array_ptr>(&data_);
  // Null for any other kind, and also for a node whose container has been moved away.
  return held ? held->get() : nullptr;
}

value_object* value_node::object() const {
  const auto* held = std::get_if<object_ptr>(&data_);
  return held ? held->get() : nullptr;
}

value_members* value_node::members() const {
  const auto* held = std::get_if<members_ptr>(&data_);
  return held ? held->get() : nullptr;
}

value_node::scalar_view value_node::scalar() const {
  const auto* view = std::get_if<scalar_view>(&data_);
  // Other kinds give an empty view, so callers test is_scalar() or the tag before reading.
  return view ? *view : scalar_view{};
}

const value_node* value_node::find(const char* key) const {
  const value_object* const members = object();
  // Only the map kind is searched; arrays, scalars and ordered members give null, as does a null
  // key.
  if (!members || !key) return nullptr;
  const auto found = members->find(basic_string_t<char>(key, -1));
  return found == members->end() ? nullptr : &found->second;
}

narrow_read value_to_narrow(const value_node& node) {
  if (!node.is_scalar()) return {};
  const auto view = node.scalar();
  text_read text = format_value(view.tag, view.end, node.table().get());
  return {u8string_to_narrow(text.text), text.ok};
}

wide_read value_to_wide(const value_node& node) {
  if (!node.is_scalar()) return {};
  const auto view = node.scalar();
  text_read text = format_value(view.tag, view.end, node.table().get());
  return {u8string_to_wstring(text.text), text.ok};
}

std::int32_t value_to_int(const value_node& node, std::int32_t fallback) {
  if (!node.is_scalar()) return fallback;
  const auto view = node.scalar();
  const auto read = value_to_i32(view.tag, view.end, node.table().get());
  // The fallback covers both a node that is no scalar and a scalar that does not convert.
  return read.ok ? read.value : fallback;
}

bool value_to_bool_or(const value_node& node, bool fallback) {
  if (!node.is_scalar()) return fallback;
  const auto view = node.scalar();
  const auto read = value_to_bool(view.tag, view.end, node.table().get());
  return read.ok ? read.value : fallback;
}

bool value_is_string(const value_node& node) {
  if (!node.is_scalar()) return false;
  const auto view = node.scalar();
  // An empty range has no tag byte to look at.
  if (!view.tag || view.tag >= view.end) return false;
  const unsigned type = tdl::tag_type(*view.tag);
  // A reference into the string table counts as a string too.
  return type == tdl::type_string || type == tdl::type_table_ref;
}

std::pair<const std::uint8_t*, const std::uint8_t*> value_binary_range(const value_node& node) {
  if (!node.is_scalar()) return {nullptr, nullptr};
  const auto view = node.scalar();
  const binary_range range = value_to_binary(view.tag, view.end, node.table().get());
  // A failed read gives a null pair, so callers need to test just the first pointer.
  if (!range.ok) return {nullptr, nullptr};
  return {range.begin, range.end};
}

// Returning by value runs the copy constructor: containers are duplicated in depth, while scalars
// still point at the source's bytes.
value_node value_copy(const value_node& node) { return node; }

basic_string_t<char> value_to_string(const value_node& node) {
  if (!node.is_scalar()) return {};
  // The success flag is dropped here; callers that must tell a failed read from a short text use
  // value_to_narrow.
  return value_to_narrow(node).text;
}

double value_to_double(const value_node& node, double fallback) {
  if (!node.is_scalar()) return fallback;
  const auto view = node.scalar();
  const auto read = value_to_f64(view.tag, view.end, node.table().get());
  return read.ok ? read.value : fallback;
}

float value_next_float_or(value_array_cursor& cursor, float fallback) {
  if (!cursor.current || cursor.current >= cursor.end) return fallback;
  // The cursor moves on even if the element turns out unreadable, so later reads keep their
  // positions: 1.5, a nested array, 2.0 read with fallback 0 give 1.5, 0, 2.0, and then 0 at the
  // end without moving.
  const value_node& node = *cursor.current++;
  if (!node.is_scalar()) return fallback;
  const auto view = node.scalar();
  const auto read = value_to_f32(view.tag, view.end, node.table().get());
  return read.ok ? read.value : fallback;
}

std::int32_t value_next_int_or(value_array_cursor& cursor, std::int32_t fallback) {
  if (!cursor.current || cursor.current >= cursor.end) return fallback;
  // As with floats, the element is used up whether or not it converts.
  return value_to_int(*cursor.current++, fallback);
}

}  // namespace tovrane
