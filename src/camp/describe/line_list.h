// The counted line lists of the camp's descriptions: each text once, in the order it was first
// added, with how often it was added; and the battle texts the describers read (a missing text
// is the empty string) with the checked formatting of those that are patterns.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tlib/text/basic_string.h"

namespace tovrane::camp {

using text_line_list = std::vector<std::pair<wstring_t, std::int32_t>>;

// Empty texts are dropped; an equal text (same UTF-16 units) counts once more; else appended.
void count_text_line(text_line_list& list, const wstring_t& text);
// Counts the main text of battle text `id` (category 0).
void add_message_line(text_line_list& list, std::int32_t id);
// Every line written `count` times in list order, the very first piece after text 222 and each
// later one after text 223.
wstring_t print_line_list(const text_line_list& list);

// The main text of `id` in category 0 (`message_text`), its variant (`message_variant`), and the
// main text of `id` in category 1 (`categorized_text`); empty when missing.
wstring_t message_text(std::int32_t id);
wstring_t message_variant(std::int32_t id, std::int32_t variant);
wstring_t categorized_text(std::int32_t id);
wstring_t category_text(std::int32_t category, std::int32_t id);
wstring_t category_variant(std::int32_t category, std::int32_t id, std::int32_t variant);
// Battle text `id` used as a pattern with one string argument; empty when the text is missing.
wstring_t message_with_text(std::int32_t id, const wstring_t& inserted);

// The UTF-16 units of an engine string.
std::u16string_view text_view(const wstring_t& text);
wstring_t to_text(std::u16string_view text);

}  // namespace tovrane::camp
