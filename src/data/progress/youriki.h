// Youriki: a per-valet value ("vyriki") and the youriki rank ("ryriki") bought with money once
// the valet's youriki reaches the rank's threshold. Configuration entry 198 is the number of
// ranks; rank r needs entry 197 + 2r youriki and costs entry 198 + 2r money. A valet's rank is
// limited by the skills its master record teaches by rank. Sums saturate at the int32 range.
// Main thread only.
#pragma once

#include <cstdint>
#include <utility>

namespace tovrane::data {

// The answer of a rank check. `kind`: 1 the asked rank can be set, -1 it was limited to
// `target`, 0 no change or not affordable.
struct youriki_rank_quote_t {
  std::int32_t kind = 0;
  std::int32_t cost = 0;
  std::int32_t youriki_needed = 0;
  std::int32_t target = 0;
  bool operator==(const youriki_rank_quote_t&) const = default;
};

// The youriki rank r needs; 0 for r <= 0 or beyond entry 198.
std::int32_t youriki_for_rank(std::int32_t r);
// The most youriki any rank needs (at least 0); 0 without ranks.
std::int32_t max_youriki();

std::int32_t valet_youriki(std::int32_t id);
// The youriki becomes `value` clamped to [0, max_youriki] (0 erases the entry); returns
// new - old, where `old` is the caller's reading of the current value.
std::int32_t set_valet_youriki(std::int32_t id, std::int32_t old, std::int32_t value);

std::int32_t valet_youriki_rank(std::int32_t id);
// The highest rank the valet's master record allows: the largest rank a skill is taught at
// (32767 for any skill taught by level), no more than entry 198 (0 without it); 0 without a
// master record.
std::int32_t valet_youriki_rank_limit(std::int32_t id);
// The rank becomes `rank` clamped to [0, the rank limit]; returns new - old.
std::int32_t set_youriki_rank_from(std::int32_t id, std::int32_t old, std::int32_t rank);
std::int32_t set_valet_youriki_rank(std::int32_t id, std::int32_t rank);

// What moving the valet from rank `current` to `target` needs and costs (the target clamped to
// [0, the rank limit]); the kind falls to 0 when the money or the youriki does not suffice.
youriki_rank_quote_t youriki_rank_check(std::int32_t id, std::int32_t current, std::int32_t target);
// The check from the valet's rank to `target`, or `n` ranks above it; all zero for id 0.
youriki_rank_quote_t youriki_rank_check_set(std::int32_t id, std::int32_t target);
youriki_rank_quote_t youriki_rank_check_add(std::int32_t id, std::int32_t n);

// Buys `n` ranks when the rank rises and the youriki and the money suffice: {1, true}, the rank
// set and the money lowered; else {0, false} and nothing changes.
std::pair<std::int32_t, bool> buy_youriki_ranks(std::int32_t id, std::int32_t n);

}  // namespace tovrane::data
