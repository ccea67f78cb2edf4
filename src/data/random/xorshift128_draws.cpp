// Draws on 128-bit xorshift states, and jumps ahead by powers of the step's GF(2) matrix
// (gf2_jump.h).
#include "data/random/xorshift128_draws.h"

#include <algorithm>
#include <bit>

#include "data/random/gf2_jump.h"
#include "data/random/uniform_draw.h"

namespace tovrane {
namespace {

// The state as a 128-bit vector: x in bits 0-31, y 32-63, z 64-95, w 96-127.
struct bits128 {
  static constexpr int size = 128;
  std::uint64_t low = 0, high = 0;

  static bits128 unit(int i) {
    // A shift by 64 or more would be undefined, so indices from 64 up go to the high word:
    // unit(70) sets bit 6 of `high`, which is bit 6 of z.
    return i < 64 ? bits128{std::uint64_t{1} << i, 0} : bits128{0, std::uint64_t{1} << (i - 64)};
  }
  bool bit(int i) const { return ((i < 64 ? low >> i : high >> (i - 64)) & 1) != 0; }
  bits128& operator^=(const bits128& other) {
    low ^= other.low;
    high ^= other.high;
    return *this;
  }
};

bits128 to_bits(const xorshift128_t& s) {
  return {s.x | (std::uint64_t{s.y} << 32), s.z | (std::uint64_t{s.w} << 32)};
}

// Must undo `to_bits` word for word, since a jump passes the state through both.
xorshift128_t from_bits(const bits128& b) {
  return {static_cast<std::uint32_t>(b.low), static_cast<std::uint32_t>(b.low >> 32),
          static_cast<std::uint32_t>(b.high), static_cast<std::uint32_t>(b.high >> 32)};
}

// The powers of the step, built on first use.
const random::gf2_step_powers<bits128>& step_powers() {
  static const random::gf2_step_powers<bits128> powers([](const bits128& bits) {
    xorshift128_t state = from_bits(bits);
    xorshift128_step(state);
    return to_bits(state);
  });
  return powers;
}

// Counts up to this many are stepped one by one.
constexpr std::uint64_t direct_steps = 4096;

}  // namespace

std::uint32_t rng_get_bits(xorshift128_t& state) {
  return Xorshift::gather_all_bits<std::uint32_t, 32>([&] { return xorshift128_step(state); });
}

std::uint32_t rng_draw(xorshift128_t& state, const std::uint32_t n) {
  // For n = 10 the mask is 4294967295 and mask / n is 429496729, so outputs from 4294967290 up are
  // drawn again; a power of two such as 8 gives mask % n = n - 1 and rejects nothing.
  return Xorshift::uniform_below<std::uint32_t, 32>([&] { return xorshift128_step(state); }, n);
}

std::int32_t random_range_on(std::int32_t lo, std::int32_t hi, xorshift128_t& state) {
  return static_cast<std::int32_t>(Xorshift::offset_in_range(
      static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi), [&] { return rng_get_bits(state); },
      [&](std::uint32_t n) { return rng_draw(state, n); }));
}

std::int32_t random_range(std::int32_t lo, std::int32_t hi) { return random_range_on(lo, hi, global_xorshift128()); }

// The span makes n = 2^31, a power of two, so no output is rejected.
std::int32_t random_nonneg() { return random_range(0, 2147483647); }

std::int32_t random_between_on(std::int32_t a, std::int32_t b, xorshift128_t& state) {
  // Without this return, a = b = 3 would pass lo 3 and hi 2, whose span wraps to 2^32 - 1 and
  // draws from the full range.
  if (a == b) return a;
  // a = 7, b = 3 draws from [3, 6]; the subtraction cannot overflow, because the larger of two
  // different values is above the type's minimum.
  return random_range_on(std::min(a, b), std::max(a, b) - 1, state);
}

std::int32_t random_between(std::int32_t a, std::int32_t b) { return random_between_on(a, b, global_xorshift128()); }

void xorshift128_discard(xorshift128_t& state, std::uint32_t low, std::uint32_t high) {
  std::uint64_t count = low | (std::uint64_t{high} << 32);
  if (count <= direct_steps) {
    for (; count > 0; --count) xorshift128_step(state);
    return;
  }
  state = from_bits(step_powers().advance(to_bits(state), count));
}

}  // namespace tovrane
