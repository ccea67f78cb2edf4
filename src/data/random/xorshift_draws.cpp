// The draws are written out by hand, step for step, as the saved states expect them: the
// standard library's distributions may consume their engines differently.
#include "data/random/xorshift_draws.h"

#include <cassert>
#include <cmath>

namespace tovrane::Xorshift {
namespace {

// Bits per output of each generator.
template <class Generator>
constexpr unsigned output_bits = 0;
template <>
constexpr unsigned output_bits<xorshift_t<64>> = 32;
template <>
constexpr unsigned output_bits<xorshift_t<32>> = 31;

template <class Generator>
double canonical(Generator& generator) {
  const std::uint32_t first = generator.next();
  const std::uint32_t second = generator.next();
  return xorshift_canonical_of(first, second, output_bits<Generator>);
}

template <class Generator>
bool chance(Generator& generator, double p) {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;  // also NaN
  return p > canonical(generator);
}

// Gathers outputs, first most significant, until the mask m covers n - 1; accepts r unless it
// falls into the incomplete top block of m's range.
template <class Generator>
std::uint32_t below(Generator& generator, std::uint32_t n) {
  assert(n >= 1);
  if (n == 0) return 0;
  constexpr unsigned bits = output_bits<Generator>;
  constexpr std::uint32_t output_mask = static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1);
  while (true) {
    std::uint32_t r = 0;
    std::uint32_t m = 0;
    while (m < n - 1) {
      r = static_cast<std::uint32_t>((std::uint64_t{r} << bits) | generator.next());
      m = static_cast<std::uint32_t>((std::uint64_t{m} << bits) | output_mask);
    }
    if (r / n < m / n || m % n == n - 1) return r % n;
  }
}

}  // namespace

double xorshift_canonical_of(std::uint32_t first, std::uint32_t second, unsigned bits) {
  const double range = static_cast<double>(std::uint64_t{1} << bits);
  const double u = (static_cast<double>(first) + static_cast<double>(second) * range) / (range * range);
  return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

double xorshift64_canonical(xorshift_t<64>& generator) { return canonical(generator); }
double xorshift32_canonical(xorshift_t<32>& generator) { return canonical(generator); }

bool xorshift_chance(xorshift_t<64>& generator, double p) { return chance(generator, p); }
bool xorshift32_chance(xorshift_t<32>& generator, double p) { return chance(generator, p); }

std::uint32_t xorshift64_bits(xorshift_t<64>& generator) { return generator.next(); }

std::uint32_t xorshift32_bits(xorshift_t<32>& generator) {
  const std::uint32_t first = generator.next();
  const std::uint32_t second = generator.next();
  return (first << 31) | second;  // only the first output's lowest bit survives
}

std::uint32_t xorshift64_below(xorshift_t<64>& generator, std::uint32_t n) { return below(generator, n); }
std::uint32_t xorshift32_below(xorshift_t<32>& generator, std::uint32_t n) { return below(generator, n); }

std::int32_t xorshift_random_range(const int_range_t& range, xorshift_t<64>& generator) {
  const std::uint32_t lo = static_cast<std::uint32_t>(range.lo);
  const std::uint32_t span = static_cast<std::uint32_t>(range.hi) - lo;
  const std::uint32_t offset = span == 0xFFFFFFFFu ? xorshift64_bits(generator) : xorshift64_below(generator, span + 1);
  return static_cast<std::int32_t>(lo + offset);
}

}  // namespace tovrane::Xorshift
