// Battle messages for display: the presentation tags of a stored message are stripped, and a
// message object then fills its placeholder tags with names, numbers and strings, names in the
// display colour mark-up ("[rrggbb]" starts a colour, "[]" ends it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"
#include "tlib/text/basic_string.h"

namespace tovrane {

// Placeholder kinds: the tag each fills.
enum bt_tag_kind : std::int32_t {
  bt_tag_unit = 0,   // "<unit>"
  bt_tag_skill = 1,  // "<skill>"
  bt_tag_item = 2,   // "<item>" for the first item name, then "<item2>"
  bt_tag_item2 = 3,  // "<item2>"
  bt_tag_trap = 4,   // "<trap>"
  bt_tag_num = 5,    // "<num>"
  bt_tag_str = 6,    // "<str>"
  bt_tag_col = 7,    // "<col>"
};

// Name colours.
inline constexpr const WCHAR* bt_colour_party_unit = u"[80ffff]";  // units 10, 20 and 30
inline constexpr const WCHAR* bt_colour_unit = u"[ff8000]";
inline constexpr const WCHAR* bt_colour_trap = u"[40ff40]";
inline constexpr const WCHAR* bt_colour_item = u"[ffff40]";
inline constexpr const WCHAR* bt_colour_skill = u"[ff80ff]";

struct bt_message_t {
  std::u16string text;
  std::int32_t item_count = 0;  // item names inserted so far

  // Replaces every occurrence of the kind's tag by the name, or by colour + name + "[]" when a
  // colour is given. Names go in literally. Kinds outside 0-7 change nothing.
  bt_message_t& format_bt_text_name(std::int32_t kind, std::u16string_view name, const WCHAR* colour = nullptr);
  // The same with the name from an entry's wide text (null: an empty name).
  bt_message_t& bttext_expand(std::int32_t kind, const wstring_t* name, const WCHAR* colour);
  // "<unit>" with the category-1 name of `id` in `colour`.
  bt_message_t& colored_categorized_text(std::int32_t id, const WCHAR* colour);
  // "<unit>" with the name of unit `id` in its unit colour.
  bt_message_t& categorized_name_colored(std::int32_t id);
  // The tag and colour of the id's kind (by its top byte) with its category-1 name; an id of no
  // kind leaves the message unchanged.
  bt_message_t& replace_name_by_game_id(std::int32_t id);
  bt_message_t& replace_skill_tag(std::int32_t id);
  // "<num>" with the signed decimal number, no colour.
  bt_message_t& replace_num_tag(std::int32_t number);
  // "<col>" with the text, no colour.
  bt_message_t& format_bt_text_name7(std::u16string_view text);
  // "<str>" with the text, no colour.
  bt_message_t& replace_str_tag(std::u16string_view text) { return format_bt_text_name(bt_tag_str, text); }
};

// The category-2 message (id, variant index) with its presentation tags handled.
bt_message_t expand_bt_text_tags(std::int32_t id, std::int32_t index);
// Removes the presentation tags: "<w...>" keeps what it encloses, then "<d>", "<s1>" and the like
// go entirely.
std::u16string strip_presentation_tags(std::u16string_view text);

// The colour of a unit's name.
const WCHAR* unit_name_colour(std::int32_t id);

// A key's display name; without word division in the current language every white-space
// character goes.
std::u16string key_display_name(UINT vk);

}  // namespace tovrane
