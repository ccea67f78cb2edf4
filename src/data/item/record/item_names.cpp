// Putting item names together from the battle texts.
#include "data/item/record/item_names.h"

#include <vector>

#include "data/drop/drop_names.h"
#include "data/info/unit_records.h"
#include "data/item/containers/storage_settings.h"
#include "data/text/bt_text.h"
#include "gui/widget/widget_records.h"
#include "platform/kernel/format.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::data {
namespace {

// Builds item names and item texts by looking up battle texts and joining them with icon, colour
// and level mark-up. item_full_name is the centre: it chooses between the generic and the true
// name, and the named forms below it just fix its variants and switches. The append words come
// from text category 0, and the item's own name and special texts from category 1. Empty texts are
// skipped or turned into a null string, so callers can test the result for emptiness.
constexpr std::int32_t generic_name_key = 0x69;     // category 0: the name of an unidentified item
constexpr std::int32_t generic_name_format = 4;     // its variant with the category name
constexpr std::int32_t append_key_base = 0x108;     // category 0: 0x108 + append kind
constexpr std::int32_t extra_append_key = 0x10A;
constexpr std::int32_t no_category = 0x21FFFFFF;
constexpr std::int32_t expansion_subkind = 7;
constexpr const char16_t* locked_colour = u"[ff8080]";

std::u16string_view view(const wstring_t& text) {
  if (text.empty()) return {};
  return std::u16string_view(text.c_str(), static_cast<std::size_t>(text.length()));
}

std::u16string_view text_of(std::int32_t category, std::int32_t key, std::int32_t variant) {
  return view(bt_text_wide(find_bt_text_variant(category, key, variant)));
}

wstring_t item_text_to_wstring(const std::u16string& text) {
  return text.empty() ? wstring_t() : wstring_t(text.c_str(), static_cast<int>(text.size()));
}

// A format text from the data used with its one argument only when it reads exactly that
// argument (kinds of platform::FormatArgumentKinds); otherwise it stands as it is, so a stray
// conversion never reads what was not passed.
template <class Argument>
std::u16string format_checked(std::u16string_view pattern, const char* kinds, Argument argument) {
  const std::u16string text(pattern);
  if (platform::FormatArgumentKinds(text.c_str()) != kinds) return text;
  return platform::Format(text.c_str(), argument);
}

// The icon mark-up of the master's category (or id) from the character codes.
std::u16string icon_code(const item_t& item) {
  std::int32_t key = item.info ? item.info->category() : 0;
  if (key == 0) key = item.info ? item.info->id() : item.id;
  const charcodeinf_t* const record = master_table<charcodeinf_t>().find(key);
  const std::uint32_t code = record ? record->field<std::uint32_t>(4) : 0;
  return platform::Format(u"{%02x}", code);
}

std::u16string generic_name(const item_t& item) {
  const std::int32_t category = item.info ? item.info->category() : 0;
  if (category == 0 || category == no_category) return std::u16string(text_of(0, generic_name_key, 0));
  const std::u16string category_name(view(bt_text_wide(find_bt_text(1, category))));
  // "W" demands a pattern with exactly one wide string argument; a pattern that reads anything
  // else is shown unformatted.
  return format_checked(text_of(0, generic_name_key, generic_name_format), "W", category_name.c_str());
}

std::int32_t slot_count(const item_t& item) {
  return item.info && (item.info->item_flags() & master_two_slots) != 0 ? 2 : 1;
}

// The text keys of the append words, the extra append's in front when a slot is left.
std::vector<std::int32_t> append_words(const item_t& item) {
  const std::int32_t slots = slot_count(item);
  std::vector<std::int32_t> words;
  for (int slot = 0; slot < slots; ++slot)
    if (is_append_kind(item.append(slot))) words.push_back(append_key_base + item.append(slot));
  // With two slots, kind 3 in one of them and the extra append, the words are {0x10A, 0x10B}. Once
  // the appends fill the slots, the extra append's word is left out.
  if (static_cast<std::int32_t>(words.size()) < slots && (item.flags & item_extra_append) != 0)
    words.insert(words.begin(), extra_append_key);
  return words;
}

// The name with its append words (weapons and protectors).
std::u16string true_name(const item_t& item, std::int32_t name_variant, std::int32_t first, std::int32_t other) {
  const std::u16string_view own = text_of(1, item.id, name_variant);
  const std::int32_t type = item.info ? item.info->type() : 0;
  if (type != 7 && type != 8) return std::u16string(own);
  const std::vector<std::int32_t> words = append_words(item);
  std::u16string name;
  if (!words.empty()) {
    if (const std::u16string_view word = text_of(0, words.front(), first); !word.empty()) {
      name += word;
      if (first == other) name += u'-';
    }
  }
  name += own;
  // Starts at 1 because the front word has been dealt with above, even if its text was empty.
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (const std::u16string_view word = text_of(0, words[i], other); !word.empty()) {
      name += u'-';
      name += word;
    }
  }
  return name;
}

