// The build-up: money buys levels above a valet's best level. The purchase raises the valet's
// best experience ("bexp") and leaves its current level and experience as they were; the
// best-experience scope shows a valet at its best level for the time of one computation.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrane::data {

// While it lives, the valet of `id` stands at the level its best experience reaches (without
// the valet cap); on leaving, with `remember` set, the best experience first rises to the
// experience reached meanwhile, then the valet gets its own experience back. An absent valet
// is left alone on entry and on exit.
class best_exp_scope {
 public:
  best_exp_scope(std::int32_t id, bool remember);
  ~best_exp_scope();
  best_exp_scope(const best_exp_scope&) = delete;
  best_exp_scope& operator=(const best_exp_scope&) = delete;

 private:
  std::int32_t id_;
  std::int32_t saved_exp_ = 0;
  bool remember_;
};

// The cumulative price of levels start + 1 ... end: element n is the price of n levels above
// `start`, element 0 is 0. A negative start counts as 0 and `end` stops at the table's last
// level; empty unless start < end and start is below the last level. With `by_money` the list
// stops before the first price above the money (signed value 3). Sums saturate at the int32
// range.
std::vector<std::int32_t> build_up_costs(std::int32_t start, std::int32_t end, bool by_money);
// The prices from the valet's best level up to the valet cap; empty for an absent valet.
std::vector<std::int32_t> valet_build_up_costs(std::int32_t id, bool by_money);

// What a build-up did: `kind` and the best levels as in a level change's report, and whether
// levels were bought; all zero when nothing was.
struct build_up_result_t {
  std::int32_t kind = 0;
  std::int32_t best_before = 0;
  std::int32_t best_after = 0;
  std::uint8_t done = 0;
  bool operator==(const build_up_result_t&) const = default;
};

// Buys `n` levels above the valet's best level for the n-th build-up price: the money falls by
// that price and the best experience rises to the bought level (experience above the start of
// the valet's best level is carried over, up to the top of the bought level).
build_up_result_t build_up_valet(std::int32_t id, std::int32_t n);

}  // namespace tovrane::data
