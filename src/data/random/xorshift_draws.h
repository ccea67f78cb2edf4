// Decisions drawn from the game's xorshift generators: chance tests, uniform doubles, full
// 32-bit values, integers below a bound and integers in a range. Every operation takes a fixed
// number of steps for a given state (none, one, two, or one or two per rejected round), so a
// saved generator replays the same results; none takes a lock.
#pragma once

#include <cstdint>

#include "data/random/xorshift.h"

namespace tovrane::Xorshift {

// Both ends included; lo <= hi.
struct int_range_t {
  std::int32_t lo;
  std::int32_t hi;
};

// A uniform double in [0, 1) from two outputs, the first the least significant:
// (o0 + o1 * 2^32) / 2^64 and (o0 + o1 * 2^31) / 2^62.
double xorshift64_canonical(xorshift_t<64>& generator);
double xorshift32_canonical(xorshift_t<32>& generator);
// The same of two given outputs of `bits` bits each (32 or 31). The sum rounds to 53 bits, so
// a result that would round up to 1.0 is given as the largest double below 1.
double xorshift_canonical_of(std::uint32_t first, std::uint32_t second, unsigned bits);

// p >= 1 is true and p <= 0 or NaN false, both without a step; otherwise p > a canonical draw.
bool xorshift_chance(xorshift_t<64>& generator, double p);
bool xorshift32_chance(xorshift_t<32>& generator, double p);

// All 32 bits random: one output of the 64-bit generator; (o0 << 31 | o1) mod 2^32 of the
// 32-bit one.
std::uint32_t xorshift64_bits(xorshift_t<64>& generator);
std::uint32_t xorshift32_bits(xorshift_t<32>& generator);

// A uniform integer in [0, n) by rejection of the incomplete top block; n = 1 takes no step.
std::uint32_t xorshift64_below(xorshift_t<64>& generator, std::uint32_t n);
std::uint32_t xorshift32_below(xorshift_t<32>& generator, std::uint32_t n);

// A uniform integer in [lo, hi] in 32-bit wrapping arithmetic: the full int32 range takes one
// full draw (`xorshift64_bits`, `xorshift32_bits`), any other range a draw below its size;
// lo == hi takes no step.
std::int32_t xorshift_random_range(const int_range_t& range, xorshift_t<64>& generator);
std::int32_t xorshift32_random_range(const int_range_t& range, xorshift_t<32>& generator);

}  // namespace tovrane::Xorshift
