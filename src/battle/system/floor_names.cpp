// Floor names from the floor table and the battle texts.
#include "battle/system/floor_names.h"

#include "battle/system/floor_keys.h"
#include "data/info/floor_records.h"
#include "data/state/tables/value_stores.h"
#include "data/text/bt_text.h"
#include "tlib/text/string_format.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t interface_texts = 0;
constexpr std::int32_t name_texts = 1;

// The stage's name of the floor's record, or null.
wstring_t stage_name_of(const info::floorinf_t& record) {
  return bt_text_wide(find_bt_text(name_texts, record.stage_id()));
}

// A battle text of the interface, or null when it is missing or empty.
const WCHAR* interface_format(const std::int32_t id) {
  const wstring_t& text = bt_text_wide(find_bt_text(interface_texts, id));
  return text.empty() ? nullptr : text.c_str();
}

}  // namespace

wstring_t floor_name(const std::int32_t serial) {
  const info::floorinf_t* const record = info::floorinf_find(serial);
  if (!record) return {};
  wstring_t name = stage_name_of(*record);
  if (name.empty()) return name;
  const std::uint16_t type_word = record->type_word();
  if (!(type_word & type_last) || (type_word & type_plain_name)) return name;
  const WCHAR* const format = interface_format(last_floor_name_text);
  return format ? format_text(format, "W", name.c_str()) : name;
}

wstring_t floor_name_ex(const std::int32_t serial) {
  const info::floorinf_t* const record = info::floorinf_find(serial);
  if (!record) return {};
  wstring_t name = stage_name_of(*record);
  if (name.empty()) return name;
  const auto layout_key = static_cast<std::uint32_t>(data::get_signed(layout_key_variable));
  const auto type = static_cast<std::int32_t>(floor_type_of(layout_key));
  const WCHAR* const format =
      interface_format(type == static_cast<std::int32_t>(floor_rescue) ? rescue_floor_name_text : floor_name_ex_text_base + type);
  return format ? format_text(format, "Wi", name.c_str(), floor_number_of(layout_key)) : name;
}

}  // namespace tovrane::battle
