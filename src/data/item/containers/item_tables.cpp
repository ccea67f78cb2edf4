// The item container holders, their limits and stored forms.
#include "data/item/containers/item_tables.h"

#include <algorithm>

#include "core/lua/story_engine.h"
#include "data/item/record/item_stored.h"
#include "data/item/script_functions/script_numbers.h"
#include "data/item/containers/storage_settings.h"
#include "data/state/functions/script_answers.h"
#include "data/tagged_numbers.h"
#include "tlib/sys/log.h"

namespace tovrane::data {
namespace {

// Gives access to the three containers, sets their limits after a reset and converts them to and
// from the stored form. Access by box goes through `WithHolder`, which picks the holder and leaves
// the lazy rule to the function passed in. The reset asks `reset_item_limit`, which may call into
// the scripts.
constexpr std::uint32_t kLeastBelongings = 3;

std::uint32_t BelongingsLimit() {
  const lua::call_result_t result = call_global(story::story_engine().state, "ItemMaxInit");
  std::int32_t answer[1];
  if (!script_integers(result, answer)) return kLeastBelongings;
  // The comparison is signed and comes before the cast: an answer of -5 becomes 3 rather than a
  // huge unsigned limit.
  return static_cast<std::uint32_t>(std::max<std::int32_t>(answer[0], kLeastBelongings));
}

// Runs `use` on the holder of a box.
template <class Use>
decltype(auto) WithHolder(const item_box box, Use&& use) {
  // Each holder has its own type, so `use` must be generic; `decltype(auto)` passes its reference
  // through without a copy.
  item_tables_t& tables = item_tables();
  switch (box) {
    case item_box::belongings: return use(tables.belongings);
    case item_box::storage: return use(tables.storage);
    case item_box::delivery: break;
  }
  return use(tables.delivery);
}

}  // namespace

item_tables_t& item_tables() {
  static item_tables_t tables;
  return tables;
}

const item_container_t& item_table(const item_box box) {
  return WithHolder(box, [](auto& holder) -> item_container_t& { return lazy_access(holder); });
}

item_container_t& item_table_for_change(const item_box box) {
  return WithHolder(box, [](auto& holder) -> item_container_t& { return lazy_change(holder); });
}

const std::vector<std::uint8_t>& item_container_stored(const item_box box) {
  return WithHolder(box, [](auto& holder) -> const std::vector<std::uint8_t>& { return lazy_stored(holder); });
}

std::uint32_t reset_item_limit(const item_box box) {
  switch (box) {
    case item_box::belongings: return BelongingsLimit();
    // This can trigger the script request, so `request_storage_settings` has to run before the
    // reset for a fresh base to count.
    case item_box::storage: return static_cast<std::uint32_t>(storage_settings().base);
    case item_box::delivery: break;
  }
  return item_no_limit;
}

void reset_item_tables() {
  item_tables_t& tables = item_tables();
  lazy_reset(tables.belongings);
  lazy_reset(tables.storage);
  lazy_reset(tables.delivery);
}

void read_item_container(item_container_t& container, const value_array& root) {
  // Records are appended to those already in the container; nothing is cleared here.
  std::size_t next = 0;
  // The limit is optional: [20, [a], [b]] gives limit 20 and two records, while [[a]] gives limit
  // 0 and keeps element 0 as a record.
  if (root.empty() || root[0].is_array()) {
    container.limit = 0;
  } else {
    container.limit = tdl_value_to_u32_or(root[0], 0);
    next = 1;
  }
  std::size_t cut = 0;
  for (; next < root.size(); ++next) {
    const value_array* elements = root[next].array();
    // Elements that are not arrays are passed over and leave no blank record.
    if (elements == nullptr) continue;
    bool stack_cut = false;
    container.records.push_back(read_item(*elements, &stack_cut));
    if (stack_cut) ++cut;
  }
  if (cut != 0) LogPrintfA("item table: %zu stored stacks above their kind's limit were read as the limit.", cut);
}

void write_item_container(const item_container_t& container, value_writer& root) {
  tdl_write_unsigned(root, container.limit);
  for (const item_t& item : container.records) {
    // Blank records are dropped, so later ones move up an index when the container is read back.
    if (item.id == 0) continue;
    value_writer record = value_writer::make_child(root, tdl::type_array);
    write_item(record, item);
    record.close();
  }
}

}  // namespace tovrane::data
