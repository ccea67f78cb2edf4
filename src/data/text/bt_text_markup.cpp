// Filling the placeholder tags of battle messages and stripping their presentation tags.
#include "data/text/bt_text_markup.h"

#include <stdexcept>

#include "data/engine_strings.h"
#include "data/text/bt_text.h"
#include "device/input/input_state.h"
#include "platform/kernel/wide_regex.h"
#include "tlib/language/localize.h"
#include "tlib/text/grapheme.h"

namespace tovrane {
namespace {

// Builds display text by literal tag replacement. A message starts as a category-2 text with its
// presentation tags stripped, and the chained fill calls, which all end in format_bt_text_name,
// then put names, numbers and strings in place of the placeholders. Stripping comes before
// filling, so inserted names never pass through the patterns. This table is indexed by bt_tag_kind
// and must keep that order.
constexpr std::u16string_view tag_texts[] = {u"<unit>", u"<skill>", u"<item>", u"<item2>",
                                             u"<trap>", u"<num>",   u"<str>",  u"<col>"};

void replace_all(std::u16string& text, std::u16string_view tag, std::u16string_view replacement) {
  // The search resumes behind the inserted text, so a replacement that contains the tag itself is
  // not expanded again and the loop ends.
  for (std::size_t at = text.find(tag); at != std::u16string::npos; at = text.find(tag, at + replacement.size()))
    text.replace(at, tag.size(), replacement);
}

// The view borrows the characters, so the text must outlive it.
std::u16string_view view_of(const wstring_t& text) {
  return text.empty() ? std::u16string_view() : std::u16string_view(text.c_str(), static_cast<std::size_t>(text.length()));
}

std::u16string_view category_name(std::int32_t id) { return view_of(bt_text_wide(find_bt_text(1, id))); }

}  // namespace

bt_message_t& bt_message_t::format_bt_text_name(std::int32_t kind, std::u16string_view name, const WCHAR* colour) {
  // Guards the index into tag_texts.
  if (kind < 0 || kind > 7) return *this;
  std::u16string replacement;
  if (colour) {
    replacement = colour;
    replacement += name;
    replacement += u"[]";
  } else {
    replacement = name;
  }
  std::u16string_view tag = tag_texts[kind];
  // The first item call fills "<item>" and later ones "<item2>": with names A and B, "<item>,
  // <item2>" becomes "A, B". The count rises even if the message lacks the tag. Kind 3 fills
  // "<item2>" directly and leaves the count alone.
  if (kind == bt_tag_item) {
    tag = item_count == 0 ? tag_texts[bt_tag_item] : tag_texts[bt_tag_item2];
    ++item_count;
  }
  replace_all(text, tag, replacement);
  return *this;
}

bt_message_t& bt_message_t::bttext_expand(std::int32_t kind, const wstring_t* name, const WCHAR* colour) {
  return format_bt_text_name(kind, name ? view_of(*name) : std::u16string_view(), colour);
}

bt_message_t& bt_message_t::colored_categorized_text(std::int32_t id, const WCHAR* colour) {
  return format_bt_text_name(bt_tag_unit, category_name(id), colour);
}

bt_message_t& bt_message_t::categorized_name_colored(std::int32_t id) {
  return colored_categorized_text(id, unit_name_colour(id));
}

bt_message_t& bt_message_t::replace_name_by_game_id(std::int32_t id) {
  // The unsigned cast makes the shift bring in zeros, so a negative id still gives a kind from
  // 0x80 to 0xff. For example 0x0100002A has kind 0x01 and fills "<trap>", while kind 0x09 matches
  // nothing.
  const std::uint32_t kind = static_cast<std::uint32_t>(id) >> 24;
  if (kind == 0x00) return categorized_name_colored(id);
  if (kind == 0x01) return format_bt_text_name(bt_tag_trap, category_name(id), bt_colour_trap);
  if (kind >= 0x02 && kind <= 0x08) return format_bt_text_name(bt_tag_item, category_name(id), bt_colour_item);
  if (kind == 0x10 || kind == 0x12) return replace_skill_tag(id);
  return *this;
}

bt_message_t& bt_message_t::replace_skill_tag(std::int32_t id) {
  return format_bt_text_name(bt_tag_skill, category_name(id), bt_colour_skill);
}

bt_message_t& bt_message_t::replace_num_tag(std::int32_t number) {
  const std::string digits = std::to_string(number);
  // The digits and the minus sign are ASCII, so widening char by char gives valid UTF-16.
  return format_bt_text_name(bt_tag_num, std::u16string(digits.begin(), digits.end()));
}

bt_message_t& bt_message_t::format_bt_text_name7(std::u16string_view text) {
  return format_bt_text_name(bt_tag_col, text);
}

std::u16string strip_presentation_tags(std::u16string_view text) {
  // Most battle lines hold no tag at all and need not go through the matcher.
  if (text.find(u'<') == std::u16string_view::npos) return std::u16string(text);
  static const platform::WideRegex wait_tag(u"<w([^>]+)>");
  // At most one character may follow the letter, so "<s1>" matches while "<str>" and "<item>"
  // survive to be filled later.
  static const platform::WideRegex short_tag(u"<[dswi][^>]?>");
  try {
    // The order matters: "<w5>" fits both patterns, and the short one run first would delete the 5
    // that the other keeps.
    return short_tag.ReplaceAll(wait_tag.ReplaceAll(text, u"$1"), u"");
  } catch (const std::runtime_error&) {
    return std::u16string(text);  // past the matcher's limits: the text stays as stored
  }
}

bt_message_t expand_bt_text_tags(std::int32_t id, std::int32_t index) {
  // A missing message gives an empty text. The zero item count sends the first item name to
  // "<item>".
  return {strip_presentation_tags(view_of(bt_text_wide(find_bt_text_variant(2, id, index)))), 0};
}

const WCHAR* unit_name_colour(std::int32_t id) {
  return id == 10 || id == 20 || id == 30 ? bt_colour_party_unit : bt_colour_unit;
}

std::u16string key_display_name(UINT vk) {
  std::u16string name = DIApplication::GetKeyNameByVk(vk);
  if (get_localize_info().worddivider) return name;
  return data::without_white_space(name);
}

}  // namespace tovrane
