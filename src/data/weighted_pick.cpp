// The weighted pick over {weight, value} pairs on a 32-bit state.
#include "data/weighted_pick.h"

namespace tovrane::data {

std::int32_t xorshift32_weighted_pick(std::span<const weighted_id_t> pairs, Xorshift::xorshift_t<32>& state) {
  double total = 0.0;
  for (const weighted_id_t& pair : pairs) total += pair.weight;
  const weighted_id_t* const picked = weighted_pick(state, pairs, total);
  return picked ? picked->value : 0;
}

}  // namespace tovrane::data
