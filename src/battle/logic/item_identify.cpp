// Identifying an item kind in the bag.
#include "battle/logic/item_identify.h"

#include "data/item/containers/item_tables.h"

namespace tovrane::battle::logic {

void mark_item_record(const std::int32_t id) {
  for (data::item_t& record : data::item_table_for_change(data::item_box::belongings).records) {
    if (record.id == id) record.flags = (record.flags & ~data::item_unidentified) | data::item_identified;
  }
}

}  // namespace tovrane::battle::logic
