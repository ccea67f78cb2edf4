// The reference floors: the floor records whose counts and chances the initial placement, the
// rewards and the drops read, a difficulty-given number of serials away from the current floor.
#include <optional>

#include "battle/system/system.h"

namespace tovrane::battle {
namespace {

constexpr std::int32_t serials_per_dungeon = 1000;

// The cached look-up: filled on first use, emptied by a floor load and a restore.
const info::floorinf_t* cached_reference(std::optional<const info::floorinf_t*>& slot, const system_t& system,
                               const std::int32_t offset) {
  if (!slot) slot = system.reference_floor(offset);
  return *slot;
}

std::int32_t shift_of(const info::floor_shifts_t& shifts, const std::int32_t column) {
  return shifts[static_cast<std::size_t>(column)];
}

}  // namespace

const info::floorinf_t* system_t::reference_floor(const std::int32_t offset) const {
  const info::floorinf_t* current = floor_record();
  if (offset == 0) return current;
  const std::int32_t serial = floor_mode.serial;
  const std::int32_t dungeon = serial / serials_per_dungeon;
  const std::int32_t step = offset > 0 ? -1 : 1;
  // From the far end back toward the current floor, in 64 bits so no serial wraps.
  for (std::int64_t at = std::int64_t{serial} + offset; at != serial; at += step) {
    if (at < INT32_MIN || at > INT32_MAX) continue;
    const auto candidate = static_cast<std::int32_t>(at);
    if (candidate / serials_per_dungeon != dungeon) continue;
    if (const info::floorinf_t* record = info::floorinf_find(candidate)) return record;
  }
  return current;
}

std::int32_t system_t::style_column() const {
  const info::floorinf_t* current = floor_record();
  return current != nullptr ? info::stage_shift_group(current->stage_id()) : 0;
}

const info::floorinf_t* system_t::item_reference_floor() {
  if (reference_floors.item) return *reference_floors.item;
  const info::difficultyinf_t& row = difficulty != nullptr ? *difficulty : info::default_difficulty();
  const info::floor_shifts_t shifts = row.floor_shifts(floor_number_of(floor_mode.layout_key));
  return cached_reference(reference_floors.item, *this, shift_of(shifts, style_column()));
}

const info::floorinf_t* system_t::trap_reference_floor() {
  if (reference_floors.trap) return *reference_floors.trap;
  const info::difficultyinf_t& row = difficulty != nullptr ? *difficulty : info::default_difficulty();
  return cached_reference(reference_floors.trap, *this, shift_of(row.stop_floor_shift(), style_column()));
}

const info::floorinf_t* system_t::reward_reference_floor() {
  if (reference_floors.reward) return *reference_floors.reward;
  const info::difficultyinf_t& row = difficulty != nullptr ? *difficulty : info::default_difficulty();
  return cached_reference(reference_floors.reward, *this, shift_of(row.reward_floor_shift(), style_column()));
}

const info::floorinf_t* system_t::drop_reference_floor() {
  if (reference_floors.drop) return *reference_floors.drop;
  const info::difficultyinf_t& row = difficulty != nullptr ? *difficulty : info::default_difficulty();
  return cached_reference(reference_floors.drop, *this, shift_of(row.mode_floor_shift(), style_column()));
}

}  // namespace tovrane::battle
