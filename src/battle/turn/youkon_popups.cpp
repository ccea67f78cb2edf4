// The youkon pop-ups: one entry per cell where youkon were gained, with the count gained there,
// shown in turn on the presentation's root chain while the input waits.
#include <algorithm>
#include <memory>
#include <string>

#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle {

bool main_t::popup_youkon() {
  std::deque<std::uint32_t>& cells = data::global_object().id_queue;
  if (cells.empty() || !system->presentation) return false;
  presentation_services_t& presentation = *system->presentation;
  const auto token = std::make_shared<int>(0);
  presentation.root(token);
  while (!cells.empty()) {
    const std::uint32_t cell = cells.front();
    const auto count = static_cast<std::int32_t>(std::erase(cells, cell));
    ++system->order_sequence;
    const auto at = static_cast<std::int32_t>(std::min<std::uint32_t>(cell, 0x7fffffffu));
    presentation.queue_entry(u"youkon", [owner = system, at, count] { owner->youkon_popup_step(at, count); });
  }
  watch_list.push_back(token);
  return true;
}

}  // namespace tovrane::battle
