// Youriki values and ranks, the rank limit from the master record and the rank purchase.
#include "data/progress/youriki.h"

#include <algorithm>
#include <limits>

#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/progress/level_rules.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::data {
namespace {

// Keeps two per-valet maps, youriki and its rank, and turns a wished rank into a quote and a
// purchase. Both setters share one clamped store, which leaves out zeros because an absent entry
// reads as 0. The check limits the target by the master record, adds up the prices on the way and
// compares them with the money and the valet's youriki. The purchase takes its figures from that
// check, then sets the rank and lowers the money.
constexpr std::uint32_t kYourikiMoney = 3;
// Thresholds and prices alternate from here: rank 3 has its threshold in entry 197 + 6 = 203 and
// its price in entry 198 + 6 = 204.
constexpr std::int32_t kRanks = 198;
// Higher than a usual rank count, so that entry 198 decides the limit in the end.
constexpr std::int32_t kRankLimitByLevel = 32767;

// Configuration entry `base` + 2k, 0 when it is absent or the id leaves the int32 range.
std::int32_t RankEntry(const std::int32_t base, const std::int64_t k) {
  // Computed in 64 bits so that a huge rank cannot wrap round to the id of another entry.
  const std::int64_t id = base + 2 * k;
  if (id < 0 || id > std::numeric_limits<std::int32_t>::max()) return 0;
  return btconfig_int(static_cast<std::int32_t>(id), 0);
}

std::int32_t MapEntry(int_map_holder& holder, const std::int32_t id) {
  const int_map& map = lazy_access(holder);
  const auto found = map.find(id);
  return found != map.end() ? found->second : 0;
}

// Stores `value` clamped to [0, limit] unless it equals `old`; 0 erases the entry.
std::int32_t StoreClamped(int_map_holder& holder, const std::int32_t id, const std::int32_t old,
                          const std::int32_t value, const std::int32_t limit) {
  const std::int32_t now = clamp_to_limit(value, limit);
  // Compared with the caller's reading, not with the map: an outdated `old` that happens to equal
  // the new value skips the store.
  if (now == old) return 0;
  int_map& map = lazy_change(holder);
  if (now == 0) {
    map.erase(id);
  } else {
    map[id] = now;
  }
  return clamp_to_int32(std::int64_t{now} - old);
}

// The money price of ranks current + 1 ... target. Ranks below -99 name no entry.
std::int32_t RankPrices(const std::int32_t current, const std::int32_t target) {
  std::int64_t sum = 0;
  // Going from rank 2 to 4 adds entries 204 and 206. The lower bound is -99 because 198 - 2 * 99 =
  // 0 is the lowest id an entry can have, and the 64-bit counter lets the loop end even at the
  // largest target.
  for (std::int64_t k = std::max<std::int64_t>(std::int64_t{current} + 1, -(kRanks / 2)); k <= target; ++k) {
    sum += RankEntry(kRanks, k);
  }
  return clamp_to_int32(sum);
}

}  // namespace

std::int32_t youriki_for_rank(const std::int32_t r) {
  if (r <= 0 || r > btconfig_int(kRanks, 0)) return 0;
  return RankEntry(kRanks - 1, r);
}

std::int32_t max_youriki() {
  const btconfig_entry* const ranks = btconfig_find(kRanks);
  if (!ranks) return 0;
  const std::int32_t count = btconfig_as_int(*ranks, 0);
  std::int32_t most = 0;
  // Entries past the configuration's end are absent; the walk stops there.
  for (std::int64_t r = 1; r <= count && btconfig_find(clamp_to_int32(kRanks - 1 + 2 * r)); ++r) {
    // Thresholds need not rise with the rank: 100, 300, 200 gives 300.
    most = std::max(most, RankEntry(kRanks - 1, r));
  }
  return most;
}

std::int32_t valet_youriki(const std::int32_t id) { return MapEntry(game_tables().valet_youriki, id); }

std::int32_t set_valet_youriki(const std::int32_t id, const std::int32_t old, const std::int32_t value) {
  return StoreClamped(game_tables().valet_youriki, id, old, value, max_youriki());
}

