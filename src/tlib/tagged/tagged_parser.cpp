// Turns a tagged-value document into a tree of nodes. Documents come from files, so every
// length is checked against the buffer: a short or damaged document ends the table or the
// parse at the buffer's end and yields the tree read so far.
#include <algorithm>
#include <cctype>

#include "tlib/tagged/block_arena.h"
#include "tlib/tagged/tagged_value.h"

namespace tovrane {
namespace {

// Bytes occupied by the value at `cursor` (tag, payload field, string or binary bytes), or
// nullopt-like 0 when any of it lies past `end`.
std::size_t stored_size(const std::uint8_t* cursor, const std::uint8_t* end) {
  const std::uint8_t tag = *cursor;
  const std::size_t field = tdl::width_bytes(tdl::tag_width(tag));
  const std::size_t available = static_cast<std::size_t>(end - cursor) - 1;
  const unsigned type = tdl::tag_type(tag);
  if (type == tdl::type_array || type == tdl::type_object) return 1;
  if (field > available) return 0;
  std::size_t size = 1 + field;
  if ((type == tdl::type_string || type == tdl::type_binary) && field > 0) {
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < field && i < 8; ++i) length |= std::uint64_t{cursor[1 + i]} << (8 * i);
    if (length > available - field) return 0;
    size += static_cast<std::size_t>(length);
  }
  return size;
}

basic_string_t<char> key_text(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table,
                              bool lower_keys) {
  basic_string_t<char> key = u8string_to_narrow(format_value(tag, end, table).text);
  if (!lower_keys || key.empty()) return key;
  std::string lowered(key.c_str(), static_cast<std::size_t>(key.length()));
  for (char& c : lowered)
    if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return basic_string_t<char>(lowered.data(), static_cast<int>(lowered.size()));
}

// Keys that come from the string table are converted once per entry, not once per use.
class key_reader {
 public:
  key_reader(const string_table* table, bool lower_keys)
      : table_(table), lower_keys_(lower_keys), cache_(table ? table->size() : 0) {}

  basic_string_t<char> read(const std::uint8_t* tag, const std::uint8_t* end) {
    if (tdl::tag_type(*tag) == tdl::type_table_ref && tdl::tag_width(*tag) <= 3 && table_) {
      const std::size_t index = table_index(tag, end);
      if (index < cache_.size()) {
        if (cache_[index].empty()) cache_[index] = key_text(tag, end, table_, lower_keys_);
        return cache_[index];
      }
    }
    return key_text(tag, end, table_, lower_keys_);
  }

 private:
  // The entry a reference names; an index field cut off by the buffer's end names entry 0.
  static std::size_t table_index(const std::uint8_t* tag, const std::uint8_t* end) {
    const std::size_t size = tdl::width_bytes(tdl::tag_width(*tag));
    if (size > static_cast<std::size_t>(end - tag) - 1) return 0;
    std::size_t index = 0;
    for (std::size_t i = 0; i < size; ++i) index |= std::size_t{tag[1 + i]} << (8 * i);
    return index;
  }

  const string_table* table_;
  bool lower_keys_;
  std::vector<basic_string_t<char>> cache_;
};


}  // namespace

std::shared_ptr<string_table> read_string_table(const std::uint8_t*& cursor, const std::uint8_t* end) {
  if (!cursor || cursor >= end || *cursor != 0x00) return nullptr;
  auto table = std::make_shared<string_table>();
  ++cursor;
  while (cursor < end && *cursor != 0x00) {
    const std::size_t length = *cursor;
    if (length > static_cast<std::size_t>(end - cursor) - 1) {
      cursor = end;  // an entry cut off by the buffer's end ends the table and the document
      return table;
    }
    table->emplace_back(reinterpret_cast<const char8_t*>(cursor + 1), static_cast<int>(length));
    cursor += 1 + length;
  }
  if (cursor < end) ++cursor;
  return table;
}

void skip_value(const std::uint8_t*& cursor, const std::uint8_t* end, const string_table*) {
  if (!cursor || cursor >= end) return;
  const std::size_t size = stored_size(cursor, end);
  cursor = size == 0 ? end : cursor + size;
}

