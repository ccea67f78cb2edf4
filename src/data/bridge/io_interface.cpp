// The bodies the data bridge interface gives itself: the previews and the usable state ask
// other slots through the object's own table, so an implementation that replaces those
// changes these too.
#include "data/bridge/io_interface.h"

namespace tovrane::camp {

token_t* io_t::squeeze_youkai(token_t* out) {
  out->reset();
  return out;
}

equip_preview_t* io_t::equip_preview_item(equip_preview_t* out, const item_t* item, bool equip,
                                          std::int32_t colour) {
  return equip_preview_active(out, item, equip, colour);
}

equip_preview_t* io_t::status_preview(equip_preview_t* out) { return equip_preview_active(out, nullptr, true, 0); }

std::int32_t io_t::usable_state(std::int32_t bag_index) { return can_use_item(bag_index) ? 1 : 0; }

}  // namespace tovrane::camp
