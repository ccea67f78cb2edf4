// Item descriptions.
#include "camp/describe/item_description.h"

#include <set>
#include <string>

#include "camp/describe/effect_marks.h"
#include "camp/describe/line_list.h"
#include "camp/describe/passive_lines.h"
#include "camp/describe/value_texts.h"
#include "camp/draw/camp_draw.h"
#include "data/item/record/item_names.h"
#include "data/state/tables/game_tables.h"
#include "tlib/text/string_format.h"

namespace tovrane::camp {
namespace {

// Writes one balloon entry for an item: the title, then for an identified item its text, value
// cells and either a stack limit or a summary of its passive effects. The summary is gathered by
// walking the passive set kind by kind with filters that count lines into one shared
// text_line_list, which is printed at the end. The order of those walks is therefore the order of
// the printed lines, and an equal text reached through two kinds merges at the place where it
// first appeared. The filters built here answer false, so no walk ends early.
constexpr std::int32_t kSpecialStackId = 0x21000062;
constexpr std::int32_t kShortcutCharacter = 10;
constexpr std::uint8_t kNoteText = 0x04;  // master flags byte: text 225
constexpr std::int32_t kNoParam = INT32_MIN;

// The condition ids of the passive kinds 2, 62 and 3 with the text that names each.
constexpr std::pair<std::int32_t, std::int32_t> kConditionTexts[] = {
    {0x24000014, 266}, {0x24000001, 267}, {0x24000002, 268}, {0x24000003, 269}, {0x24000004, 270}, {0x24000006, 271},
    {0x24000005, 272}, {0x24000008, 273}, {0x2400000b, 274}, {0x2400000d, 275}, {0x2400000f, 276}};

// Kinds shown with one text, once, when the set holds them.
void add_once(text_line_list& list, const data::passive_map& set, const std::int32_t kind, const std::int32_t text) {
  // Asks for the kind instead of walking it, so three holdings still add a single count; the same
  // text added elsewhere would still raise that count.
  if (passive_set_has_kind(kind, set)) add_message_line(list, text);
}

// Walks `kind` with `filter` when the set holds it.
void walk_kind(const data::passive_map& set, const std::int32_t kind, const passive_line_filter& filter) {
  if (passive_set_has_kind(kind, set)) scan_passive_kind(kind, set, filter);
}

// The distinct records of a kind, in table order.
std::set<const info::passiveinf_t*> distinct_records(const data::passive_map& set, const std::int32_t kind) {
  // The set is keyed by record pointer, so a record held several times appears once and the order
  // follows the records' addresses, not the order of holding. The count of each holding is
  // ignored.
  std::set<const info::passiveinf_t*> records;
  for (const auto& [entry, count] : set.equal_range(static_cast<info::passive>(kind))) {
    if (entry.record != nullptr) records.insert(entry.record);
  }
  return records;
}

// Kinds 63 and 72: a named line per record whose rate is not 0.
passive_line_filter named_rate_filter(text_line_list& list, const std::int32_t up, const std::int32_t down) {
  // The list is captured by reference and must outlive the filter; the two text ids are copied.
  return [&list, up, down](const info::passiveinf_t& record) {
    const float rate = passive_rate(record);
    if (!(rate != 0.0f)) return false;
    const std::int32_t target = passive_first_param(record);
    // A record without a target takes the general text 217 in place of a name. A target whose text
    // is missing gives an empty name, and the line is then dropped instead of printed with a gap.
    const wstring_t name = target == kNoParam ? message_text(217) : categorized_text(target);
    if (!name.empty()) count_text_line(list, message_with_text(rate > 0.0f ? up : down, name));
    return false;
  };
}

// A line chosen by the sign of one field: `above` for a positive, `below` for a negative value.
template <class Field>
passive_line_filter sign_filter(text_line_list& list, Field field, const std::int32_t above, const std::int32_t below) {
  // A text id of 0 switches that side off: kind 15 passes 236 and 0, so its negative values say
  // nothing. A zero field adds no line for either side.
  return [&list, field, above, below](const info::passiveinf_t& record) {
    const double value = field(record);
    if (above != 0 && value > 0.0) add_message_line(list, above);
    if (below != 0 && value < 0.0) add_message_line(list, below);
    return false;
  };
}

// Runs the condition table three times, once per kind, so lines come grouped by kind and then in
// table order. Kind 2 goes through scan_kind_lines, which also checks that the kind is indexed;
// kinds 62 and 3 test for the condition themselves. Coloured and plain lines go to the same list
// to keep one common order. The amount -1 of kind 62 selects the recoloured form, while 0 leaves
// the variant as written.
void add_condition_lines(text_line_list& list, const data::passive_map& set) {
  const scan_kind_lines scan{set, list, list};
  for (const auto& [condition, text] : kConditionTexts) scan(2, condition, text, 7, 0);
  for (const auto& [condition, text] : kConditionTexts)
    if (passive_set_has_param(62, condition, set))
      scan_passive_kind(62, set, kind_variant_line{condition, -1, text, 7, list, list});
  for (const auto& [condition, text] : kConditionTexts)
    if (passive_set_has_param(3, condition, set))
      scan_passive_kind(3, set, kind_variant_line{condition, 0, text, 12, list, list});
}

// Works on distinct records, so holding the same record twice does not double its lines. Two
// different records that lead to the same text are still counted twice.
void add_named_record_lines(text_line_list& list, const data::passive_map& set) {
  for (const info::passiveinf_t* record : distinct_records(set, 57)) {
    // Written as negated comparisons so that a NaN counts as not positive; one positive field is
    // enough to keep the record.
    if (!(passive_value(*record) > 0.0f) && !(passive_rate(*record) > 0.0f)) continue;
    const wstring_t name = categorized_text(passive_first_param(*record));
    if (!name.empty()) count_text_line(list, message_with_text(227, name));
  }
  for (const info::passiveinf_t* record : distinct_records(set, 94)) {
    for (int i = 1; i <= 3; ++i) {
      // Parameters 1 to 3 of a kind 94 record are themselves text ids; 0 and the no-parameter
      // value mark unused places.
      const std::int32_t id = record->param(i);
      if (id != 0 && id != kNoParam) add_message_line(list, id);
    }
  }
}

// The calls are in display order, so moving one moves its lines in the balloon. The accessors
// widen float and integer fields to double, which lets one sign_filter serve all three.
void add_effect_kind_lines(text_line_list& list, const data::passive_map& set) {
  const auto value = [](const info::passiveinf_t& r) { return static_cast<double>(passive_value(r)); };
  const auto rate = [](const info::passiveinf_t& r) { return static_cast<double>(passive_rate(r)); };
  const auto second = [](const info::passiveinf_t& r) { return static_cast<double>(passive_second_param(r)); };
  add_once(list, set, 20, 228);
  add_once(list, set, 82, 255);
  walk_kind(set, 8, rate_change_lines{list});
  walk_kind(set, 97, named_change_lines{list});
  walk_kind(set, 9, sign_filter(list, rate, 241, 242));
  walk_kind(set, 63, named_rate_filter(list, 243, 244));
  walk_kind(set, 72, named_rate_filter(list, 245, 246));
  walk_kind(set, 115, target_change_lines{list});
  walk_kind(set, 10, sign_filter(list, second, 237, 238));
  walk_kind(set, 15, sign_filter(list, value, 236, 0));
  walk_kind(set, 105, pair_change_lines{list});
  // The ids are swapped compared with the neighbouring calls: a positive value of kind 13 takes
  // text 248 and a negative one 247.
  walk_kind(set, 13, sign_filter(list, value, 248, 247));
  walk_kind(set, 79, [&list](const info::passiveinf_t& record) {
    const float amount = passive_value(record);
    const float change = passive_rate(record);
    // Needs a value that is not negative together with a rate that is not positive, and at least
    // one of them not 0. Value 0 with rate -0.2 adds the line; value 5 with rate 0.1 does not.
    if (amount >= 0.0f && change <= 0.0f && !(amount == 0.0f && change == 0.0f)) add_message_line(list, 253);
    return false;
  });
  add_once(list, set, 12, 235);
  add_once(list, set, 16, 233);
  add_once(list, set, 65, 232);
  add_once(list, set, 14, 234);
  add_once(list, set, 107, 231);
}

bool identified(const data::item_t& item) { return data::item_is_identified(item); }

// The title: the full name, the reading in Japanese, and the shortcut slots.
wstring_t title_text(const data::item_t& item) {
  // An empty or unidentified item shows its name alone, without reading or shortcut slots.
  const bool known = item.id != 0 && identified(item);
  std::u16string title(text_view(data::item_plain_long_name(item, false)));
  if (known && is_japanese_language()) {
    const wstring_t reading = data::item_title_name(item);
    if (!reading.empty()) title += text_view(message_with_text(139, reading));
  }
  if (known) title += text_view(shortcut_mark(data::shortcut_pair(item)));
  return to_text(title);
}

// The item's own text, else variant 1 of its categorised entry.
wstring_t description_text(const data::item_t& item) {
  const wstring_t special = data::item_special_text(item);
  return special.empty() ? data::item_note_text(item) : special;
}

}  // namespace

// An empty result tells the caller to write no row at all. The two notes from the item's own flags
// come last, after everything taken from the set.
wstring_t passive_summary_text(const data::passive_map& set, const data::item_t& item) {
  text_line_list list;
  // Counted per holding, unlike the add_once kinds: a set holding kind 21 twice prints text 229
  // twice.
  scan_passive_kind(21, set, [&list](const info::passiveinf_t&) {
    add_message_line(list, 229);
    return false;
  });
  add_condition_lines(list, set);
  add_once(list, set, 19, 226);
  add_named_record_lines(list, set);
  add_effect_kind_lines(list, set);
  if (item.info != nullptr && (item.info->item_flags() & kNoteText) != 0) add_message_line(list, 225);
  if (item.is_equipment() && (item.flags & data::item_locked) != 0) add_message_line(list, 230);
  return print_line_list(list);
}

wstring_t shortcut_mark(const data::shortcut_pair_t key) {
  if (key.id == 0) return {};
  if (active_character() != kShortcutCharacter) return {};
  // The table stores packed keys, so the key is packed once and compared as a single number.
  const std::int64_t wanted = data::pack_shortcut(key);
  const data::shortcut_row& slots = data::shortcut_table();
  std::u16string digits;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (slots[slot] != wanted) continue;
    if (!digits.empty()) digits += u", ";
    // Slots are numbered from 1 and the tenth is written as 0: indexes 1 and 9 give "2, 0".
    digits += static_cast<char16_t>(u'0' + (slot + 1) % 10);
  }
  // Without a match the pattern of text 138 must not be used, or the title would end in an empty
  // mark.
  if (digits.empty()) return {};
  return message_with_text(138, to_text(digits));
}