std::int32_t valet_youriki_rank(const std::int32_t id) { return MapEntry(game_tables().valet_youriki_rank, id); }

std::int32_t valet_youriki_rank_limit(const std::int32_t id) {
  const info::masterinf_t* const master = info::masterinf_find(id);
  if (!master) return 0;
  std::int32_t reach = 0;
  bool used = false;
  for (int i = 0; i < info::masterinf_t::learn_count; ++i) {
    const info::learn_entry_t entry = master->learn(i);
    if (entry.empty()) continue;
    const std::int32_t contribution = entry.by_rank() ? entry.level_high : kRankLimitByLevel;
    // The first filled entry is taken as it is, even below 0; later ones can only raise it. Skills
    // taught at ranks 3 and 5 give 5.
    reach = used ? std::max(reach, contribution) : contribution;
    used = true;
  }
  const btconfig_entry* const ranks = btconfig_find(kRanks);
  // A skill taught by level reaches 32767, so with 10 ranks configured the limit becomes 10.
  return std::min(ranks ? btconfig_as_int(*ranks, 0) : 0, reach);
}

std::int32_t set_youriki_rank_from(const std::int32_t id, const std::int32_t old, const std::int32_t rank) {
  return StoreClamped(game_tables().valet_youriki_rank, id, old, rank, valet_youriki_rank_limit(id));
}

std::int32_t set_valet_youriki_rank(const std::int32_t id, const std::int32_t rank) {
  return set_youriki_rank_from(id, valet_youriki_rank(id), rank);
}

youriki_rank_quote_t youriki_rank_check(const std::int32_t id, const std::int32_t current, const std::int32_t target) {
  youriki_rank_quote_t quote;
  const std::int32_t reachable = clamp_to_limit(target, valet_youriki_rank_limit(id));
  quote.target = reachable;
  quote.youriki_needed = RankEntry(kRanks - 1, reachable);
  // From rank 2 with a limit of 5, asking for 4 gives kind 1, asking for 8 gives kind -1 with
  // target 5, and asking for 2 leaves 0.
  if (reachable != current) quote.kind = reachable == target ? 1 : -1;
  // Lowering the rank keeps the cost at 0.
  if (reachable > current) quote.cost = RankPrices(current, reachable);
  // Comes last and clears only the kind, so the caller can still show the target, the cost and the
  // youriki needed.
  if (quote.kind != 0 && (get_signed(kYourikiMoney) < quote.cost || valet_youriki(id) < quote.youriki_needed)) {
    quote.kind = 0;
  }
  return quote;
}

youriki_rank_quote_t youriki_rank_check_set(const std::int32_t id, const std::int32_t target) {
  if (id == 0) return {};
  return youriki_rank_check(id, valet_youriki_rank(id), target);
}

youriki_rank_quote_t youriki_rank_check_add(const std::int32_t id, const std::int32_t n) {
  if (id == 0) return {};
  const std::int32_t current = valet_youriki_rank(id);
  // The sum saturates, and the check then cuts it to the rank limit.
  return youriki_rank_check(id, current, clamp_to_int32(std::int64_t{current} + n));
}

std::pair<std::int32_t, bool> buy_youriki_ranks(const std::int32_t id, const std::int32_t n) {
  if (id == 0 || n <= 0) return {0, false};
  const std::int32_t current = valet_youriki_rank(id);
  const std::int32_t youriki = valet_youriki(id);
  const std::int32_t money = get_signed(kYourikiMoney);
  const youriki_rank_quote_t quote = youriki_rank_check_add(id, n);
  // The kind is not consulted, so a purchase cut short by the limit still goes through: rank 2,
  // limit 5 and n = 8 buys three ranks. The first test also refuses a rank already at or above the
  // limit.
  if (current >= quote.target || youriki < quote.youriki_needed || money < quote.cost) return {0, false};
  set_valet_youriki_rank(id, quote.target);
  // Uses the money read before the quote; setting the rank does not change it.
  set_ivalue(kYourikiMoney, clamp_to_int32(std::int64_t{money} - quote.cost));
  // The 1 marks success and is not the number of ranks bought.
  return {1, true};
}

}  // namespace tovrane::data
