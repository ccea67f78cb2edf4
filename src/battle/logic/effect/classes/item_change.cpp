// Refining worn items (`refine_t`), giving them appends (`append_t`) and turning the item in use
// into another kind (`sweets_t`). Each changes the party's belongings at once in its global step.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/classes/item_effects.h"
#include "battle/logic/item_identify.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/item/new_items/item_appends.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/passive_caches.h"
#include "data/text/cached_text.h"

namespace tovrane::battle::logic {
namespace {

// Message ids for the lines the three effects log. Only a successful change logs one, and
// refinement logs only a gain.
constexpr std::int32_t text_refined = 104;
constexpr std::int32_t text_append_locked = 86, text_append_extra = 105, text_append_kind = 106;
constexpr std::int32_t text_sweets_named = 253, text_sweets_unnamed = 252;
constexpr std::int32_t value_cap_entry = 10, value_cap_default = 99;
constexpr std::int32_t appended_category = 7;
constexpr std::size_t known_kind_byte = 0x44;  // bit 0x01: a kind always known
constexpr std::size_t sweets_kind_byte = 0x4A;  // bit 0x02: a kind sweets may turn into
constexpr std::uint8_t sweets_kind_bit = 0x02;

// Key a record's owner is compared with. A unit without info gives 0, the same value
// `changing_wearer` gives a record without its worn part, so 0 does not single out one wearer.
std::int32_t changing_user_key(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

// The wearer of a record; 0 for one without its worn part.
std::int32_t changing_wearer(const data::item_t& item) { return item.is_equipment() ? item.owner() : 0; }

// The info check comes first because the category is read through it; a record without master data
// matches nothing.
bool worn_in_category(const data::item_t& item, const std::int32_t category, const std::int32_t wearer) {
  return item.info != nullptr && item.info->type() == category && changing_wearer(item) == wearer;
}

wstring_t item_line(const std::int32_t id, const data::item_t& item) {
  return compose_bt_line(id, [&item](bt_message_t& message) { data::format_item_name_count(message, item); });
}

// Identified, or of a kind always known while neither identification bit is set.
bool sweets_record_known(const data::item_t& item) {
  // The comparison stands for "identified bit set" only while `item_identified` is the higher of
  // the two bits. A record with just the unidentified bit then passes neither test and counts as
  // unknown, even when its kind is always known.
  const std::uint32_t state = item.flags & (data::item_unidentified | data::item_identified);
  if (state >= data::item_identified) return true;
  return state == 0 && item.info != nullptr && (item.info->bytes[known_kind_byte] & 0x01u) != 0;
}

// The record of the item in use: the one at the hint when it holds the key, else the first known
// record of the key, else the first record of the key.
data::item_t* sweets_record(std::vector<data::item_t>& records, const std::int32_t key, const std::int32_t hint) {
  // The index is only a hint: it is checked for sign before the cast, then for range, then for the
  // key, so a stale or negative one (-1) falls through to the search.
  if (hint >= 0 && static_cast<std::size_t>(hint) < records.size() && records[static_cast<std::size_t>(hint)].id == key) {
    return &records[static_cast<std::size_t>(hint)];
  }
  data::item_t* first = nullptr;
  for (data::item_t& item : records) {
    if (item.id != key) continue;
    if (sweets_record_known(item)) return &item;
    // Remembers only the first unknown record and keeps looking, since a known one further on is
    // preferred. With unknown, unknown, known the third is returned; with no match at all the
    // result is null.
    if (first == nullptr) first = &item;
  }
  return first;
}

// Collects pointers into the master table in table order. The draw picks by position in this list,
// so the order decides which kind a drawn number means.
std::vector<const info::unitinf_t*> sweets_kinds() {
  std::vector<const info::unitinf_t*> kinds;
  auto& table = master_table<info::unitinf_t>();
  for (const info::unitinf_t* record = table.begin(); record != table.end(); ++record) {
    if ((record->bytes[sweets_kind_byte] & sweets_kind_bit) != 0) kinds.push_back(record);
  }
  return kinds;
}

// Identifies every record of the kind; a kind recorded as known for the first time joins the
// shared set.
void sweets_mark_known(shared_set_t& shared, const std::int32_t id) {
  // The kind joins the shared set only when `identify_item_kind` answers true; the records are
  // identified by that call either way.
  if (identify_item_kind(id)) shared.insert(id);
}

}  // namespace

// ---- refine_t ----

bool refine_t::before_compute(const snapshot_list_t&) {
  const std::int32_t wearer = changing_user_key(*user->unit);
  const std::int32_t category = record->field<std::int32_t>(0x24);
  std::vector<data::item_t>& records = data::item_table_for_change(data::item_box::belongings).records;
  const auto found = std::find_if(records.begin(), records.end(), [&](const data::item_t& item) {
    return worn_in_category(item, category, wearer);
  });
  // Nothing worn in the category: the step answers false and leaves caches and log alone.
  if (found == records.end()) return false;
  data::item_t& item = *found;
  // A match can lack the worn part only when the wearer key is 0. Old and new value are then both
  // 0 and the step ends below without a change.
  const bool has_value = item.is_equipment();
  const std::int32_t old_value = has_value ? item.level() : 0;
  const std::int32_t cap = btconfig_int(value_cap_entry, value_cap_default);
  // Summed in 64 bits so that a large amount cannot overflow before the clamp. With value 98,
  // amount 3 and cap 99 the sum 101 is stored as 99, and the line reports 1, the gain actually
  // made.
  const std::int64_t raised = std::int64_t{old_value} + record->field<std::int32_t>(0x20);
  if (has_value) item.set_level(static_cast<std::int32_t>(std::clamp<std::int64_t>(raised, INT_MIN, cap)));
  const std::int32_t new_value = has_value ? item.level() : 0;
  // Still true: the effect found its item, but with the value unchanged there is nothing to
  // recompute or report.
  if (new_value == old_value) return true;
  // Must follow any change of a worn item's value, or later reads could use passives cached for
  // the old one. A lowered value passes here too but logs no line.
  data::invalidate_passive_caches();
  if (new_value > old_value) {
    make_show_log4(*act, compose_bt_line(text_refined, [&item, old_value, new_value](bt_message_t& message) {
                     data::format_item_name_count(message, item);
                     message.replace_num_tag(static_cast<std::int32_t>(std::int64_t{new_value} - old_value));
                   }));
  }
  return true;
}

// ---- append_t ----

bool append_t::before_compute(const snapshot_list_t&) {
  // A zero in 0x24 switches the effect off, yet the step answers true.
  if (record->field<std::int32_t>(0x24) == 0) return true;
  const std::int32_t wearer = changing_user_key(*user->unit);
  const std::int32_t kind = record->field<std::int32_t>(0x20);
  for (data::item_t& item : data::item_table_for_change(data::item_box::belongings).records) {
    if (!worn_in_category(item, appended_category, wearer)) continue;
    // Copied before the append is added, because the lines below name the item as it was; the last
    // one names both forms.
    const data::item_t earlier = item;
    // A refused append skips only this item, with no cache reset and no line; the remaining worn
    // items are still tried.
    if (!data::item_add_append(item, kind)) continue;
    data::invalidate_passive_caches();
    if (kind == data::append_lock_request) {
      make_show_log4(*act, item_line(text_append_locked, earlier));
    } else if (kind == data::append_extra_request) {
      make_show_log4(*act, item_line(text_append_extra, earlier));
    } else {
      make_show_log4(*act, compose_bt_line(text_append_kind, [&earlier, &item](bt_message_t& message) {
                       data::format_item_name_count(message, earlier);
                       data::format_item_name_count(message, item);
                     }));
    }
  }
  return true;
}

// ---- sweets_t ----

bool sweets_t::before_compute(const snapshot_list_t&) {
  const std::int32_t key = context->food_item_id;
  if (key == 0) return false;
  std::vector<data::item_t>& records = data::item_table_for_change(data::item_box::belongings).records;
  data::item_t* item = sweets_record(records, key, context->food_item_index);
  if (item == nullptr) return false;
  const std::vector<const info::unitinf_t*> kinds = sweets_kinds();
  // All the ways to fail lie before the draw, so a use that cannot succeed does not advance the
  // sweets stream.
  if (kinds.empty()) return false;
  const std::uint32_t drawn = data::sweets_stream().next();
  // The remainder maps the draw onto the list: 17 with 5 kinds takes index 2. The empty list was
  // ruled out above, so the divisor is not zero.
  const info::unitinf_t& chosen = *kinds[drawn % kinds.size()];
  if (item->id != 0) {
    // The flags belong to the record and are not touched by the change of kind below, so the item
    // stays identified as its new kind.
    item->flags = (item->flags & ~data::item_unidentified) | data::item_identified;
    sweets_mark_known(*shared, item->id);
  }
  if (chosen.id() != 0) sweets_mark_known(*shared, chosen.id());
  // Kept before the overwrite, since the line needs the old name. Info and id are then replaced
  // together; searches here match by id while categories are read from info.
  const info::unitinf_t* const old_master = item->info;
  item->info = &chosen;
  item->id = chosen.id();
  const data::item_t& changed = *item;
  if (old_master != nullptr) {
    const wstring_t& old_name = cached_text_get(old_master->id());
    add_show_log(*act, compose_bt_line(text_sweets_named, [&old_name, &changed](bt_message_t& message) {
                   message.bttext_expand(bt_tag_item, &old_name, bt_colour_item);
                   data::format_item_name_count(message, changed);
                 }));
  } else {
    // Without old master data there is no old name to show, so this line names only the new item.
    add_show_log(*act, item_line(text_sweets_unnamed, changed));
  }
  return true;
}

}  // namespace tovrane::battle::logic
