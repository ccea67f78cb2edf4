// The weighted pick over {weight, value} pairs on a 32-bit state.
#include "data/weighted_pick.h"

namespace tovrane::data {

std::int32_t xorshift32_weighted_pick(std::span<const weighted_id_t> pairs, Xorshift::xorshift_t<32>& state) {
  if (pairs.empty()) return 0;
  double total = 0.0;
  for (const weighted_id_t& pair : pairs) total += pair.weight;
  return weighted_walk(pairs, Xorshift::xorshift32_canonical(state) * total)->value;
}

}  // namespace tovrane::data