// The title and the optional note are written for every item; everything between needs an
// identified one, and the cells also need its master record. The returned owner keeps the entry
// shown, so a caller that drops it loses the entry.
std::shared_ptr<int> build_item_description(balloon_viewer_t& viewer, const data::item_t& item,
                                            const std::int32_t difference, const std::int32_t note_text_id) {
  const balloon_viewer_t::entry_handle handle = viewer.new_entry();
  viewer.add_text_left(handle, 1, title_text(item), true, 0, 0.0);
  if (item.id != 0 && identified(item)) {
    viewer.add_text_left(handle, 5, description_text(item), true, 0, 2.0);
    if (item.info != nullptr) {
      // Items of type 10 share their id with a skill record, which supplies the effect marks;
      // without such a record the marks are left out.
      if (item.info->type() == 10)
        if (const info::skillinf_t* const skill = info::skillinf_find(item.id))
          add_skill_effect_marks(viewer, handle, *skill, false);
      item_value_cell{viewer, handle, 89.0, 8.0, colour_markup(0xff3f7f3f), item}();
      // Returns the row where the next text belongs, so it has to run before the stack limit or
      // the summary is placed.
      const std::int32_t row = equipment_value_cell(viewer, handle, item, difference);
      if (!item.is_equipment()) {
        const std::int32_t limit = data::item_stack_limit(item.info);
        // A limit of 1 or less is not worth a line.
        if (limit > 1) {
          const wstring_t pattern = message_text(item.info->id() == kSpecialStackId ? 210 : 209);
          viewer.add_text_left(handle, row, format_text(pattern.c_str(), "i", limit), true, 0, 2.0);
        }
      } else if (const wstring_t summary = passive_summary_text(data::item_passives(item, 0, true), item);
                 !summary.empty()) {
        viewer.add_text_left(handle, row, summary, true, 0, 2.0);
      }
    }
  }
  // Row 17 is fixed, so the note does not depend on how many rows were filled above it.
  if (note_text_id != 0) viewer.add_text_left(handle, 17, message_text(note_text_id), true, 0, 2.0);
  return handle.owner;
}

}  // namespace tovrane::camp
