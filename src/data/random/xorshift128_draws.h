// Uniform draws on a 128-bit xorshift state (Marsaglia's four words): on a given state or on the
// global one, which the map generator and other game randomness share.
#pragma once

#include <cstdint>

#include "tlib/sys/random.h"

namespace tovrane {

// The two draws of a bit sampler over a four-word state (32 bits per output):
// 32 random bits, one output;
std::uint32_t rng_get_bits(xorshift128_t& state);
// a uniform integer in [0, n) for n >= 1, one output per attempt, values from the incomplete
// top block rejected; n = 1 takes no output.
std::uint32_t rng_draw(xorshift128_t& state, std::uint32_t n);

// A uniform integer in [lo, hi] (lo <= hi): lo + `rng_get_bits` for the full 32-bit range, else
// lo + `rng_draw`(hi - lo + 1). A range of one value takes no step.
std::int32_t random_range_on(std::int32_t lo, std::int32_t hi, xorshift128_t& state);
// The same on the global state.
std::int32_t random_range(std::int32_t lo, std::int32_t hi);
// random_range(0, 2147483647): always exactly one step, the output without its top bit.
std::int32_t random_nonneg();
// a when a == b, else uniform in [min(a, b), max(a, b)): the upper bound is excluded.
std::int32_t random_between_on(std::int32_t a, std::int32_t b, xorshift128_t& state);
std::int32_t random_between(std::int32_t a, std::int32_t b);

// Advances a state by the 64-bit count (high << 32 | low) of steps; large counts jump.
void xorshift128_discard(xorshift128_t& state, std::uint32_t low, std::uint32_t high);

}  // namespace tovrane
