// The game's one uniform shuffle (Fisher-Yates from the second element), over the draw below a
// bound of the generator it is given, so that a shuffle consumes its generator exactly as a
// saved state expects. Never `std::shuffle`: it may consume an engine differently.
#pragma once

#include <cstdint>
#include <iterator>
#include <ranges>

#include "data/random/xorshift.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::Xorshift {

// For i = 1 .. n - 1: j = below(i + 1), uniform in [0, i]; elements i and j swap when j != i.
// Fewer than two elements draw nothing. Lists hold fewer than 2^32 elements.
template <std::ranges::random_access_range Range, class Below>
void uniform_shuffle_by(Range&& values, Below&& below) {
  const auto first = std::ranges::begin(values);
  const auto count = std::ranges::distance(values);
  for (std::ranges::range_difference_t<Range> i = 1; i < count; ++i) {
    const auto j = static_cast<std::ranges::range_difference_t<Range>>(below(static_cast<std::uint32_t>(i + 1)));
    if (j != i) std::ranges::iter_swap(first + i, first + j);
  }
}

// The shuffle on a 32-bit generator (one 31-bit output per attempt) or a 64-bit one (one 32-bit
// output per attempt).
template <std::ranges::random_access_range Range>
void uniform_shuffle(Range&& values, xorshift_t<32>& generator) {
  uniform_shuffle_by(values, [&](std::uint32_t n) { return xorshift32_below(generator, n); });
}
template <std::ranges::random_access_range Range>
void uniform_shuffle(Range&& values, xorshift_t<64>& generator) {
  uniform_shuffle_by(values, [&](std::uint32_t n) { return xorshift64_below(generator, n); });
}

}  // namespace tovrane::Xorshift
