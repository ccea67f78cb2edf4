// Writing and reading an enemy's record. Every element's kind is checked before it is read; the
// parsed tree is bounded by the stored bytes.
#include "battle/unit/enemy_record.h"

#include <algorithm>
#include <cmath>

#include "data/item/record/item_stored.h"
#include "data/progress/level_rules.h"
#include "data/tagged_numbers.h"

namespace tovrane::battle::unit {

data::item_t make_carried_item(const info::unitinf_t& master) {
  data::item_t item;
  data::make_item_record(item, &master, 0);
  return item;
}

namespace {

// The elements of the stored form.
namespace element {
constexpr std::size_t level = 0, best_level = 1, hp = 2, single_item = 3, shape = 4, items = 5, base_level = 6,
                      take_stock = 7;
}  // namespace element

bool is_number(const value_node& node) {
  const unsigned type = data::tdl_type_of(node);
  return type == tdl::type_signed || type == tdl::type_unsigned || type == tdl::type_real;
}

// The element when it is there and a number, else null.
const value_node* number_at(const value_array& root, std::size_t index) {
  return index < root.size() && is_number(root[index]) ? &root[index] : nullptr;
}

void read_int(const value_array& root, std::size_t index, std::int32_t& field) {
  if (const value_node* node = number_at(root, index)) field = data::tdl_value_to_int_or(*node, field);
}

void add_item(enemy_record& record, const value_array& stored) {
  const data::item_t item = data::read_item(stored);
  if (item.id != 0 && item.info != nullptr) record.items.push_back(item);
}

// An array of item arrays, one bare item array, or nothing (null, an empty array, any other value).
void read_items(enemy_record& record, const value_node& node) {
  const value_array* elements = node.array();
  if (elements == nullptr || elements->empty()) return;
  if (!(*elements)[0].is_array()) return add_item(record, *elements);
  for (const value_node& element : *elements) {
    if (const value_array* stored = element.array()) add_item(record, *stored);
  }
}

void write_item_array(value_writer& parent, const data::item_t& item) {
  value_writer array = value_writer::make_child(parent, tdl::type_array);
  data::write_item(array, item);
  array.close();
}

void read_enemy_record(enemy_record& record, const value_array& root) {
  read_int(root, element::level, record.levels.level);
  // A level outside the enemy's range cannot be made in a battle; a damaged one could make the
  // status computation walk billions of levels.
  record.levels.level = std::clamp(record.levels.level, 1, enemy_level_cap);
  read_int(root, element::best_level, record.levels.best_level);
  if (const value_node* node = number_at(root, element::hp)) {
    const double hp = value_to_double(*node, record.hp);
    if (!std::isnan(hp)) record.hp = hp;
  }
  read_int(root, element::shape, record.shape_id);
  if (root.size() > element::items) {
    read_items(record, root[element::items]);
  } else if (const value_node* node = number_at(root, element::single_item)) {
    const std::int32_t id = data::tdl_value_to_int_or(*node, 0);
    if (const info::unitinf_t* master = id != 0 ? info::unitinf_find(id) : nullptr) {
      record.items.push_back(make_carried_item(*master));
    }
  }
  record.base_level = record.levels.level;
  read_int(root, element::base_level, record.base_level);
  if (const value_node* node = number_at(root, element::take_stock)) {
    record.take_stock = data::tdl_value_to_int_or(*node, record.take_stock);
    record.has_take_stock = true;
  }
  data::normalize_level_exp(record.levels, false);
}

void write_enemy_record(const enemy_record& record, value_writer& root) {
  data::tdl_write_signed(root, record.levels.level);
  data::tdl_write_signed(root, record.levels.best_level);
  data::tdl_write_number(root, record.hp);
  data::tdl_write_signed(root, 0);
  data::tdl_write_signed(root, record.shape_id);
  if (record.items.empty()) {
    value_writer_put_tag(root, tdl::type_null, 0);
  } else if (record.items.size() == 1) {
    write_item_array(root, record.items.front());
  } else {
    value_writer arrays = value_writer::make_child(root, tdl::type_array);
    for (const data::item_t& item : record.items) write_item_array(arrays, item);
    arrays.close();
  }
  data::tdl_write_signed(root, record.base_level);
  if (record.has_take_stock) {
    data::tdl_write_signed(root, record.take_stock);
  } else {
    value_writer_put_tag(root, tdl::type_null, 0);
  }
}

}  // namespace
}  // namespace tovrane::battle::unit

namespace tovrane::data {

void stored_form<battle::unit::enemy_record>::read(battle::unit::enemy_record& record, const value_array& root) {
  battle::unit::read_enemy_record(record, root);
}

void stored_form<battle::unit::enemy_record>::write(battle::unit::enemy_record& record, value_writer& root) {
  battle::unit::write_enemy_record(record, root);
}

}  // namespace tovrane::data
