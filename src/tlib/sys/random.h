// Random seeds from the system's random source, the one global xorshift128 generator, and the
// small float helpers built on it.
#pragma once

#include <cstdint>
#include <functional>

// Four words; each non-zero unless five draws in a row for it were 0.
struct random_seed_t {
  std::uint32_t words[4];
};

// Fills the record from the seed engine (a Mersenne Twister seeded once from the system's
// random device): the first draw goes to word 3, the fourth to word 0.
random_seed_t& make_random_seed(random_seed_t& seed);

// The global generator's state; seeded from make_random_seed at program start (word 0 is x,
// word 3 is w). Stepped from the main thread only.
struct xorshift128_t {
  std::uint32_t x, y, z, w;
};
xorshift128_t& global_xorshift128();
// One step of the global generator; its output.
std::uint32_t xorshift128_next();
// One step of a given state.
std::uint32_t xorshift128_step(xorshift128_t& state);

struct random_float_range_t {
  float lo, hi;
};
// lo + (hi - lo) * u with u from one step of the global generator; the generator argument
// stands for the global state and is not read.
float random_float(const random_float_range_t& range, const void* generator = nullptr);
double pow_float(float x, int n);

// The C run-time's rand(): one generator per thread, seeded with 1 when the thread starts;
// x = x * 214013 + 2531011, answering (x >> 16) & 0x7FFF (0 to CRT_RAND_MAX).
inline constexpr int CRT_RAND_MAX = 0x7FFF;
int crt_rand();
void crt_srand(std::uint32_t seed);

namespace tovrane {
// The seed algorithm over any source of 32-bit draws (make_random_seed uses the seed engine).
random_seed_t& fill_random_seed(random_seed_t& seed, const std::function<std::uint32_t()>& draw);
}  // namespace tovrane