value_node parse_value(const std::uint8_t*& cursor, const std::uint8_t* end, bool lower_keys, object_form form) {
  value_node root;
  std::shared_ptr<string_table> entries_read = read_string_table(cursor, end);
  if (!cursor || cursor >= end) return root;

  // Every node of the tree shares the document: its string table (null when it has none)
  // and the arena its containers are allocated from.
  struct document {
    string_table table;
    block_arena arena;
  };
  auto shared = std::make_shared<document>();
  std::shared_ptr<const string_table> table;
  if (entries_read) {
    shared->table = std::move(*entries_read);
    table = std::shared_ptr<const string_table>(shared, &shared->table);
  } else {
    table = std::shared_ptr<const string_table>(shared, nullptr);
  }
  std::pmr::memory_resource* const arena = &shared->arena;
  root.set_table(table);
  const string_table* const entries = table.get();

  // Items of the open containers wait in one scratch list (innermost last) and move into an
  // exactly sized container when it closes, so the arena holds no outgrown storage.
  struct pending_item {
    basic_string_t<char> key;
    value_node node;
  };
  struct open_container {
    bool is_object;
    basic_string_t<char> key;  // its key in the enclosing object
    std::size_t first_item;
  };
  std::vector<pending_item> items;
  std::vector<open_container> stack;
  key_reader keys(entries, lower_keys);

  const auto close_innermost = [&] {
    open_container closing = std::move(stack.back());
    stack.pop_back();
    const auto first = items.begin() + static_cast<std::ptrdiff_t>(closing.first_item);
    value_node node;
    if (closing.is_object && form == object_form::ordered) {
      node = value_node::make_members(table, arena, static_cast<std::size_t>(items.end() - first));
      value_members& members = *node.members();
      for (auto item = first; item != items.end(); ++item) members.push_back({std::move(item->key), std::move(item->node)});
    } else if (closing.is_object) {
      node = value_node::make_object(table, arena, static_cast<std::size_t>(items.end() - first));
      value_object& members = *node.object();
      for (auto item = first; item != items.end(); ++item) members.try_emplace(std::move(item->key), std::move(item->node));
    } else {
      node = value_node::make_array(table, arena, static_cast<std::size_t>(items.end() - first));
      value_array& elements = *node.array();
      for (auto item = first; item != items.end(); ++item) elements.push_back(std::move(item->node));
    }
    items.erase(first, items.end());
    if (stack.empty())
      root = std::move(node);
    else
      items.push_back({std::move(closing.key), std::move(node)});
  };

  while (cursor < end) {
    const std::uint8_t tag = *cursor;
    if (tag & tdl::close_flag) {
      if (stack.empty()) break;
      close_innermost();
      if (stack.empty()) {
        skip_value(cursor, end, entries);
        break;
      }
      if (tdl::tag_type(tag) == tdl::type_end) {
        ++cursor;
        continue;
      }
    }
    basic_string_t<char> key;
    if (!stack.empty() && stack.back().is_object) {
      key = keys.read(cursor, end);
      skip_value(cursor, end, entries);
      if (cursor >= end) break;
    }

    const unsigned type = tdl::tag_type(*cursor);
    if (type == tdl::type_array || type == tdl::type_object) {
      stack.push_back({type == tdl::type_object, std::move(key), items.size()});
      ++cursor;
    } else if (stack.empty()) {
      return root;  // a scalar at the root: the empty root, holding the table
    } else {
      items.push_back({std::move(key), value_node::make_scalar(cursor, end, table)});
      skip_value(cursor, end, entries);
    }
  }
  // A document that ends with containers still open yields the tree read so far.
  while (!stack.empty()) close_innermost();
  return root;
}

std::vector<basic_string_t<char>> root_member_keys(const std::uint8_t* cursor, const std::uint8_t* end) {
  std::vector<basic_string_t<char>> keys;
  std::shared_ptr<string_table> entries = read_string_table(cursor, end);
  if (!cursor || cursor >= end || tdl::tag_type(*cursor) != tdl::type_object) return keys;
  ++cursor;
  const string_table* const table = entries.get();
  // The open containers, innermost last: whether each is an object (its items carry keys). The
  // walk follows the parser's rules for closes and keys, without building nodes.
  std::vector<bool> open{true};
  while (cursor < end && !open.empty()) {
    const std::uint8_t tag = *cursor;
    if (tag & tdl::close_flag) {
      open.pop_back();
      if (open.empty()) break;
      if (tdl::tag_type(tag) == tdl::type_end) {
        ++cursor;
        continue;
      }
    }
    if (open.back()) {
      if (open.size() == 1) keys.push_back(key_text(cursor, end, table, false));
      skip_value(cursor, end, table);
      if (cursor >= end) break;
    }
    const unsigned type = tdl::tag_type(*cursor);
    if (type == tdl::type_array || type == tdl::type_object) {
      open.push_back(type == tdl::type_object);
      ++cursor;
    } else {
      skip_value(cursor, end, table);
    }
  }
  return keys;
}

}  // namespace tovrane
