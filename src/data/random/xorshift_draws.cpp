// The draws are written out by hand, step for step, as the saved states expect them: the
// standard library's distributions may consume their engines differently.
#include "data/random/xorshift_draws.h"

#include <cmath>

#include "data/random/uniform_draw.h"

namespace tovrane::Xorshift {
namespace {

// Bits per output of each generator.
template <class Generator>
constexpr unsigned output_bits = 0;
// With the general value 0, `gather_all_bits` would never finish its loop, so a generator used
// here needs a width of its own.
template <>
constexpr unsigned output_bits<xorshift_t<64>> = 32;
// `next` drops the state's lowest bit, which leaves 31. A bound up to 2^31 therefore takes one
// output per attempt and a larger one two.
template <>
constexpr unsigned output_bits<xorshift_t<32>> = 31;

template <class Generator>
double canonical(Generator& generator) {
  // Two separate statements fix which output comes first; as arguments of one call their order
  // would be unspecified.
  const std::uint32_t first = generator.next();
  const std::uint32_t second = generator.next();
  return xorshift_canonical_of(first, second, output_bits<Generator>);
}

template <class Generator>
bool chance(Generator& generator, double p) {
  if (p >= 1.0) return true;
  if (!(p > 0.0)) return false;  // also NaN
  // Reached only for 0 < p < 1, and takes two steps whatever the result.
  return p > canonical(generator);
}

template <class Generator>
std::uint32_t below(Generator& generator, std::uint32_t n) {
  return uniform_below<std::uint32_t, output_bits<Generator>>([&] { return generator.next(); }, n);
}

template <class Generator>
std::uint32_t full_word_draw(Generator& generator) {
  // At 31 bits the loop still runs after the first output, as 31 < 32, and takes a second; at 32
  // bits it stops after one.
  return gather_all_bits<std::uint32_t, output_bits<Generator>>([&] { return generator.next(); });
}

template <class Generator>
std::int32_t range_draw(const int_range_t& range, Generator& generator) {
  // For lo = -3, hi = 2 the span wraps to 5 and the offset is drawn below 6. The full int32 range
  // needs the other draw, because its span + 1 would wrap to 0.
  return static_cast<std::int32_t>(offset_in_range(
      static_cast<std::uint32_t>(range.lo), static_cast<std::uint32_t>(range.hi), [&] { return full_word_draw(generator); },
      [&](std::uint32_t n) { return below(generator, n); }));
}

}  // namespace

double xorshift_canonical_of(std::uint32_t first, std::uint32_t second, unsigned bits) {
  // The shift is done in 64 bits because `bits` may be 32, the full width of a 32-bit word.
  const double range = static_cast<double>(std::uint64_t{1} << bits);
  const double u = (static_cast<double>(first) + static_cast<double>(second) * range) / (range * range);
  // With 32-bit outputs both all ones, the sum 2^64 - 1 rounds to 2^64 and u becomes 1.0, outside
  // the half-open range.
  return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

double xorshift64_canonical(xorshift_t<64>& generator) { return canonical(generator); }
double xorshift32_canonical(xorshift_t<32>& generator) { return canonical(generator); }

bool xorshift_chance(xorshift_t<64>& generator, double p) { return chance(generator, p); }
bool xorshift32_chance(xorshift_t<32>& generator, double p) { return chance(generator, p); }

std::uint32_t xorshift64_bits(xorshift_t<64>& generator) { return full_word_draw(generator); }
// Only the first output's lowest bit survives.
std::uint32_t xorshift32_bits(xorshift_t<32>& generator) { return full_word_draw(generator); }

std::uint32_t xorshift64_below(xorshift_t<64>& generator, std::uint32_t n) { return below(generator, n); }
std::uint32_t xorshift32_below(xorshift_t<32>& generator, std::uint32_t n) { return below(generator, n); }

std::int32_t xorshift_random_range(const int_range_t& range, xorshift_t<64>& generator) {
  return range_draw(range, generator);
}
std::int32_t xorshift32_random_range(const int_range_t& range, xorshift_t<32>& generator) {
  return range_draw(range, generator);
}

}  // namespace tovrane::Xorshift
