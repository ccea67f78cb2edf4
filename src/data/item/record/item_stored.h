// The stored form of one item record: the elements of the array that holds it inside a
// container's stored form. Equipment stores only the values its presence bits announce.
#pragma once

#include "data/item/record/item_record.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

// id, flags, then for equipment owner (0x02), level (0x04) and both appends (0x40) when not 0;
// for other items stack, then rot when it is not 0.
void write_item(value_writer& writer, const item_t& item);
// A record from stored elements: a missing or non-scalar element reads 0, `info` is looked up
// by the id (null for an unknown one) and no presence bit stays set. A stack above its kind's
// limit (1 without a master record) reads as the limit, and sets `cut` when given.
item_t read_item(const value_array& elements, bool* cut = nullptr);

}  // namespace tovrane::data
