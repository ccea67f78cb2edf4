// The kind-5 trap under a one-cell area.
#include "battle/logic/effect/helpers/trap_kind5.h"

#include "battle/logic/status_snapshot.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {
namespace {

// Looks for a kind-5 trap under a one-cell area. The filter judges a single floor object, the
// rectangle test passes it to the cell search, and the memo repeats that search only when a
// snapshot's area differs from the stored one.
constexpr std::size_t trap_record_kind_offset = 20;

}  // namespace

bool trap_kind5_filter(const unit::lower_t& object) {
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  return trap != nullptr && trap->info != nullptr &&
         trap->info->field<std::int32_t>(trap_record_kind_offset) == protecting_trap_kind;
}

bool trap_kind5_at(system_t& system, const h_rect_t<int>& rect) {
  // Widened to 64 bits before subtracting so that extreme edges cannot overflow; left 3 and right
  // 4 give width 1.
  const std::int64_t width = std::int64_t{rect.right} - rect.left;
  const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
  if (width != 1 || height != 1) return false;
  const std::int32_t cell = stratum::grid_index_xy(rect.left, rect.top);
  if (cell < 0) return false;
  return system.cells.find_at(cell, trap_kind5_filter);
}

bool trap_kind5_memo::at(system_t& system, const status_snapshot_t& snapshot) {
  const h_rect_t<int> area = snapshot.unit->has_area_t::area;
  const auto found = last_.find(&snapshot);
  // Only the area is compared, so while it stays equal the first answer stands.
  if (found != last_.end() && found->second.area == area) return found->second.answer;
  const bool answer = trap_kind5_at(system, area);
  last_.insert_or_assign(&snapshot, entry_t{area, answer});
  return answer;
}

}  // namespace tovrane::battle::logic
