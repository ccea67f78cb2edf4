// The battle logic's random draws: the generator of one use of a skill, bounded integers on the
// 32-bit and 64-bit generators (and the four-word generator's sampler, `rng_get_bits` and
// `rng_draw`, from data/random), the weighted picks, and the copy-and-step rule for stored
// generators. Each operation takes a fixed number of outputs in a fixed order, so a battle
// replays exactly from its generators' states; none keeps state or allocates.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "data/random/xorshift.h"
#include "data/random/xorshift128_draws.h"
#include "data/random/xorshift_draws.h"
#include "data/weighted_pick.h"

namespace tovrane::battle::logic {

// The generator one use of a skill carries through the action resolver and the target
// evaluation.
struct skill_rng_t {
  std::int32_t skill = 0;           // 0: none
  Xorshift::xorshift_t<64> rng{0};  // state 0 outputs 0 for ever
  friend bool operator==(const skill_rng_t&, const skill_rng_t&) = default;
};
// The record's earlier name, kept for its callers.
using xorshift64_init_t = skill_rng_t;

// {skill, the published default seed} for a non-zero skill, else {0, state 0}.
skill_rng_t xorshift64_init(std::int32_t skill);
// A uniform integer in [range.lo, range.hi] (lo <= hi; a reversed pair wraps through the 32-bit
// integers): lo = hi takes no output, the full int32 range two ((o1 << 31) | o2), any other
// range one 31-bit output per attempt up to 2^31 values and two above.
std::int32_t random_int_between(const Xorshift::int_range_t& range, Xorshift::xorshift_t<32>& generator);
// The resolver's name for the same draw.
inline std::int32_t random_int_between_b(const Xorshift::int_range_t& range, Xorshift::xorshift_t<32>& generator) {
  return random_int_between(range, generator);
}

// Both ends included, unsigned 64-bit.
struct int64_range_t {
  std::uint64_t lo = 0;
  std::uint64_t hi = 0;
};
constexpr int64_range_t make_int64_range(const std::uint64_t hi) { return {1, hi}; }
// A uniform integer in [lo, hi] (lo <= hi): the whole 64-bit span is lo + (o1 << 32 | o2);
// otherwise outputs are gathered, first most significant, until the span is covered, and a draw
// in the incomplete top block is rejected and drawn again whole. lo = hi takes no output.
std::uint64_t random_int64_between(Xorshift::xorshift_t<64>& generator, const int64_range_t& range);

// A list of weighted choices its owner fills, with the sum of the weights kept as it goes.
template <class Value>
struct weighted_list_t {
  std::vector<data::weighted_t<Value>> entries;
  double total = 0.0;

  void add(const double weight, Value value) {
    entries.push_back({weight, std::move(value)});
    total += weight;
  }
};

// c = a canonical double of the generator times `total`; the first entry, in order, whose weight
// is at least what remains of c after the weights before it (the last one when c runs past the
// end). The chosen entry's value, or null without a draw when there are no entries.
template <class Value>
const Value* weighted_pick_ex(Xorshift::xorshift_t<32>& generator, const std::vector<data::weighted_t<Value>>& entries,
                              const double total) {
  const data::weighted_t<Value>* const picked =
      data::weighted_pick(generator, std::span<const data::weighted_t<Value>>(entries), total);
  return picked ? &picked->value : nullptr;
}
template <class Value>
const Value* weighted_pick(Xorshift::xorshift_t<32>& generator, const weighted_list_t<Value>& list) {
  return weighted_pick_ex(generator, list.entries, list.total);
}
template <class Value>
const Value* weighted_pick_x64(Xorshift::xorshift_t<64>& generator, const weighted_list_t<Value>& list) {
  const data::weighted_t<Value>* const picked =
      data::weighted_pick(generator, std::span<const data::weighted_t<Value>>(list.entries), list.total);
  return picked ? &picked->value : nullptr;
}

// The copy to draw from, taken before the stored generator moves on by exactly one step: a
// stored generator moves one step per use, however many outputs the use then takes.
template <class Generator>
Generator draw_copy(Generator& stored) {
  const Generator copy = stored;
  stored.next();
  return copy;
}

}  // namespace tovrane::battle::logic
