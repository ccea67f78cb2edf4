// The valet level operations over the level rules.
#include "data/progress/valet_levels.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/progress/rule_lookups.h"

namespace tovrane::data {
namespace {

// Applies the level rules to valet records under a cap that is read once from the configuration,
// and keeps the best experience per unit id in a table apart from the records. Setting a level or
// adding experience works on the record's own level state and leaves that table alone, so a caller
// that wants the best kept must raise it itself. The best level is worked out from both sources on
// request and is not stored.
struct MaxLevel {
  std::once_flag once;
  std::int32_t value = 0;
};

// The cap sits behind a pointer because a std::once_flag can be neither assigned nor rearmed;
// forgetting the cap means replacing the whole object.
std::unique_ptr<MaxLevel>& MaxLevelCache() {
  static std::unique_ptr<MaxLevel> cache = std::make_unique<MaxLevel>();
  return cache;
}

int_map_holder& BestExp() { return game_tables().valet_best_exp; }

// Entry 7, else entry 8, else 99; entry 8 is read only when entry 7 gives nothing (an empty
// entry 7 is still reported by the configuration's reader).
std::int32_t ReadValetMaxLevel() {
  const btconfig_entry* const seven = btconfig_find(7);
  if (!seven) return btconfig_int(8, 99);
  if (btconfig_type_of(*seven) != btconfig_type::empty) return btconfig_as_int(*seven, 99);
  return btconfig_as_int(*seven, btconfig_int(8, 99));
}

}  // namespace

std::int32_t valet_max_level() {
  MaxLevel& cache = *MaxLevelCache();
  // If the read throws, the flag stays unset and the next call reads again.
  std::call_once(cache.once, [&cache] { cache.value = ReadValetMaxLevel(); });
  return cache.value;
}

info::level_result_t set_valet_record_level(valet_record_t& record, const std::int32_t level, const bool reset) {
  return compute_level_result(record.level, level, valet_max_level(), reset);
}

info::level_result_t add_valet_record_exp(valet_record_t& record, const std::int32_t delta) {
  // Added in 64 bits so that a large delta saturates instead of wrapping; experience 100 with
  // delta -250 gives -150 and is stored as 0.
  const std::int32_t exp = std::max(clamp_to_int32(std::int64_t{record.level.exp} + delta), 0);
  return set_level_exp(record.level, exp, valet_max_level());
}

void normalize_valet_exp(valet_record_t& record, const bool reset) { normalize_level_exp(record.level, reset); }

info::level_result_t assign_level_state(valet_record_t& record, const level_state_t& state) {
  const level_state_t old = record.level;
  record.level = state;
  // Tested before the plain level, so going from level 5, best 10 to level 12, best 12 reports 2
  // and not 1.
  if (state.best_level > old.best_level) return {2, old.best_level, state.best_level};
  if (state.level > old.level) return {1, old.best_level, state.best_level};
  if (state.level == old.level) return {};
  return {-1, old.best_level, state.best_level};
}

std::int32_t valet_level_of(const valet_record_t& record) {
  // Derived from the experience alone; the stored level and the valet cap play no part.
  return std::min(level_for_exp(record.level.exp), level_cap(0));
}

std::int32_t valet_remaining_exp(const std::int32_t id) {
  const valet_record_t* const record = valet_record(id);
  if (!record || record->level.level >= valet_max_level()) return 0;
  const std::int32_t next = info::level_table_exp(clamp_to_int32(std::int64_t{record->level.level} + 1));
  if (next == INT_MAX) return 0;
  // Experience already past the next row needs nothing more: row 500 with experience 620 gives 0,
  // not -120.
  return std::max(clamp_to_int32(std::int64_t{next} - record->level.exp), 0);
}

std::int32_t valet_best_exp(const std::int32_t id) {
  const int_map& map = lazy_access(BestExp());
  const auto found = map.find(id);
  return found != map.end() ? found->second : 0;
}

void raise_unit_best_exp(const std::int32_t unit_id, const std::int32_t exp) {
  if (exp == 0) return;
  int_map& map = lazy_change(BestExp());
  const auto found = map.find(unit_id);
  if (found == map.end()) {
    // An absent entry already reads as 0, so a negative amount makes none.
    if (exp > 0) map.emplace(unit_id, exp);
  } else {
    found->second = std::max(found->second, exp);
  }
}

void raise_best_exp(const valet_record_t& record) { raise_unit_best_exp(record.master_id, record.level.exp); }

void raise_valet_best_exp(const std::int32_t id) {
  if (const valet_record_t* const record = valet_record(id)) raise_best_exp(*record);
}

std::int32_t best_level(const valet_record_t& record) {
  // A throwaway state lets the level rules turn the best experience into a level without touching
  // the record.
  level_state_t scratch{1, 1, 0};
  set_level_exp(scratch, valet_best_exp(record.master_id), btconfig_int(6, 100));
  return std::max(scratch.level, record.level.level);
}

std::int32_t valet_best_level(const std::int32_t id) {
  const valet_record_t* const record = valet_record(id);
  return record ? best_level(*record) : 0;
}

namespace test {
void reset_valet_max_level() { MaxLevelCache() = std::make_unique<MaxLevel>(); }
}  // namespace test

}  // namespace tovrane::data
