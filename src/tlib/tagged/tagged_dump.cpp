// The text dump of a tagged-value tree.
#include "tlib/tagged/tagged_dump.h"

#include <charconv>
#include <string>

namespace tovrane {
namespace {

void append_ascii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

void append_u8(std::u16string& out, const basic_string_t<char8_t>& text) {
  const basic_string_t<char16_t> wide = u8string_to_wstring(text);
  out.append(wide.c_str(), static_cast<std::size_t>(wide.length()));
}

void dump_scalar(const value_node& node, std::u16string& out) {
  const auto view = node.scalar();
  const string_table* const table = node.table().get();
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
    case tdl::type_array: append_ascii(out, "(array?)"); break;
    case tdl::type_object: append_ascii(out, "(object?)"); break;
    case tdl::type_binary:
      append_ascii(out, "(binary:" + std::to_string(value_length(view.tag, view.end, table).value) + ")");
      break;
    default: append_ascii(out, "(error)"); break;
  }
}

}  // namespace

void dump_value(const value_node& node, std::u16string& out) {
  if (const value_array* array = node.array()) {
    out.push_back(u'[');
    for (std::size_t i = 0; i < array->size(); ++i) {
      if (i) out.push_back(u',');
      dump_value((*array)[i], out);
    }
    out.push_back(u']');
  } else if (const value_object* object = node.object()) {
    out.push_back(u'{');
    bool first = true;
    for (const auto& [key, value] : *object) {
      if (!first) out.push_back(u',');
      first = false;
      out.push_back(u'"');
      const basic_string_t<char16_t> wide_key = string_to_wstring(key);
      out.append(wide_key.c_str(), static_cast<std::size_t>(wide_key.length()));
      append_ascii(out, "\":");
      dump_value(value, out);
    }
    out.push_back(u'}');
  } else if (node.is_scalar()) {
    dump_scalar(node, out);
  } else {
    append_ascii(out, "(empty)");
  }
}

}  // namespace tovrane
