// The facade's markers (`implement_t`): their refresh, their set in the battle's backup, and the
// floor's reveal switch.
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/rogue/rogue_map.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/floor_radar.h"
#include "battle/system/system.h"
#include "data/state/tables/game_tables.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::Interface {

void implement_t::refresh_markers(const bool keep_known) {
  for (const auto& [unit, actor] : actors) actor->marker_state.refresh(*this);
  const bool want = (mode & 1u) != 0;
  if (want == reveal_applied) return;
  reveal_applied = want;
  stratum::floor_t* const floor = system->floor.floor.get();
  if (floor == nullptr || floor->mapRef == nullptr) return;
  if (!want && !keep_known) {
    stratum::clear_revealed(*floor);
    floor->mapRef->RedrawOpenMap();
  } else {
    stratum::reveal_all(*floor);  // redraws the radar itself
  }
}

void implement_t::store_markers(value_writer& writer) {
  const std::vector<std::uint8_t>& bytes = data::int_set_stored(markers);
  value_writer_put_string(writer, "marker", -1);
  value_writer_put_binary(writer, bytes.data(), bytes.data() + bytes.size());
}

data::int_set implement_t::take_markers(const value_node& backup) {
  const value_node* const entry = backup.find("marker");
  const auto [begin, end] =
      entry != nullptr ? value_binary_range(*entry) : std::pair<const std::uint8_t*, const std::uint8_t*>{};
  data::lazy_load_stored(markers, std::span<const std::uint8_t>(begin, end));
  data::int_set taken = std::move(data::lazy_access(markers));
  markers.table.clear();
  markers.valid = 0;
  return taken;
}

void implement_t::apply_markers(const data::int_set& units, const bool keep_known) {
  data::lazy_change(markers).clear();
  for (const auto& [unit, actor] : actors) {
    marker_t& marker = actor->marker_state;
    // The set is empty now: a marker registered before registers again only when selected, so
    // that the set and the flags agree and the next backup keeps every shown unit.
    if (marker.marker != 13) marker.registered = false;
    marker.selected = units.contains(static_cast<std::int32_t>(unit));
    marker.refresh(*this);
  }
  refresh_markers(keep_known);
}

}  // namespace tovrane::Interface
