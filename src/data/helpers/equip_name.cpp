// Worn-piece names with their effect lists, from the battle texts.
#include "data/helpers/equip_name.h"

#include <array>
#include <utility>

#include "data/engine_strings.h"
#include "data/item/record/item_names.h"
#include "data/item/passives/item_passives.h"
#include "data/item/script_functions/item_script_functions.h"
#include "data/item/containers/item_tables.h"
#include "data/passive/passive_queries.h"
#include "data/text/bt_text.h"
#include "platform/kernel/format.h"
#include "tlib/text/grapheme.h"

namespace tovrane::data {
namespace {

// Builds the effect list of an item and the display name of a worn piece, which ends in that list
// when the level is asked for. The list code collects the item's passives once, then tests them
// kind by kind, so the order of its statements is the order of the text. Wording comes from the
// battle texts, in their main or second variant. The name is put together in UTF-16 and turned
// into UTF-8 only at the end.
constexpr std::int32_t exclusive_param = 0x24000014;
// Append effects by the passive's parameter, with the text that names them, in listing order.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 7> effect_rows{{
    {0x24000001, 280}, {0x24000002, 281}, {0x24000003, 282}, {0x24000004, 283},
    {0x24000006, 285}, {0x24000005, 284}, {0x24000008, 286},
}};

const wstring_t& text(const std::int32_t n) { return bt_text_wide(find_bt_text(0, n)); }
const wstring_t& second_text(const std::int32_t n) { return bt_text_wide(find_bt_text_variant(0, n, 1)); }

// A plain presence test that stops at the first match, so its caller lists the text once however
// many times the passive is held, unlike append_rows.
bool holds_param(const passive_map& effects, const std::int32_t kind, const std::int32_t param) {
  for (const auto& [passive, count] : effects.equal_range(info::passive{kind})) {
    if (passive.record != nullptr && passive.record->passive_param() == param) return true;
  }
  return false;
}

// Each distinct record of the kind with the parameter, in table order, as often as it is held.
void append_rows(wstring_t& list, const passive_map& effects, const std::int32_t kind, const std::int32_t param,
                 const wstring_t& piece) {
  for (const auto& [record, count] : passive_counts(info::passive{kind}, effects)) {
    if (record->passive_param() != param) continue;
    // A record held twice puts the same piece in the list twice.
    for (unsigned i = 0; i < count; ++i) append_listed_text(list, piece);
  }
}

// The name's first grapheme (all of it without one) in second text 227, a format from the
// data used only when it reads exactly one string.
wstring_t grapheme_note(const wstring_t& name) {
  const std::u16string whole(name.c_str(), static_cast<std::size_t>(name.length()));
  // Starts as the whole name, which remains when no grapheme is reported.
  std::u16string first = whole;
  GRAPHEME::CountGraphemes(whole.c_str(), static_cast<int>(whole.size()), [&](const GRAPHEME::SSEGMENT& segment) {
    first = whole.substr(static_cast<std::size_t>(segment.start),
                         static_cast<std::size_t>(segment.end - segment.start));
    return false;
  });
  const wstring_t& pattern = second_text(227);
  if (pattern.empty()) return {};
  std::u16string note(pattern.c_str(), static_cast<std::size_t>(pattern.length()));
  // A pattern with other arguments, or with none, is listed as it stands; formatting it could read
  // arguments that are not passed here.
  if (platform::FormatArgumentKinds(note.c_str()) == "W") note = platform::Format(note.c_str(), first.c_str());
  return wstring_t(note.c_str(), static_cast<int>(note.size()));
}

void append_initials(wstring_t& list, const passive_map& effects) {
  // The count is not used here: a record held several times gives one note.
  for (const auto& [record, count] : passive_counts(info::passive{57}, effects)) {
    // One of the two floats above 0 is enough; a record with both at 0 or below is skipped.
    if (!(record->weapon_bonus() > 0.0f) && !(record->protector_bonus() > 0.0f)) continue;
    // For this kind the parameter is itself the text number, not a code to compare as in
    // effect_rows.
    const wstring_t& name = bt_text_wide(find_bt_text(1, record->passive_param()));
    if (!name.empty()) append_listed_text(list, grapheme_note(name));
  }
}

}  // namespace

wstring_t item_effect_list(const item_t& item, const std::int32_t character) {
  const passive_map effects = item_passives(item, character, character == 0);
  wstring_t list;
  if (effects.contains(info::passive{21})) append_listed_text(list, second_text(229));
  // Kinds 2 and 3 share their parameters; kind 2 takes the main text and kind 3 the second text of
  // the same number.
  if (holds_param(effects, 2, exclusive_param)) append_listed_text(list, text(279));
  if (holds_param(effects, 3, exclusive_param)) append_listed_text(list, second_text(279));
  // The row order decides the listing, so text 285 comes before 284. Within a row, kind 2 goes
  // before kind 3.
  for (const auto& [param, n] : effect_rows) {
    append_rows(list, effects, 2, param, text(n));
    append_rows(list, effects, 3, param, second_text(n));
  }
  if (effects.contains(info::passive{19})) append_listed_text(list, second_text(226));
  append_initials(list, effects);
  if (effects.contains(info::passive{20})) append_listed_text(list, second_text(228));
  if (item.info != nullptr && (item.info->item_flags() & master_locks_when_worn) != 0) {
    append_listed_text(list, second_text(225));
  }
  // Compared with the whole mask because both bits must be set; a test for nonzero would accept
  // either one alone.
  if ((item.flags & (item_equipment | item_locked)) == (item_equipment | item_locked)) {
    append_listed_text(list, second_text(230));
  }
  return list;
}

std::string equip_name(const std::int32_t character, const std::int32_t kind, const bool short_name,
                       const bool with_level) {
  for (const item_t& record : item_table(item_box::belongings).records) {
    // The master record is checked for null before its type is read.
    if (!record.is_equipment() || record.owner() != character || record.info == nullptr ||
        record.info->type() != kind) {
      continue;
    }
    std::u16string name;
    // The two forms differ only in the third and fourth arguments: 3 and 8 for the short name, 5
    // and 10 for the long one.
    const wstring_t base = short_name ? item_full_name(record, 0, 3, 8, 3, 8, false, false, false)
                                      : item_full_name(record, 0, 5, 10, 3, 8, false, false, false);
    if (!base.empty()) name.assign(base.c_str(), static_cast<std::size_t>(base.length()));
    if (with_level) {
      // The sign is always written: level 3 gives "+3" and -1 gives "-1". Other kinds skip the
      // level but still get their effects.
      if ((kind == 7 || kind == 8) && record.level() != 0) name += platform::Format(u"%+d", record.level());
      const wstring_t effects = item_effect_list(record, character);
      // The list brings its own leading comma, so no separator is added.
      if (!effects.empty()) name.append(effects.c_str(), static_cast<std::size_t>(effects.length()));
    }
    // The search ends at the first matching piece, even when its name is empty.
    return name.empty() ? std::string() : to_utf8(wstring_t(name.c_str(), static_cast<int>(name.size())));
  }
  return {};
}

}  // namespace tovrane::data
