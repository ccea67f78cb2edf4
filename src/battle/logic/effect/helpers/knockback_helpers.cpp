// The knockback's pile-up helpers.
#include "battle/logic/effect/helpers/knockback_helpers.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// The squared distance in single precision, as the pile order measures it.
float squared_centre_distance(const unit::unit_t& unit, const stratum::grid_fpoint centre) {
  const stratum::grid_fpoint at = stratum::grid_rect_center(unit.area());
  const float dx = at.x - centre.x;
  const float dy = at.y - centre.y;
  // The root is left out because squaring keeps the order of distances: offsets 3 and 4 give 25,
  // offsets 0 and 6 give 36.
  return dx * dx + dy * dy;
}

// Ascending, NaN after every number: a strict weak order.
bool centre_key_before(const float a, const float b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

}  // namespace

std::int32_t pileup_motion_of(const unit::unit_t& unit) {
  // A unit without a record counts as having no pile-up motions.
  return unit.info != nullptr && (unit.info->flags3() & unit_has_pileup_motions) != 0 ? pileup_motion_code : 0;
}

void sort_by_centre_distance(std::vector<unit::unit_t*>& units, const stratum::grid_fpoint centre) {
  // Each key once: the comparator then reads plain floats.
  std::vector<std::pair<float, unit::unit_t*>> keyed;
  keyed.reserve(units.size());
  // A null pointer gets the NaN key as well, so it is never dereferenced and ends up behind the
  // measured units.
  for (unit::unit_t* unit : units) keyed.emplace_back(unit ? squared_centre_distance(*unit, centre) : NAN, unit);
  // A plain `<` would make NaN equivalent to every number, and std::sort has undefined behaviour
  // with such an order.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return centre_key_before(a.first, b.first); });
  for (std::size_t i = 0; i < keyed.size(); ++i) units[i] = keyed[i].second;
}

std::shared_ptr<act::pileup_t> push_pileup(const unit::unit_t& unit, const std::int32_t& facing,
                                           const h_rect_t<int>& from_area, const h_rect_t<int>& to_area,
                                           const std::int32_t motion) {
  auto entry = std::make_shared<act::pileup_t>();
  // Copies the unit view into the base part alone. It replaces that whole part, so it has to come
  // before the single fields are set below.
  static_cast<act::detail::pre_unit_t&>(*entry) = act::detail::pre_unit_t(unit);
  entry->area_before = from_area;
  entry->area_after = to_area;
  // The view's first motion list (named `voices` in the act views).
  if (motion != 0) entry->voices.push_back(pileup_motion_code);
  entry->turn_to = facing;
  return entry;
}

// Stores the values as given and does not check them against each other: the caller must keep
// `hp_change`, `defeated` and `defeat_kind` in step with the HP values.
std::unique_ptr<collision_record_t> make_collision_record(
    const std::shared_ptr<act::pileup_t>& link_slot, const gameid::UNIT_ID& id, const std::int32_t& info_id,
    const info::unitinf_t* info, const std::uint32_t& side_flags, const std::int32_t& facing,
    const h_rect_t<int>& from_area, const h_rect_t<int>& area, const double& hp_before, const double& hp_after,
    const double& max_hp, const double& hp_change, const std::int32_t& query_flag, const std::int32_t& defeated,
    const std::int32_t& defeat_kind, const std::uint8_t& first_flag, const std::uint8_t& second_flag) {
  auto record = std::make_unique<collision_record_t>();
  record->hp_before = hp_before;
  record->hp_after = hp_after;
  record->max_hp = max_hp;
  record->hp_change = hp_change;
  record->shown = 0;
  record->query_flag = query_flag;
  // A slot that never held an entry has no control block to refer to.
  if (link_slot) record->link = link_slot;
  record->id = id;
  record->info_id = info_id;
  record->info = info;
  record->side_flags = side_flags;
  record->from_area = from_area;
  record->area = area;
  record->facing = facing;
  record->defeated = defeated;
  record->defeat_kind = defeat_kind;
  record->first_flag = first_flag;
  // Derived here so that the two flags cannot disagree: a `first_flag` of 0 gives 1, any other
  // value gives 0.
  record->not_first_flag = first_flag == 0 ? 1 : 0;
  record->second_flag = second_flag;
  return record;
}

void pushed_units_t::note_from_area(const unit::unit_t& unit, const h_rect_t<int>& area) {
  from_areas.try_emplace(&unit, area);
}

// Asking for a missing unit enters the zero area, and a later `note_from_area` for that unit then
// changes nothing, so areas must be noted first. The reference stays good while other units are
// entered, since a std::map does not move its entries.
h_rect_t<int>& pushed_units_t::from_area(const unit::unit_t& unit) {
  return from_areas.try_emplace(&unit, h_rect_t<int>{0, 0, 0, 0}).first->second;
}

// The stamp goes 5 to 6, 2147483647 to -2147483648, and -1 to 1. A refused insertion leaves it
// alone, so an unchanged stamp means that nothing was entered through here.
bool versioned_set_insert(std::map<std::int32_t, std::shared_ptr<unit::unit_t>>& units, std::int32_t& version,
                          const std::int32_t id, std::shared_ptr<unit::unit_t>& unit) {
  if (!unit) return false;
  // One search serves twice: it finds an entry that already has the id, and otherwise the place
  // where the new one belongs.
  const auto at = units.lower_bound(id);
  if (at != units.end() && at->first == id) return false;
  // The pointer is moved only after both refusals are past, which is what leaves it with the
  // caller when the answer is false.
  units.emplace_hint(at, id, std::move(unit));
  // In 32-bit arithmetic, as the stamp wraps past the largest value.
  version = version == -1 ? 1 : static_cast<std::int32_t>(static_cast<std::uint32_t>(version) + 1u);
  return true;
}

bool versioned_set_insert(system_t& system, const std::int32_t id, std::shared_ptr<unit::unit_t>& unit) {
  return versioned_set_insert(system.units, system.units_version, id, unit);
}

}  // namespace tovrane::battle::logic
