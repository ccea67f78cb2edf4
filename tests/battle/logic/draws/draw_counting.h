// How many outputs a draw took: the steps from a generator's state before the draw to its state
// after it, for the three generator kinds of the battle logic.
#pragma once

#include <cstdint>
#include <optional>

#include "data/random/xorshift.h"
#include "tlib/sys/random.h"

namespace draw_counting {

inline bool SameState(const xorshift128_t& a, const xorshift128_t& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
template <class Generator>
bool SameState(const Generator& a, const Generator& b) {
  return a == b;
}

inline void StepOnce(xorshift128_t& state) { xorshift128_step(state); }
template <class Generator>
void StepOnce(Generator& generator) {
  generator.next();
}

// The steps that lead from `before` to `after`; none when more than `limit` would be needed.
template <class Generator>
std::optional<unsigned> StepsBetween(Generator before, const Generator& after, unsigned limit = 256) {
  for (unsigned steps = 0; steps <= limit; ++steps) {
    if (SameState(before, after)) return steps;
    StepOnce(before);
  }
  return std::nullopt;
}

// Output number `n` of the generator (0: the next one); the generator itself is untouched.
template <class Generator>
std::uint64_t NthOutput(Generator generator, unsigned n) {
  std::uint64_t output = 0;
  for (unsigned i = 0; i <= n; ++i) output = generator.next();
  return output;
}

}  // namespace draw_counting
