// Floor objects: construction, their backup keys and the names of traps and lying items.
#include "battle/unit/lower.h"

#include "battle/stratum/grid.h"
#include "battle/system/cell_index.h"
#include "data/item/record/item_names.h"
#include "data/item/record/item_stored.h"
#include "data/tagged_numbers.h"
#include "platform/kernel/format.h"

namespace tovrane::battle::unit {

// Builds the objects lying on floor cells and writes them under backup keys, each class letting
// its base write first and then adding its own keys. Values equal to their default are mostly left
// out, and the restore fills them in again. The base receives the addresses of `x` and `z` before
// these are set, which works because it reads them only when top_left is called; a memberwise copy
// would go on pointing at the source object's cell.
lower_t::lower_t(const lower_creation_record_t& record)
    : object_t(record.system, record.id, record.info, record.visual), has_lt_t(&x, &z), x(record.x), z(record.z) {}

void lower_t::write(value_writer& writer) const {
  object_t::write(writer);
  value_writer_put_string(writer, "x", -1);
  data::tdl_write_signed(writer, x);
  value_writer_put_string(writer, "z", -1);
  data::tdl_write_signed(writer, z);
}

// Right and bottom are exclusive: cell (4, 7) gives {4, 7, 5, 8}.
h_rect_t<int> lower_t::area() const {
  const horizontal_t<int> point = top_left();
  return {point.x, point.y, point.x + 1, point.y + 1};
}

ltrap_t::ltrap_t(const lower_creation_record_t& record)
    : lower_t(record), ext(record.ext), rem(record.rem), no(record.no) {}

void ltrap_t::write(value_writer& writer) const {
  lower_t::write(writer);
  // Each key is skipped at the value read_trap_params assumes when it is missing: 0 for `no`,
  // false for `ext` and no_trap_count for `rem`. The defaults on both sides have to change
  // together.
  if (no != 0) {
    value_writer_put_string(writer, "no", -1);
    data::tdl_write_signed(writer, no);
  }
  if (ext) {
    value_writer_put_string(writer, "ext", -1);
    value_writer_put_tag(writer, tdl::type_true, 0);
  }
  if (rem != no_trap_count) {
    value_writer_put_string(writer, "rem", -1);
    data::tdl_write_signed(writer, rem);
  }
}

wstring_t ltrap_t::full_name() const {
  wstring_t text = name();
  // no_trap_count is the largest 32-bit value, so only that value counts as "no count". A count of
  // 0 is still shown, and a count of 3 with an empty name gives "(3)".
  if (rem >= no_trap_count) return text;
  const std::u16string shown = platform::Format(u"%s(%d)", text.empty() ? u"" : text.c_str(), rem);
  return to_basic_string_t(shown);
}

litem_t::litem_t(const lower_creation_record_t& record) : lower_t(record), item(record.item) {}

void litem_t::write(value_writer& writer) const {
  lower_t::write(writer);
  // Without the key, restore_lower leaves the creation record's default item in place.
  if (item.id == 0) return;
  value_writer_put_string(writer, "item", -1);
  // The array becomes the value of the key written just before, so the key, the child writer and
  // its close must stay in this order.
  value_writer array = value_writer::make_child(writer, tdl::type_array);
  data::write_item(array, item);
  array.close();
}

// An item whose master record is unknown has no name.
wstring_t litem_t::name() const {
  return item.info != nullptr ? data::item_full_name(item, 0, 5, 10, 3, 8, true, true, false) : wstring_t{};
}

wstring_t litem_t::full_name() const {
  return item.info != nullptr ? data::item_full_name(item, 0, 3, 8, 3, 8, true, true, false) : wstring_t{};
}

wstring_t litem_t::label() const {
  return item.info != nullptr ? data::item_full_name(item, 0, 5, 10, 3, 8, false, false, true) : wstring_t{};
}

// Kind 0 is neither an item nor a trap kind, so an object without a record is treated as a plain
// one.
std::int32_t lower_kind(const lower_t& object) { return object.info != nullptr ? object.info->type() : 0; }

std::int32_t indexed_cell(const lower_t& object) { return stratum::grid_index({object.x, object.z}); }

std::int32_t indexed_id(const lower_t& object) { return object.id; }

}  // namespace tovrane::battle::unit
