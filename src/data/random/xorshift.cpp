// Seeding and skipping ahead of the xorshift generators (by powers of the step's GF(2) matrix,
// data/random/gf2_jump.h), and the 128-bit state helpers.
#include "data/random/xorshift.h"

#include <bit>
#include <limits>
#include <utility>

#include "data/random/gf2_jump.h"

namespace tovrane::Xorshift {
namespace {

// Counts below this are stepped one by one: a jump costs about as much as this many steps.
constexpr std::uint64_t direct_step_limit = 256;

// The powers of a generator's step, built on first use.
template <class Generator, class Word = decltype(std::declval<Generator>().state())>
const random::gf2_step_powers<random::word_bits<Word>>& powers_of_step() {
  static const random::gf2_step_powers<random::word_bits<Word>> powers([](random::word_bits<Word> state) {
    Generator generator(state.value);
    generator.next();
    return random::word_bits<Word>{generator.state()};
  });
  return powers;
}

template <class Generator>
void skip(Generator& generator, std::uint64_t n) {
  if (n < direct_step_limit) {
    for (; n != 0; --n) generator.next();
    return;
  }
  generator.set_state(powers_of_step<Generator>().advance({generator.state()}, n).value);
}

}  // namespace

xorshift_t<64> xorshift_t<64>::from_seed(const random_seed_t& seed) {
  return xorshift_t((std::uint64_t{seed.words[0]} << 32) | seed.words[1]);
}

xorshift_t<64> xorshift_t<64>::seeded() {
  random_seed_t seed;
  return from_seed(make_random_seed(seed));
}

void xorshift_t<64>::discard(std::uint64_t n) { skip(*this, n); }

void xorshift_t<32>::discard(std::uint64_t n) { skip(*this, n); }

std::uint32_t perturb_xorshift128(xorshift128_t& state) {
  state.x = std::rotl(state.x - 1, 1);
  state.y = state.y + 1;
  state.z = state.z - 1;
  state.w = std::rotr(state.w + 1, 1);
  // The fallbacks are the published default seed of xorshift128.
  if (state.x == 0) state.x = state.w ^ state.z ^ state.y;
  if (state.x == 0) state.x = 123456789u;
  if (state.y == 0) state.y = state.z ^ state.w ^ state.x;
  if (state.y == 0) state.y = 362436069u;
  if (state.z == 0) state.z = state.w ^ state.y ^ state.x;
  if (state.z == 0) state.z = 521288629u;
  if (state.w == 0) state.w = state.z ^ state.y ^ state.x;
  if (state.w == 0) state.w = 88675123u;
  return state.x;
}

void make_xorshift128_seed(xorshift128_t& record) {
  random_seed_t seed;
  make_random_seed(seed);
  record = {seed.words[0], seed.words[1], seed.words[2], seed.words[3]};
}

}  // namespace tovrane::Xorshift
