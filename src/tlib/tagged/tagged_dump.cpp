// The text dump of a tagged-value tree.
#include "tlib/tagged/tagged_dump.h"

#include <charconv>
#include <string>
#include <vector>

namespace tovrane {
namespace {

// Writes a tree as one line of text by walking it depth first, appending to the caller's string
// without clearing it. dump_value keeps a stack of open containers, each remembering its next
// item, and writes brackets, commas and keys itself; leaves go to dump_scalar, which picks the
// form from the tag's type. The helpers widen plain ASCII, UTF-8 text and narrow keys to the
// UTF-16 output.
void append_ascii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

void append_u8(std::u16string& out, const basic_string_t<char8_t>& text) {
  const basic_string_t<char16_t> wide = u8string_to_wstring(text);
  out.append(wide.c_str(), static_cast<std::size_t>(wide.length()));
}

void dump_scalar(const value_node& node, std::u16string& out) {
  const auto view = node.scalar();
  const string_table* const table = node.table().get();
  // The tag byte may be read only when the view holds at least one byte.
  if (!view.tag || view.tag >= view.end) {
    append_ascii(out, "(unknown)");
    return;
  }
  switch (tdl::tag_type(*view.tag)) {
    case tdl::type_end: append_ascii(out, "(unknown)"); break;
    case tdl::type_null: append_ascii(out, "null"); break;
    case tdl::type_false: append_ascii(out, "false"); break;
    case tdl::type_true: append_ascii(out, "true"); break;
    case tdl::type_signed: append_ascii(out, std::to_string(value_to_i64(view.tag, view.end, table).value)); break;
    case tdl::type_unsigned: append_ascii(out, std::to_string(value_to_u64(view.tag, view.end, table).value)); break;
    case tdl::type_real: {
      char buffer[64];
      const double value = value_to_f64(view.tag, view.end, table).value;
      // Six significant digits in the shorter of fixed and exponent form: 0.5 gives 0.5 and
      // 1234567 gives 1.23457e+06. to_chars writes no terminator, so the length comes from
      // result.ptr.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
      append_ascii(out, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
      break;
    }
    case tdl::type_string:
    case tdl::type_table_ref:
      out.push_back(u'"');
      append_u8(out, format_value(view.tag, view.end, table).text);
      out.push_back(u'"');
      break;
    // A container tag held by a scalar node has no parsed items to walk, so only a marker is
    // written.
    case tdl::type_array: append_ascii(out, "(array?)"); break;
    case tdl::type_object: append_ascii(out, "(object?)"); break;
    case tdl::type_binary:
      // Binary data shows only its length, which keeps the bytes out of the text.
      append_ascii(out, "(binary:" + std::to_string(value_length(view.tag, view.end, table).value) + ")");
      break;
    default: append_ascii(out, "(error)"); break;
  }
}

// One open container of the walk: where its next item is.
struct open_container {
  // Points into the tree being dumped, which must not change during the walk.
  const value_node* node;
  std::size_t next_element = 0;
  value_object::const_iterator next_member{};
};

void append_key(std::u16string& out, const basic_string_t<char>& key) {
  out.push_back(u'"');
  const basic_string_t<char16_t> wide_key = string_to_wstring(key);
  out.append(wide_key.c_str(), static_cast<std::size_t>(wide_key.length()));
  append_ascii(out, "\":");
}

}  // namespace

// Trees come from files, so the walk keeps its open containers in a list of its own rather
// than on the call stack, whatever the depth.
void dump_value(const value_node& root, std::u16string& out) {
  std::vector<open_container> open;
  // A non-null node is one just reached and still to be written; null means the last step closed a
  // container and the walk goes on in its parent.
  const value_node* node = &root;
  for (;;) {
    if (node) {  // write the node's opening, or the whole node when it is not a container
      if (node->array()) {
        out.push_back(u'[');
        open.push_back({node});
      } else if (const value_object* object = node->object()) {
        out.push_back(u'{');
        open.push_back({node, 0, object->begin()});
      } else if (node->is_scalar()) {
        dump_scalar(*node, out);
      } else {
        append_ascii(out, "(empty)");
      }
    }
    // Reached after a root that is no container, or once the root's own bracket is closed.
    if (open.empty()) return;
    // This reference holds only for the current pass, because the next push may move the stack's
    // storage.
    open_container& top = open.back();
    node = nullptr;
    if (const value_array* array = top.node->array()) {
      if (top.next_element < array->size()) {
        if (top.next_element) out.push_back(u',');
        // The index moves on before the child is written, so the parent resumes at the following
        // item once the child closes. For [1,[2]] the outer index is already 2 when the inner
        // array opens, and its next turn writes the closing bracket.
        node = &(*array)[top.next_element++];
      } else {
        out.push_back(u']');
        open.pop_back();
      }
    } else {
      // Only arrays and objects are ever pushed, so what is not an array here is an object. Its
      // members come out in the map's iteration order.
      const value_object* object = top.node->object();
      if (top.next_member != object->end()) {
        if (top.next_member != object->begin()) out.push_back(u',');
        append_key(out, top.next_member->first);
        node = &top.next_member->second;
        ++top.next_member;
      } else {
        out.push_back(u'}');
        open.pop_back();
      }
    }
  }
}

}  // namespace tovrane
