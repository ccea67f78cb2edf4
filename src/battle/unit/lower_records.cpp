// Restore of floor objects from the battle's backup tree, the id readers of the restore, and
// the coloured names of units and floor objects in battle messages.
#include <string_view>

#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_factories.h"
#include "battle/system/system.h"
#include "data/bridge/data_io.h"
#include "data/item/record/item_stored.h"
#include "data/tagged_numbers.h"
#include "tlib/sys/log.h"

namespace tovrane::battle::unit {
namespace {

// Turns backup nodes back into floor objects and puts the names of units and objects into battle
// messages. For a restore, the cell is checked first, then the kind in the master record selects a
// trap, an item or a plain object, whose creation record goes to the matching factory. A missing
// key yields the caller's default, which is how values left out at writing come back. The message
// functions likewise choose tag and colour by item class, master kind or side bits.
std::int32_t int_member(const value_node& object, const char* key, std::int32_t fallback) {
  const value_node* node = object.find(key);
  return node != nullptr ? data::tdl_value_to_int_or(*node, fallback) : fallback;
}

// The view borrows the string's memory. Callers pass the temporary from name(), which lives until
// the end of the full expression, so the view must not be kept beyond that call.
std::u16string_view view(const wstring_t& text) {
  return text.empty() ? std::u16string_view{} : std::u16string_view(text.c_str(), static_cast<std::size_t>(text.length()));
}

lower_creation_record_t plain_record(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                     const value_node& backup) {
  lower_creation_record_t record;
  record.system = system;
  // The id comes from the counter and not from the backup node, so each call uses up a new one.
  record.id = allocate_object_id(*counter);
  record.info = info;
  record.x = int_member(backup, "x", 0);
  record.z = int_member(backup, "z", 0);
  return record;
}

}  // namespace

lower_creation_record_t read_trap_params(system_t* system, std::uint32_t* counter, const info::unitinf_t* info,
                                         const value_node& backup) {
  lower_creation_record_t record = plain_record(system, counter, info, backup);
  record.no = int_member(backup, "no", 0);
  const value_node* ext = backup.find("ext");
  // An absent key means false, in line with ltrap_t::write, which writes the key only when the
  // flag is set.
  record.ext = ext != nullptr && value_to_bool_or(*ext, false);
  record.rem = int_member(backup, "rem", no_trap_count);
  return record;
}

std::int32_t read_race_id(const value_node& backup, std::int32_t fallback) { return int_member(backup, "race", fallback); }
std::int32_t read_unit_id(const value_node& backup, std::int32_t fallback) { return int_member(backup, "unit", fallback); }

std::shared_ptr<lower_t> restore_lower(system_t& system, const info::unitinf_t* info, const value_node& backup) {
  const std::int32_t x = int_member(backup, "x", 0);
  const std::int32_t z = int_member(backup, "z", 0);
  // Tested before a record is made, so a refused object takes no id from the counter. plain_record
  // reads the same keys with the same default of 0, so the cell tested here is the cell used.
  if (!stored_cell_in_range(x) || !stored_cell_in_range(z)) {
    LogPrintfA("floor object backup refused: cell (%d, %d) out of range.", x, z);
    return nullptr;
  }
  // An unknown master record gives kind 0, and the object is restored as a plain one.
  const std::int32_t kind = info != nullptr ? info->type() : 0;
  if (is_trap_kind(kind)) {
    return make_ltrap(read_trap_params(&system, &system.shared_counter, info, backup));
  }
  lower_creation_record_t record = plain_record(&system, &system.shared_counter, info, backup);
  if (!is_item_kind(kind)) return make_lower(record);
  const value_node* stored = backup.find("item");
  const value_array* elements = stored != nullptr ? stored->array() : nullptr;
  // Without a stored array the item object is still made, with the record's default item.
  if (elements != nullptr) record.item = data::read_item(*elements);
  return make_litem(record);
}

bt_message_t& append_unit_name(bt_message_t& message, const unit_t& unit) {
  const WCHAR* colour = u"[]";
  // The low byte is tested first and wins when both are set: type 0x0101 gets the party colour,
  // 0x0100 the other unit colour, and a type with neither byte set keeps "[]".
  if ((unit.type & 0xFFu) != 0) {
    colour = bt_colour_party_unit;
  } else if ((unit.type & 0xFF00u) != 0) {
    colour = bt_colour_unit;
  }
  return message.format_bt_text_name(bt_tag_unit, view(unit.name()), colour);
}

bt_message_t& append_lower_name(bt_message_t& message, const object_t& object) {
  // The class is tested before the master kind because a lying item carries its own item record,
  // which supplies name and count. When that record has no master data, the tag is filled with an
  // empty name.
  if (const auto* item = dynamic_cast<const litem_t*>(&object)) {
    if (item->item.info == nullptr) return message.format_bt_text_name(bt_tag_item, {}, bt_colour_item);
    return data::format_item_name_count(message, item->item);
  }
  // Objects of other classes go by kind alone: 7 gets the item tag, 4 the trap tag, and 0 or any
  // other kind the unit tag without a colour.
  const std::int32_t kind = object.info != nullptr ? object.info->type() : 0;
  if (is_item_kind(kind)) return message.format_bt_text_name(bt_tag_item, view(object.name()), bt_colour_item);
  if (is_trap_kind(kind)) return message.format_bt_text_name(bt_tag_trap, view(object.name()), bt_colour_trap);
  return message.format_bt_text_name(bt_tag_unit, view(object.name()));
}

}  // namespace tovrane::battle::unit
