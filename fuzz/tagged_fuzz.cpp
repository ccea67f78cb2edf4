// Tagged values: a document parsed, dumped, copied, its every scalar read, written back with
// the writer, parsed and dumped again, and destroyed.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tlib/tagged/tagged_dump.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace {

using tovrane::value_node;

void ReadScalar(const value_node& node) {
  const auto view = node.scalar();
  const tovrane::string_table* table = node.table().get();
  fuzz::Consume(tovrane::value_to_i32(view.tag, view.end, table).value);
  fuzz::Consume(tovrane::value_to_u64(view.tag, view.end, table).value);
  const double real = tovrane::value_to_f64(view.tag, view.end, table).value;
  fuzz::Consume(&real, sizeof real);
  fuzz::Consume(tovrane::value_to_bool(view.tag, view.end, table).value);
  const tovrane::text_read text = tovrane::format_value(view.tag, view.end, table);
  fuzz::Consume(text.text.c_str(), static_cast<std::size_t>(text.text.length()));
  const tovrane::binary_range bytes = tovrane::value_to_binary(view.tag, view.end, table);
  if (bytes.ok) fuzz::Consume(bytes.begin, static_cast<std::size_t>(bytes.end - bytes.begin));
}

// Writes the tree back, walking it with a list of its own; scalars are written as their text.
std::vector<std::uint8_t> WriteBack(const value_node& root) {
  if (!root.array() && !root.object()) return {};
  struct Open {
    const value_node* node;
    tovrane::value_writer writer;
    std::size_t next = 0;
    tovrane::value_object::const_iterator member{};
  };
  std::vector<Open> open;
  const auto begin = [&open](const value_node& node, tovrane::value_writer writer) {
    Open o{&node, std::move(writer)};
    if (node.object()) o.member = node.object()->begin();
    open.push_back(std::move(o));
  };
  const auto type_of = [](const value_node& node) { return node.array() ? tovrane::tdl::type_array : tovrane::tdl::type_object; };
  begin(root, tovrane::value_writer::make_root(type_of(root), true));
  std::vector<std::uint8_t> result;
  while (!open.empty()) {
    Open& top = open.back();
    const value_node* item = nullptr;
    if (const tovrane::value_array* array = top.node->array()) {
      if (top.next < array->size()) item = &(*array)[top.next++];
    } else if (top.member != top.node->object()->end()) {
      tovrane::value_writer_put_string(top.writer, top.member->first.c_str(), -1);
      item = &top.member->second;
      ++top.member;
    }
    if (!item) {
      if (open.size() == 1) {
        result = tovrane::value_writer_take(top.writer);
      } else {
        top.writer.close();
      }
      open.pop_back();
      continue;
    }
    if (item->array() || item->object()) {
      begin(*item, tovrane::value_writer::make_child(top.writer, type_of(*item)));
    } else {
      const auto view = item->scalar();
      const tovrane::text_read text = tovrane::format_value(view.tag, view.end, item->table().get());
      tovrane::value_writer_put_string_core(top.writer, text.text.c_str(), text.text.length());
    }
  }
  return result;
}

void Walk(const value_node& root) {
  std::vector<const value_node*> pending{&root};
  while (!pending.empty()) {
    const value_node* node = pending.back();
    pending.pop_back();
    if (const tovrane::value_array* array = node->array()) {
      for (const value_node& item : *array) pending.push_back(&item);
    } else if (const tovrane::value_object* object = node->object()) {
      for (const auto& [key, item] : *object) pending.push_back(&item);
    } else if (node->is_scalar()) {
      ReadScalar(*node);
    }
  }
}

std::u16string Dump(const value_node& node) {
  std::u16string text;
  tovrane::dump_value(node, text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* cursor = data;
  const value_node root = tovrane::parse_value(cursor, data + size, size % 2 == 1);
  const std::u16string dumped = Dump(root);
  fuzz::Consume(dumped.data(), dumped.size() * 2);
  Walk(root);
  // The root object's names in document order: as many as the parsed object has members, or
  // more when names repeat.
  const auto keys = tovrane::root_member_keys(data, data + size);
  if (size % 2 == 0 && root.object() && keys.size() < root.object()->size()) std::abort();
  value_node copy = tovrane::value_copy(root);
  const std::u16string copied = Dump(copy);
  fuzz::Consume(copied.size());
  const std::vector<std::uint8_t> written = WriteBack(copy);
  const std::uint8_t* again = written.data();
  const value_node reread = tovrane::parse_value(again, written.data() + written.size(), false);
  const std::u16string redumped = Dump(reread);
  fuzz::Consume(redumped.data(), redumped.size() * 2);
  copy = value_node();
  return 0;
}
