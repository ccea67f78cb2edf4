// Item names for menus, battle logs and scripts, put together from the battle texts: the
// item's own text, the words of its appends around it, its level, an icon code and a warning
// colour for locked equipment; an item that is not identified shows a generic text instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/item/record/item_record.h"
#include "tlib/text/basic_string.h"

namespace tovrane::data {

// The text of an item's own entry is variant `name_variant` (category 1, key the item id). The
// append words of weapons and protectors use the "first" variant for the first word and the
// "other" variant for the rest (category 0, key 0x108 + kind). Null for id 0.
wstring_t item_full_name(const item_t& item, std::int32_t name_variant, std::int32_t weapon_first,
                         std::int32_t protector_first, std::int32_t weapon_other, std::int32_t protector_other,
                         bool with_icon, bool with_level, bool force_true_name);

// The standard forms.
wstring_t item_short_name(const item_t& item);  // most item lists: icon and level
wstring_t item_long_name(const item_t& item);   // the long append words, icon and level
wstring_t item_plain_long_name(const item_t& item, bool force_true_name);  // no mark-up
wstring_t item_true_name(const item_t& item);   // also of an unidentified item
wstring_t item_title_name(const item_t& item);  // the description's title

// The item's own special text: its extra append's or its first append's text, or an
// expansion's text with the storage gained per expansion; else null.
wstring_t item_special_text(const item_t& item);
// The item's own variant 1 while it has no special text; else null.
wstring_t item_note_text(const item_t& item);
// The text without its icon codes (braces holding only hexadecimal digits, "{}" too).
std::u16string strip_icon_codes(std::u16string_view text);

}  // namespace tovrane::data
