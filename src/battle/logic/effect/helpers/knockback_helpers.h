// What the knockback's after-compute step builds the pile-up of pushed units with: the order in
// which the pushed units are handled, the pile entry of one pushed unit and the collision record
// of one collision, the record of where each pushed unit stood before the chain moved, and the
// version-stamped insertion into the battle's unit map.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/views.h"
#include "battle/gameid.h"
#include "battle/stratum/grid_types.h"
#include "data/info/unit_records.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The motion code a pile entry carries for a unit whose record has the pile-up motions.
inline constexpr std::int32_t pileup_motion_code = 12;
// Bit of the unit record's byte 70: the unit has the pile-up and defeat motions 12, 16 and 17.
inline constexpr std::uint8_t unit_has_pileup_motions = 0x20;

// 12 for a unit whose record has the pile-up motions, else 0 (the `motion` of `push_pileup`).
std::int32_t pileup_motion_of(const unit::unit_t& unit);

// Sorts the units so that the centre of each one's area lies no farther from `centre` than the
// next one's (squared distance in single precision). A unit off the floor measures NaN and sorts
// after every unit on it. Units at equal distance keep no defined order.
void sort_by_centre_distance(std::vector<unit::unit_t*>& units, stratum::grid_fpoint centre);

// The pile entry of one pushed unit: its own unit view with the areas before and after the push,
// the motion code 12 when `motion` is not 0, `turn_to` = `facing`; no collision record and no
// next entry yet (the knockback hangs them on later).
std::shared_ptr<act::pileup_t> push_pileup(const unit::unit_t& unit, const std::int32_t& facing,
                                           const h_rect_t<int>& from_area, const h_rect_t<int>& to_area,
                                           std::int32_t motion);

// The damage one pushed unit takes in one collision, as the chain records it.
struct collision_record_t {
  double hp_before = 0.0;  // capped at the maximum; 0 below 1 HP
  double hp_after = 0.0;
  double max_hp = 0.0;
  double hp_change = 0.0;  // minus the damage
  std::uint8_t shown = 0;
  std::int32_t query_flag = 0;  // 1 when the unit was dying after the damage
  std::weak_ptr<act::pileup_t> link;  // the pile entry of the chain slot it was made for
  gameid::UNIT_ID id = gameid::UNIT_NONE;
  std::int32_t info_id = 0;
  const info::unitinf_t* info = nullptr;
  std::uint32_t side_flags = 0;
  h_rect_t<int> from_area{};
  h_rect_t<int> area{};
  std::int32_t facing = 0;       // (push direction + 4) mod 8
  std::int32_t defeated = 0;     // 1 when `hp_after` is below 1
  std::int32_t defeat_kind = -1;  // -1 not defeated; 5 on the acting unit's side, else 0
  std::uint8_t first_flag = 0;
  std::uint8_t not_first_flag = 1;  // always !`first_flag`
  std::uint8_t second_flag = 0;
};

// A new collision record with the fields copied in; `link` refers to the entry `link_slot` holds
// (empty for an empty slot) without keeping it alive.
std::unique_ptr<collision_record_t> make_collision_record(
    const std::shared_ptr<act::pileup_t>& link_slot, const gameid::UNIT_ID& id, const std::int32_t& info_id,
    const info::unitinf_t* info, const std::uint32_t& side_flags, const std::int32_t& facing,
    const h_rect_t<int>& from_area, const h_rect_t<int>& area, const double& hp_before, const double& hp_after,
    const double& max_hp, const double& hp_change, const std::int32_t& query_flag, const std::int32_t& defeated,
    const std::int32_t& defeat_kind, const std::uint8_t& first_flag, const std::uint8_t& second_flag);

// The units one knockback pushes, and the area each had before the chain moved (entered the
// first time the unit is met). Keyed by the unit object's address; they live for one step.
struct pushed_units_t {
  std::set<unit::unit_t*> units;
  std::map<const unit::unit_t*, h_rect_t<int>> from_areas;

  // Enters the unit's area unless the unit already has one.
  void note_from_area(const unit::unit_t& unit, const h_rect_t<int>& area);
  // The unit's area before the push; a unit without an entry gets an all-zero area, entered.
  h_rect_t<int>& from_area(const unit::unit_t& unit);
};

// Inserts (id, unit) when `unit` is not empty and the map has no entry of that id; the pointer
// is moved into the map and `version` raised by one (-1 becomes 1, so it never wraps to 0).
// Otherwise nothing changes, the pointer stays with the caller, and the answer is false.
bool versioned_set_insert(std::map<std::int32_t, std::shared_ptr<unit::unit_t>>& units, std::int32_t& version,
                          std::int32_t id, std::shared_ptr<unit::unit_t>& unit);
// The same on the battle's unit map and its version stamp.
bool versioned_set_insert(system_t& system, std::int32_t id, std::shared_ptr<unit::unit_t>& unit);

}  // namespace tovrane::battle::logic
