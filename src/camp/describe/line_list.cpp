// Counted line lists and the battle texts of the descriptions.
#include "camp/describe/line_list.h"

#include <string>

#include "data/text/bt_text.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {

// Holds the text plumbing of the descriptions: lookups that turn battle text ids into strings, and
// lists that merge equal lines and print them. Lines enter through count_text_line, which keeps
// first-added order, and leave through print_line_list. The view returned here borrows the
// string's buffer, so the string must outlive it and stay unchanged.
std::u16string_view text_view(const wstring_t& text) {
  if (text.empty()) return {};
  return {text.c_str(), static_cast<std::size_t>(text.length())};
}

wstring_t to_text(const std::u16string_view text) {
  if (text.empty()) return {};
  return wstring_t::from_chars(text.data(), static_cast<int>(text.size()));
}

void count_text_line(text_line_list& list, const wstring_t& text) {
  if (text_view(text).empty()) return;
  // A linear search keeps the insertion order, which a map would lose.
  for (auto& [line, count] : list) {
    if (wstring_t_equal(line, text)) {
      ++count;
      return;
    }
  }
  list.emplace_back(text, 1);
}

void add_message_line(text_line_list& list, const std::int32_t id) { count_text_line(list, message_text(id)); }

// Counts are written out as repeats: A counted twice and B once gives text 222, A, text 223, A,
// text 223, B. An empty list gives an empty string.
wstring_t print_line_list(const text_line_list& list) {
  const wstring_t first = message_text(222);
  const wstring_t later = message_text(223);
  std::u16string printed;
  bool very_first = true;
  for (const auto& [line, count] : list) {
    for (std::int32_t i = 0; i < count; ++i) {
      printed += text_view(very_first ? first : later);
      printed += text_view(line);
      very_first = false;
    }
  }
  return to_text(printed);
}

wstring_t category_text(const std::int32_t category, const std::int32_t id) {
  return bt_text_wide(find_bt_text(category, id));
}
wstring_t message_text(const std::int32_t id) { return category_text(0, id); }
wstring_t categorized_text(const std::int32_t id) { return category_text(1, id); }
wstring_t category_variant(const std::int32_t category, const std::int32_t id, const std::int32_t variant) {
  return bt_text_wide(find_bt_text_variant(category, id, variant));
}
wstring_t message_variant(const std::int32_t id, const std::int32_t variant) { return category_variant(0, id, variant); }

wstring_t message_with_text(const std::int32_t id, const wstring_t& inserted) {
  const wstring_t pattern = message_text(id);
  if (pattern.empty()) return {};
  // The owned copy gives the formatter a terminated string, even for an empty argument, and lives
  // until the call is done.
  const std::u16string argument(text_view(inserted));
  return format_text(pattern.c_str(), "W", argument.c_str());
}

}  // namespace tovrane::camp
