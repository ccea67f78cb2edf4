// The bridge's record helpers over the master tables, item records and the input object.
#include "data/bridge/record_helpers.h"

#include <algorithm>

#include "data/info/unit_records.h"
#include "device/input/input_state.h"

namespace tovrane::data {

const info::skillinf_t* find_skill_info2(const std::int32_t id) { return info::skillinf_find(id); }

std::int32_t find_remover_info(const std::uint32_t key, const std::uint32_t id) {
  return info::race_number(info::race_key(key, id));
}

item_t& item_record_copy(item_t& to, const item_t& from) {
  if (&to != &from) to = from;
  return to;
}

std::int32_t item_holding_flag(const item_t& item) { return item.is_equipment() ? 1 : item.stack(); }

// A limit of 5 gives 5 whatever the value is; a limit of -10 gives 10 for a value of 3 and 25 for
// a value of 25. The byte is widened before it is negated, so -128 becomes 128 instead of
// overflowing.
std::int32_t signed_byte_limit(const std::int8_t limit, const std::int32_t value) {
  return limit >= 0 ? limit : std::max(value, -static_cast<std::int32_t>(limit));
}

// The block is built on the first call and lives until the program ends, so the returned reference
// stays valid and all callers share one object.
const level_state_t& default_valet_level() {
  static const level_state_t no_record{1, 1, 0};
  return no_record;
}

const level_state_t& valet_level_of(const valet_table_t::value_type& entry) { return entry.second.level; }

bool item_has_code(const item_t& item, const std::int32_t code) {
  if (item.info == nullptr) return false;
  const std::int32_t kind = item.info->type();
  return kind >= 6 && kind <= 10 && item.info->category() == code;
}

bool item_row_unusable(const item_t& item) { return !item_is_identified(item); }

shortcut_pair_t shortcut_pair(const item_t& item) { return {item.id, item.is_equipment() ? item.owner() : 0}; }

// The null and range tests must stay ahead of `key_pressed`, since `&&` stops at the first
// failure.
bool key_went_down(const int code) {
  const DIApplication* const input = DIApplication::Instance();
  return input != nullptr && code >= 0 && code < 128 && input->key_pressed(code);
}

}  // namespace tovrane::data
