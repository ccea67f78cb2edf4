// The battle system's queries of a fall's rewards: members of `system_t` (battle/system/system.h)
// defined beside the units, since the system sits below them.
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/info/unit_records.h"
#include "data/progress/youriki.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t dp_bound_passive = 134;
constexpr std::uint8_t dp_bound_master_bit = 0x04;  // byte 73

bool made_dp_bound(const unit::unit_t& unit) {
  if (const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) return valet->record_bit;
  return unit.base_info != nullptr && (unit.base_info->flags6() & dp_bound_master_bit) != 0;
}

}  // namespace

const info::floorinf_t* system_t::stage_rank_record() const {
  return reference_floors.reward.value_or(nullptr);
}

std::shared_ptr<unit::unit_t> system_t::valet_unit_on_floor(const std::int32_t valet_kind, const bool living_only) {
  for (const auto& [id, unit] : units) {
    const auto* const valet = dynamic_cast<const unit::valet_unit_t*>(unit.get());
    if (valet == nullptr || valet->valet_id != valet_kind) continue;
    if (living_only && unit->hp_raw() < 1.0) return nullptr;
    return unit;
  }
  return nullptr;
}

std::vector<std::shared_ptr<unit::unit_t>> system_t::dp_bound_units() {
  std::vector<std::shared_ptr<unit::unit_t>> bound;
  for_each_ally([&](const std::shared_ptr<unit::unit_t>& unit) {
    if (unit && unit->hp_raw() >= 1.0 && (made_dp_bound(*unit) || unit->has_passive(dp_bound_passive))) {
      bound.push_back(unit);
    }
  });
  return bound;
}

std::int32_t system_t::youriki_drop(const std::int32_t valet_kind, const unit::unit_t* fallen, bool) {
  if (valet_kind == 0) return 0;
  const info::unitinf_t* const master = info::unitinf_find(valet_kind);
  if (master == nullptr || (master->flags6() & dp_bound_master_bit) != 0) return 0;
  if (data::valet_youriki(valet_kind) >= data::max_youriki()) return 0;
  const bool boss = fallen != nullptr && (fallen->type & (0x02u << 8)) != 0;
  return boss ? 2 : 1;
}

}  // namespace tovrane::battle
