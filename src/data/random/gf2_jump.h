// Skipping ahead in a linear generator. Every xorshift step is linear over GF(2): the state's
// bits are a vector and one step is a fixed bit matrix T. Skipping n steps applies T^n,
// assembled from the powers T^(2^k) for the bits set in n, so any 64-bit count costs at most
// 64 matrix applications. The powers are read off the step itself, once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tovrane::random {

// A state of `Word` bits as a bit vector.
template <class Word>
struct word_bits {
  static constexpr int size = std::numeric_limits<Word>::digits;
  Word value = 0;

  static word_bits unit(int i) { return {static_cast<Word>(Word{1} << i)}; }
  bool bit(int i) const { return ((value >> i) & 1) != 0; }
  word_bits& operator^=(const word_bits& other) {
    value ^= other.value;
    return *this;
  }
};

// T^(2^k), k = 0..63, of a linear step on `Bits` (a bit vector with `size`, `unit(i)`,
// `bit(i)` and `^=`).
template <class Bits>
class gf2_step_powers {
 public:
  // `step` maps a state to the state one step later.
  template <class Step>
  explicit gf2_step_powers(Step step) {
    for (int j = 0; j < Bits::size; ++j) powers_[0][static_cast<std::size_t>(j)] = step(Bits::unit(j));
    for (std::size_t k = 1; k < powers_.size(); ++k) {
      for (std::size_t j = 0; j < columns_t().size(); ++j) powers_[k][j] = apply(powers_[k - 1], powers_[k - 1][j]);
    }
  }

  // The state n steps after `state`.
  Bits advance(Bits state, std::uint64_t n) const {
    for (std::size_t k = 0; n != 0; ++k, n >>= 1)
      if (n & 1) state = apply(powers_[k], state);
    return state;
  }

 private:
  // Column j is the image of the state with only bit j set.
  using columns_t = std::array<Bits, static_cast<std::size_t>(Bits::size)>;

  static Bits apply(const columns_t& matrix, const Bits& state) {
    Bits result{};
    for (int j = 0; j < Bits::size; ++j)
      if (state.bit(j)) result ^= matrix[static_cast<std::size_t>(j)];
    return result;
  }

  std::array<columns_t, 64> powers_{};
};

}  // namespace tovrane::random
