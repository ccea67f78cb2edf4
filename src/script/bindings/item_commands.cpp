// The item container commands on the bag.
#include "script/bindings/item_commands.h"

#include <cstdint>

#include "data/item/script_functions/item_script_functions.h"
#include "tlib/rounding.h"

namespace data = tovrane::data;
using tovrane::truncate_to_int32;

// Has to come before the can-add and add commands below: they take no item argument and work on
// whatever selection is current.
bool item_cmd_make_item(const double id, const double count, const double level, const double flags) {
  return data::make_selected_item(truncate_to_int32(id), truncate_to_int32(count), truncate_to_int32(level),
                                  static_cast<std::uint32_t>(truncate_to_int32(flags)));
}

bool item_cmd_has_item(const double id) { return data::has_in_container(data::item_box::belongings, truncate_to_int32(id)); }

// The code is widened to a Lua number, so a script has to compare it: in Lua a plain truth test
// passes even for 0.
double item_cmd_can_add_item() { return data::can_add_selected(data::item_box::belongings); }

bool item_cmd_add_item() { return data::add_selected(data::item_box::belongings); }
