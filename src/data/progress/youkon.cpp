// The youkon pool and the valets' allotments.
#include "data/progress/youkon.h"

#include <algorithm>

#include "data/config/bt_config.h"
#include "data/progress/level_rules.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::data {
namespace {

// Clamps changes to the youkon pool and to the valets' allotments, and prices a raise. Setting an
// allotment and quoting its cost use the same slot limit, so the quote covers exactly the points a
// set would add. The pool and the allotments do not move each other here, and a cost is only
// worked out, not charged.
constexpr std::uint32_t kPool = 4;
// Serves both as the number of real indices, 0 to 3, and as the index that asks for the sum.
constexpr std::int32_t kSum = 4;

bool IsSlot(const std::int32_t i) { return i >= 0 && i < kSum; }

std::int64_t AllotmentSum(const valet_record_t& record) {
  // Widening the first term makes the whole addition 64-bit.
  return std::int64_t{record.youkon[1]} + record.youkon[2] + record.youkon[3];
}

std::int32_t SlotCeiling() { return btconfig_int(188, 50); }

}  // namespace

std::int32_t set_youkon_pool(const std::int32_t value) {
  const std::int32_t old = get_signed(kPool);
  const std::int32_t now = clamp_to_limit(value, std::max(btconfig_int(187, 999), 0));
  set_ivalue(kPool, now);
  return clamp_to_int32(std::int64_t{now} - old);
}

std::int32_t valet_youkon(const std::int32_t id, const std::int32_t i) {
  const valet_record_t* const record = valet_record(id);
  if (!record) return 0;
  if (i == kSum) return clamp_to_int32(AllotmentSum(*record));
  return IsSlot(i) ? record->youkon[static_cast<std::size_t>(i)] : 0;
}

std::int32_t youkon_slot_limit(const valet_record_t& record, const std::int32_t i) {
  if (i == kSum) return SlotCeiling();
  if (!IsSlot(i)) return 0;
  // The slot's own points are added back because the sum contains them. With a ceiling of 50 and
  // allotments 10, 20 and 5, slot 1 may reach 50 + 10 - 35 = 25.
  return clamp_to_int32(std::int64_t{SlotCeiling()} + record.youkon[static_cast<std::size_t>(i)] - AllotmentSum(record));
}

std::int32_t valet_youkon_slot_limit(const std::int32_t id, const std::int32_t i) {
  const valet_record_t* const record = valet_record(id);
  return record ? youkon_slot_limit(*record, i) : 0;
}

std::int32_t set_valet_youkon(const std::int32_t id, const std::int32_t i, const std::int32_t value) {
  // Checked through the read path, so an absent valet does not raise the change counter, and the
  // dereference below has a record.
  if (!IsSlot(i) || !valet_exists(id)) return 0;
  valet_record_t& record = *valet_record_mut(id);
  std::int32_t& slot = record.youkon[static_cast<std::size_t>(i)];
  const std::int32_t old = slot;
  // Too high a value is cut, not refused: from 10 with a limit of 25, asking for 30 stores 25 and
  // returns 15.
  slot = clamp_to_limit(value, youkon_slot_limit(record, i));
  return clamp_to_int32(std::int64_t{slot} - old);
}

std::int32_t add_valet_youkon(const std::int32_t id, const std::int32_t i, const std::int32_t delta) {
  if (delta == 0 || !IsSlot(i) || !valet_exists(id)) return 0;
  const std::int32_t old = valet_record(id)->youkon[static_cast<std::size_t>(i)];
  return set_valet_youkon(id, i, clamp_to_int32(std::int64_t{old} + delta));
}

std::int32_t youkon_set_cost(const valet_record_t& record, const std::int32_t i, const std::int32_t value) {
  if (!IsSlot(i)) return 0;
  const std::int32_t old = record.youkon[static_cast<std::size_t>(i)];
  const std::int32_t target = clamp_to_limit(value, youkon_slot_limit(record, i));
  // Lowering an allotment costs nothing and gives no money back.
  if (target <= old) return 0;
  const btconfig_entry* const price = btconfig_find(189);
  if (!price) return 0;
  // At a price of 100, going from 10 to 25 costs 1500; a negative price counts as free.
  return std::max(clamp_to_int32(std::int64_t{btconfig_as_int(*price, 0)} * (std::int64_t{target} - old)), 0);
}

std::int32_t youkon_add_cost(const std::int32_t id, const std::int32_t i, const std::int32_t delta) {
  const valet_record_t* const record = valet_record(id);
  if (delta == 0 || !record || !IsSlot(i)) return 0;
  const std::int32_t old = record->youkon[static_cast<std::size_t>(i)];
  return youkon_set_cost(*record, i, clamp_to_int32(std::int64_t{old} + delta));
}

std::int32_t youkon_grants_earned(const std::int32_t id, const std::int32_t slot) {
  constexpr std::int32_t kGrantsPerSlot = 0xFF;
  // A grant id keeps the point in its low byte: point 256 of slot 1 would be the same id as point
  // 0 of slot 2.
  return std::min(valet_youkon(id, slot), kGrantsPerSlot);
}

}  // namespace tovrane::data
