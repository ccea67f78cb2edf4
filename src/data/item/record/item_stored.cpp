// Writing and reading one item record.
#include "data/item/record/item_stored.h"

#include <algorithm>

#include "data/tagged_numbers.h"

namespace tovrane::data {
namespace {

// The element at `index` when it is a scalar, else null: missing and non-scalar values read 0.
const value_node* ScalarAt(const value_array& elements, const std::size_t index) {
  return index < elements.size() && elements[index].is_scalar() ? &elements[index] : nullptr;
}

std::int32_t IntAt(const value_array& elements, const std::size_t index) {
  const value_node* element = ScalarAt(elements, index);
  return element ? tdl_value_to_int_or(*element, 0) : 0;
}

float FloatAt(const value_array& elements, const std::size_t index) {
  const value_node* element = ScalarAt(elements, index);
  if (!element) return 0.0f;
  const auto view = element->scalar();
  const value_read<float> read = value_to_f32(view.tag, view.end, element->table().get());
  return read.ok ? read.value : 0.0f;
}

}  // namespace

void write_item(value_writer& writer, const item_t& item) {
  tdl_write_signed(writer, item.id);
  if (!item.is_equipment()) {
    tdl_write_unsigned(writer, item.flags);
    tdl_write_signed(writer, item.stack());
    if (item.rot() != 0.0f) tdl_write_float(writer, item.rot());
    return;
  }
  const bool has_appends = item.append(0) != 0 || item.append(1) != 0;
  std::uint32_t flags = (item.flags & ~0xFFu) | (item.flags & item_compared_bits);
  if (item.owner() != 0) flags |= item_owner_present;
  if (item.level() != 0) flags |= item_level_present;
  if (has_appends) flags |= item_appends_present;
  tdl_write_unsigned(writer, flags);
  if (item.owner() != 0) tdl_write_signed(writer, item.owner());
  if (item.level() != 0) tdl_write_signed(writer, item.level());
  if (has_appends) {
    tdl_write_signed(writer, item.append(0));
    tdl_write_signed(writer, item.append(1));
  }
}

item_t read_item(const value_array& elements, bool* cut) {
  item_t item;
  item.id = IntAt(elements, 0);
  item.info = info::unitinf_find(item.id);
  item.flags = 0;
  if (const value_node* element = ScalarAt(elements, 1)) item.flags = tdl_value_to_u32_or(*element, 0);
  std::size_t next = 2;
  if (item.is_equipment()) {
    if (item.flags & item_owner_present) item.set_owner(IntAt(elements, next++));
    if (item.flags & item_level_present) item.set_level(IntAt(elements, next++));
    if (item.flags & item_appends_present) {
      item.set_append(0, IntAt(elements, next++));
      item.set_append(1, IntAt(elements, next++));
    }
  } else {
    // No container holds a stack above its kind's limit (1 for a kind without a master record); a
    // larger stored count comes from a damaged or hostile file, and moving it would make one record
    // per piece.
    const std::int32_t stack = IntAt(elements, next++);
    const std::int32_t limit = item_stack_limit(item.info);
    if (stack > limit && cut != nullptr) *cut = true;
    item.set_stack(std::min(stack, limit));
    item.set_rot(FloatAt(elements, next));
  }
  item.flags &= ~item_presence_bits;
  return item;
}

}  // namespace tovrane::data
