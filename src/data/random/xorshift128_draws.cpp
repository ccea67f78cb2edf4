// Draws on 128-bit xorshift states, and jumps ahead by powers of the step's GF(2) matrix.
#include "data/random/xorshift128_draws.h"

#include <algorithm>
#include <array>
#include <bit>

namespace tovrane {
namespace {

// The state as 128 bits: x in bits 0-31, y 32-63, z 64-95, w 96-127.
struct bits128 {
  std::uint64_t low = 0, high = 0;
  bits128& operator^=(const bits128& other) {
    low ^= other.low;
    high ^= other.high;
    return *this;
  }
  bool bit(int i) const { return ((i < 64 ? low >> i : high >> (i - 64)) & 1) != 0; }
};

bits128 to_bits(const xorshift128_t& s) {
  return {s.x | (std::uint64_t{s.y} << 32), s.z | (std::uint64_t{s.w} << 32)};
}

xorshift128_t from_bits(const bits128& b) {
  return {static_cast<std::uint32_t>(b.low), static_cast<std::uint32_t>(b.low >> 32),
          static_cast<std::uint32_t>(b.high), static_cast<std::uint32_t>(b.high >> 32)};
}

// A linear map of 128-bit states by the images of the 128 unit states.
struct step_matrix {
  std::array<bits128, 128> columns;

  bits128 apply(const bits128& v) const {
    bits128 result;
    for (int i = 0; i < 128; ++i)
      if (v.bit(i)) result ^= columns[static_cast<std::size_t>(i)];
    return result;
  }
  step_matrix squared() const {
    step_matrix result;
    for (std::size_t i = 0; i < 128; ++i) result.columns[i] = apply(columns[i]);
    return result;
  }
};

step_matrix one_step_matrix() {
  step_matrix m;
  for (int i = 0; i < 128; ++i) {
    bits128 unit;
    (i < 64 ? unit.low : unit.high) = std::uint64_t{1} << (i % 64);
    xorshift128_t state = from_bits(unit);
    xorshift128_step(state);
    m.columns[static_cast<std::size_t>(i)] = to_bits(state);
  }
  return m;
}

// Counts up to this many are stepped one by one.
constexpr std::uint64_t direct_steps = 4096;

}  // namespace

std::int32_t random_range_on(std::int32_t lo, std::int32_t hi, xorshift128_t& state) {
  const std::uint32_t n = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
  if (n == 1) return lo;
  if (n == 0) return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + xorshift128_step(state));
  for (;;) {
    const std::uint32_t r = xorshift128_step(state);
    if (r / n < 0xFFFFFFFFu / n || 0xFFFFFFFFu % n == n - 1)
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) + r % n);
  }
}

std::int32_t random_range(std::int32_t lo, std::int32_t hi) { return random_range_on(lo, hi, global_xorshift128()); }

std::int32_t random_nonneg() { return random_range(0, 2147483647); }

std::int32_t random_between_on(std::int32_t a, std::int32_t b, xorshift128_t& state) {
  if (a == b) return a;
  return random_range_on(std::min(a, b), std::max(a, b) - 1, state);
}

std::int32_t random_between(std::int32_t a, std::int32_t b) { return random_between_on(a, b, global_xorshift128()); }

void xorshift128_discard(xorshift128_t& state, std::uint32_t low, std::uint32_t high) {
  std::uint64_t count = low | (std::uint64_t{high} << 32);
  if (count <= direct_steps) {
    for (; count > 0; --count) xorshift128_step(state);
    return;
  }
  bits128 bits = to_bits(state);
  step_matrix power = one_step_matrix();  // the step to the power 2^k
  for (;;) {
    if (count & 1) bits = power.apply(bits);
    count >>= 1;
    if (count == 0) break;
    power = power.squared();
  }
  state = from_bits(bits);
}

}  // namespace tovrane
