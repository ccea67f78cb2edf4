// Stored and maximum HP of valets.
#include "data/progress/valet_health.h"

#include <algorithm>
#include <cfloat>

#include "data/progress/valet_table.h"
#include "data/state/tables/status_store.h"

namespace tovrane::data {
namespace {

constexpr std::int32_t kHighestLevel = 0x7FFF;

}  // namespace

double valet_stored_hp(const std::int32_t id) {
  if (id == 0) return 0.0;
  status_holder* const store = find_status_store();
  if (!store) return DBL_MAX;
  // Read access: the store and the entry parse on first use and stay current.
  player_status_t& status = lazy_access(*store);
  const auto found = status.valets.find(id);
  if (found == status.valets.end()) return DBL_MAX;
  return valet_status(found->second).hp;
}

bool set_valet_stored_hp(const std::int32_t id, const double hp) {
  if (id == 0) return false;
  status_holder& store = status_store();
  valet_status_for_change(store, valet_status_entry(store, id)).hp = hp;
  return true;
}

double level_stats(const info::unitinf_t& master, const std::int32_t level) {
  // Growth is summed level by level: a level read from a save is held to the highest level any
  // cap gives (0x7FFF) so that a damaged level cannot stall the game.
  return std::max(info::status_at_level(master, std::min(level, kHighestLevel))[0], 1.0);
}

double valet_max_hp(const std::int32_t id) {
  const info::unitinf_t* const master = info::unitinf_find(id);
  if (!master) return 1.0;
  const valet_record_t* const record = valet_record(id);
  return level_stats(*master, record ? record->level.level : master->default_level());
}

}  // namespace tovrane::data
