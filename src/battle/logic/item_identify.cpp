// Identifying an item kind in the bag.
#include "battle/logic/item_identify.h"

#include "data/item/containers/item_tables.h"
#include "data/item/record/item_kinds.h"

namespace tovrane::battle::logic {

void mark_item_record(const std::int32_t id) {
  // Fetched before the id test, so even id 0 takes the bag for change.
  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  if (id == 0) return;
  for (data::item_t& record : bag.records) {
    if (record.id == id) record.flags = (record.flags & ~data::item_unidentified) | data::item_identified;
  }
}

bool identify_item_kind(const std::int32_t id) {
  if (id == 0) return false;
  // The result below comes from the kind alone, so false for a nonzero id can still follow changed
  // bag records.
  mark_item_record(id);
  return data::item_kind_mark_identified(id);
}

}  // namespace tovrane::battle::logic
