// Seeding and skipping ahead of the xorshift generators, and the 128-bit state helpers.
//
// Every xorshift step is linear over GF(2): the state's bits are a vector and one step is a
// fixed bit matrix T. Skipping n steps applies T^n, assembled from the precomputed powers
// T^(2^k) for the bits set in n, so a count above 2^32 costs at most 64 matrix products.
#include "data/xorshift.h"

#include <array>
#include <bit>
#include <limits>
#include <utility>

namespace tovrane::Xorshift {
namespace {

// Counts below this are stepped one by one: a jump costs about as much as this many steps.
constexpr std::uint64_t direct_step_limit = 256;

// A square bit matrix over the words of type Word, stored by columns: column j is the image of
// the state with only bit j set.
template <class Word>
struct bit_matrix {
  static constexpr int size = std::numeric_limits<Word>::digits;
  std::array<Word, size> columns{};

  Word apply(Word state) const {
    Word result = 0;
    for (int j = 0; state != 0; ++j, state >>= 1)
      if (state & 1) result ^= columns[static_cast<std::size_t>(j)];
    return result;
  }
  // This matrix applied after `first`.
  bit_matrix after(const bit_matrix& first) const {
    bit_matrix product;
    for (std::size_t j = 0; j < columns.size(); ++j) product.columns[j] = apply(first.columns[j]);
    return product;
  }
};

// T^(2^k) for k = 0..63 of a linear step, read off the step itself.
template <class Word>
class step_powers {
 public:
  template <class Step>
  explicit step_powers(Step step) {
    for (std::size_t j = 0; j < powers_[0].columns.size(); ++j) powers_[0].columns[j] = step(Word{1} << j);
    for (std::size_t k = 1; k < powers_.size(); ++k) powers_[k] = powers_[k - 1].after(powers_[k - 1]);
  }

  Word advance(Word state, std::uint64_t n) const {
    for (std::size_t k = 0; n != 0; ++k, n >>= 1)
      if (n & 1) state = powers_[k].apply(state);
    return state;
  }

 private:
  std::array<bit_matrix<Word>, 64> powers_;
};

// The powers of a generator's step, built on first use.
template <class Generator, class Word = decltype(std::declval<Generator>().state())>
const step_powers<Word>& powers_of_step() {
  static const step_powers<Word> powers([](Word state) {
    Generator generator(state);
    generator.next();
    return generator.state();
  });
  return powers;
}

template <class Generator>
void skip(Generator& generator, std::uint64_t n) {
  if (n < direct_step_limit) {
    for (; n != 0; --n) generator.next();
    return;
  }
  generator.set_state(powers_of_step<Generator>().advance(generator.state(), n));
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
