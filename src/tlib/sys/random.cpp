// Seeds, the global xorshift128 generator and random floats.
#include "tlib/sys/random.h"

#include <cmath>
#include <random>

#include "tlib/sys/locks.h"

namespace tovrane {
// Takes one value from the system's random device to start a Mersenne Twister, whose draws fill
// four-word seeds; one such seed starts the global xorshift128 state that random_float steps.
// Drawing a seed takes a lock, while stepping the global state takes none. The crt_rand pair
// stands apart, with a state per thread that the seeds never touch.
random_seed_t& fill_random_seed(random_seed_t& seed, const std::function<std::uint32_t()>& draw) {
  for (int word = 3; word >= 0; --word) seed.words[word] = draw();
  // Zeros are redrawn only after all four words are filled: draws 7, 0, 5, 9 give words 9, 5, 0,
  // 7, and the fifth draw goes to word 2.
  for (std::uint32_t& word : seed.words)
    for (int retry = 0; word == 0 && retry < 4; ++retry) word = draw();
  return seed;
}
}  // namespace tovrane

random_seed_t& make_random_seed(random_seed_t& seed) {
  struct SeedEngine {
    SeedEngine() {
      InitializeCriticalSection(&lock);
      std::random_device device;
      engine.seed(device());
      engine.discard(100);
    }
    ~SeedEngine() { DeleteCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::mt19937 engine;
  };
  static SeedEngine source;
  scoped_lock_t hold(&source.lock);
  std::uniform_int_distribution<std::uint32_t> full(0, 0xFFFFFFFFu);
  return tovrane::fill_random_seed(seed, [&] { return full(source.engine); });
}

namespace {
xorshift128_t seeded_state() {
  random_seed_t seed;
  make_random_seed(seed);
  return xorshift128_t{seed.words[0], seed.words[1], seed.words[2], seed.words[3]};
}

xorshift128_t& global_state() {
  static xorshift128_t state = seeded_state();  // also safe for other static initialisers
  return state;
}

// Seeded before the entry point runs, as the game data's static initialiser does.
[[maybe_unused]] const xorshift128_t& seeded_at_start = global_state();
}  // namespace

xorshift128_t& global_xorshift128() { return global_state(); }

std::uint32_t xorshift128_step(xorshift128_t& s) {
  // From (1, 2, 3, 4), t is 2049 and w is 2061, leaving (2, 3, 4, 2061). An all-zero state would
  // answer 0 for ever.
  const std::uint32_t t = s.x ^ (s.x << 11);
  const std::uint32_t w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = w;
  return w;
}

std::uint32_t xorshift128_next() { return xorshift128_step(global_state()); }

float random_float(const random_float_range_t& range, const void*) {
  const float u32f = static_cast<float>(static_cast<double>(xorshift128_next()));
  // Outputs from 0xFFFFFF80 up round to 4294967296 as a float, so u can be exactly 1 and the
  // result can reach range.hi.
  const float u = u32f / 4294967296.0f;
  return range.lo + (range.hi - range.lo) * u;
}

double pow_float(float x, int n) { return std::pow(static_cast<double>(x), static_cast<double>(n)); }

namespace {
thread_local std::uint32_t crt_rand_state = 1;
}  // namespace

int crt_rand() {
  // Unsigned arithmetic wraps modulo 2^32. From state 1 the new state is 2745024, which answers
  // 41.
  crt_rand_state = crt_rand_state * 214013u + 2531011u;
  return static_cast<int>((crt_rand_state >> 16) & 0x7FFF);
}

void crt_srand(const std::uint32_t seed) { crt_rand_state = seed; }