std::u16string level_suffix(const item_t& item) {
  // Held in 64 bits so that negating the lowest 32-bit level cannot overflow. The sign is written
  // by the pattern, so level -3 gives " -3".
  const std::int64_t level = item.level();
  if (level > 0) return platform::Format(u" +%lld", static_cast<long long>(level));
  if (level < 0) return platform::Format(u" -%lld", static_cast<long long>(-level));
  return {};
}

}  // namespace

// The parts are appended in display order: icon, colour, name, level, closing mark-up. The colour
// depends on `with_icon`, so the forms without an icon carry no mark-up of their own.
wstring_t item_full_name(const item_t& item, std::int32_t name_variant, std::int32_t weapon_first,
                         std::int32_t protector_first, std::int32_t weapon_other, std::int32_t protector_other,
                         bool with_icon, bool with_level, bool force_true_name) {
  if (item.id == 0) return {};
  std::u16string name;
  bool coloured = false;
  if (with_icon) {
    name = icon_code(item);
    // A locked item that is neither worn nor identified stays uncoloured.
    coloured = item.is_equipment() && (item.flags & item_locked) != 0 && (item.is_worn() || item_is_identified(item));
    if (coloured) name += locked_colour;
  }
  if (!item_is_identified(item) && !force_true_name) {
    name += generic_name(item);
  } else {
    const bool protector = item.info && item.info->type() == 8;
    name += true_name(item, name_variant, protector ? protector_first : weapon_first,
                      protector ? protector_other : weapon_other);
    // The level belongs to the true name branch, so a generic name never shows it.
    if (with_level && item.is_equipment()) name += level_suffix(item);
  }
  // Closes the colour opened after the icon, so the level is coloured along with the name.
  if (coloured) name += u"[]";
  return item_text_to_wstring(name);
}

// First and other variants are equal here (3 and 3, 8 and 8), which selects the dash after the
// first word; the long forms use 5 and 10 for the first word and get none.
wstring_t item_short_name(const item_t& item) { return item_full_name(item, 0, 3, 8, 3, 8, true, true, false); }
wstring_t item_long_name(const item_t& item) { return item_full_name(item, 0, 5, 10, 3, 8, true, true, false); }
wstring_t item_plain_long_name(const item_t& item, bool force_true_name) {
  return item_full_name(item, 0, 5, 10, 3, 8, false, false, force_true_name);
}
wstring_t item_true_name(const item_t& item) { return item_full_name(item, 0, 5, 10, 3, 8, false, false, true); }
wstring_t item_title_name(const item_t& item) {
  // The title uses the item's variant 3 when there is a special text and variant 2 otherwise, so
  // this choice must follow the same rules as item_special_text.
  const std::int32_t variant = item_special_text(item).empty() ? 2 : 3;
  return item_full_name(item, variant, 6, 11, 4, 9, false, false, false);
}

wstring_t item_special_text(const item_t& item) {
  if (item.is_equipment()) {
    // The extra append takes precedence over the slots, but an empty text falls through to them.
    if ((item.flags & item_extra_append) != 0)
      if (const std::u16string_view text = text_of(1, item.id, 5); !text.empty())
        return item_text_to_wstring(std::u16string(text));
    const std::int32_t slots = slot_count(item);
    for (int slot = 0; slot < slots; ++slot) {
      const std::int32_t kind = item.append(slot);
      if (kind <= 0) continue;
      // Append kind 3 reads variant 6. A slot whose text is empty does not end the search, so the
      // second slot may still supply one.
      if (const std::u16string_view text = text_of(1, item.id, kind + 3); !text.empty())
        return item_text_to_wstring(std::u16string(text));
    }
    return {};
  }
  if (item.info && is_stack_type(item.info->type()) && info::item_subkind(*item.info) == expansion_subkind) {
    const storage_settings_t& settings = storage_settings();
    // Without available storage settings the text is formatted with 0 instead of being left out.
    const std::int32_t per_expansion = settings.available ? settings.per_expansion : 0;
    return item_text_to_wstring(format_checked(text_of(1, item.id, 1), "i", per_expansion));
  }
  return {};
}

wstring_t item_note_text(const item_t& item) {
  // An expansion's special text is itself formatted from variant 1, so returning null here keeps
  // the same text from appearing again as a raw pattern.
  if (!item_special_text(item).empty()) return {};
  return bt_text_wide(find_bt_text_variant(1, item.id, 1));
}

std::u16string strip_icon_codes(std::u16string_view text) {
  const auto is_hex = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  };
  std::u16string kept;
  kept.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'{') {
      std::size_t end = i + 1;
      while (end < text.size() && is_hex(text[end])) ++end;
      // "{1f}Sword" becomes "Sword", while "{xy}" and an unclosed "{1f" stay. On a mismatch just
      // the brace is copied and scanning resumes right behind it, so "{{1f}" leaves "{".
      if (end < text.size() && text[end] == u'}') {
        i = end + 1;
        continue;
      }
    }
    kept += text[i++];
  }
  return kept;
}

}  // namespace tovrane::data
