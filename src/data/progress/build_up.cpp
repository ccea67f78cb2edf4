// The best-experience scope, the build-up prices and the build-up itself.
#include "data/progress/build_up.h"

#include <algorithm>

#include "data/info/unit_records.h"
#include "data/progress/level_prices.h"
#include "data/progress/level_rules.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::data {
namespace {

// The scope moves a valet's level without the valet cap.
constexpr std::int32_t kScopeLevelCap = 32767;
constexpr std::uint32_t kMoney = 3;

}  // namespace

best_exp_scope::best_exp_scope(const std::int32_t id, const bool remember) : id_(id), remember_(remember) {
  if (!valet_exists(id_)) return;
  valet_record_t& record = *valet_record_mut(id_);
  // Saved before the next line overwrites it; the destructor needs it to put the valet back.
  saved_exp_ = record.level.exp;
  set_level_exp(record.level, valet_best_exp(record.master_id), kScopeLevelCap);
}

best_exp_scope::~best_exp_scope() {
  if (!valet_exists(id_)) return;
  valet_record_t& record = *valet_record_mut(id_);
  // This must run while the record still has the level reached inside the scope; the next line
  // puts the saved experience back.
  if (remember_) raise_best_exp(record);
  set_level_exp(record.level, saved_exp_, kScopeLevelCap);
}

// Element n is the total price of going up n levels from `start`, with element 0 being 0. If
// levels 3 and 4 cost 100 and 150, going from 2 to 4 gives {0, 100, 250}; with `by_money` and 200
// money the list ends at {0, 100}.
std::vector<std::int32_t> build_up_costs(const std::int32_t start, const std::int32_t end, const bool by_money) {
  const std::vector<std::int32_t>& prices = level_price_table();
  if (prices.empty()) return {};
  const auto last = static_cast<std::int64_t>(prices.size()) - 1;
  const std::int64_t from = std::max<std::int64_t>(start, 0);
  // The end is cut to the last priced level, which keeps the index in the loop within the table.
  const std::int64_t to = std::min<std::int64_t>(end, last);
  if (from >= to || from >= last) return {};
  const std::int32_t money = get_signed(kMoney);
  std::vector<std::int32_t> costs{0};
  std::int64_t sum = 0;
  for (std::int64_t level = from + 1; level <= to; ++level) {
    // Summed in 64 bits and clamped per element, so a large total saturates instead of
    // overflowing.
    sum += prices[static_cast<std::size_t>(level)];
    const std::int32_t cost = clamp_to_int32(sum);
    if (by_money && cost > money) break;
    costs.push_back(cost);
  }
  return costs;
}

std::vector<std::int32_t> valet_build_up_costs(const std::int32_t id, const bool by_money) {
  const valet_record_t* const record = valet_record(id);
  if (!record) return {};
  // Prices start at the best level reached, not at the valet's current level.
  return build_up_costs(best_level(*record), valet_max_level(), by_money);
}

build_up_result_t build_up_valet(const std::int32_t id, const std::int32_t n) {
  if (id == 0 || n < 1 || !valet_exists(id)) return {};
  valet_record_mut(id);
  const std::vector<std::int32_t> costs = valet_build_up_costs(id, false);
  // The list has one element more than there are levels to buy: {0, 100, 250} allows n up to 2. An
  // empty list refuses every n.
  if (static_cast<std::size_t>(n) >= costs.size()) return {};
  const std::int32_t money = get_signed(kMoney);
  if (money < costs[static_cast<std::size_t>(n)]) return {};

  build_up_result_t result;
  // From here the valet stands at its best experience, so `start_level` is taken from that. The
  // refusals above come earlier and leave the valet's level and the money alone. On return the
  // destructor remembers the raised experience and restores the earlier one.
  const best_exp_scope scope(id, true);
  valet_record_t& record = *valet_record_mut(id);
  const std::int32_t start_level = record.level.level;
  const std::int32_t best_before = record.level.best_level;
  // Experience gained beyond the start of the level is carried over: with a level starting at 1000
  // and 1040 held, 40 is added again after the rise.
  const std::int32_t surplus =
      std::max(clamp_to_int32(std::int64_t{record.level.exp} - info::level_table_exp(start_level)), 0);
  const std::int32_t target = clamp_to_int32(std::int64_t{start_level} + n);
  set_valet_record_level(record, target, false);
  if (surplus > 0) {
    add_valet_record_exp(record, surplus);
    // The carried experience may be enough for a further level, but only n levels are paid for, so
    // the level is set back to the target.
    if (record.level.level > target) set_valet_record_level(record, target, false);
  }
  const std::int32_t new_level = record.level.level;
  // Applies only when this build-up crosses the valet maximum, not when the valet already stood at
  // or above it.
  if (start_level < valet_max_level() && valet_max_level() <= new_level) normalize_valet_exp(record, true);
  // The earlier check ensured that the money covers this price, so the balance does not fall below
  // zero.
  set_ivalue(kMoney, clamp_to_int32(std::int64_t{money} - costs[static_cast<std::size_t>(n)]));

  if (new_level > start_level) {
    // 2 means the new level beats the former best level, 1 that it rose without beating it; below,
    // 0 is no change and -1 a drop.
    result.kind = best_before < new_level ? 2 : 1;
  } else {
    result.kind = new_level == start_level ? 0 : -1;
  }
  result.best_before = best_before;
  result.best_after = record.level.best_level;
  result.done = 1;
  return result;
}

}  // namespace tovrane::data
