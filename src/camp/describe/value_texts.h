// The value texts of an item's description: the attack or defence value of equipment with its
// bonus (and the difference while two pieces are compared), the summary of the item's stat
// modifiers and element-source amounts, and the price cell.
#pragma once

#include <cstdint>

#include "camp/panels/balloon_viewer.h"
#include "data/item/record/item_record.h"
#include "tlib/text/basic_string.h"

namespace tovrane::camp {

// The value cell at column 2, row 13; the row below it, 13 when nothing was placed. difference
// 0 means no comparison.
std::int32_t equipment_value_cell(balloon_viewer_t& viewer, const balloon_viewer_t::entry_handle& handle,
                                  const data::item_t& item, std::int32_t difference);
// The stat modifiers of the master record and the element-source amounts of the item's
// passives; empty when there are none.
wstring_t modifier_summary_text(const data::item_t& item);

// The price label and the price at row 17, the label `gap` columns left of the price's column.
struct item_value_cell {
  balloon_viewer_t& viewer;
  const balloon_viewer_t::entry_handle& handle;
  double column;
  double gap;
  wstring_t label_markup;
  const data::item_t& item;
  std::int32_t operator()() const;
};

}  // namespace tovrane::camp
