// The game's value-type xorshift generators: states are plain values that are copied, saved
// with the game and restored, so that a floor, a drop or a decision replays from a saved state.
// Also the perturbation and the fresh seeding of a 128-bit xorshift state (tlib's record).
#pragma once

#include <cstdint>

#include "tlib/sys/random.h"

namespace tovrane::Xorshift {

template <int Bits>
class xorshift_t;

// Marsaglia's xorshift64 (shifts 13, 7, 17) on two 32-bit words, low word first; each step's
// output is the low 32 bits of the new state. A state of 0 never occurs in use.
template <>
class xorshift_t<64> {
 public:
  // The published seed: generators set up without a random seed start here.
  static constexpr std::uint64_t default_state = 88172645463325252ull;

  xorshift_t() : xorshift_t(default_state) {}
  explicit xorshift_t(std::uint64_t state) { set_state(state); }
  // From a seed record: the high word is the seed's first word, the low word its second.
  static xorshift_t from_seed(const random_seed_t& seed);
  // From a fresh seed of the system random source (`make_random_seed`).
  static xorshift_t seeded();

  std::uint64_t state() const { return (std::uint64_t{high_} << 32) | low_; }
  void set_state(std::uint64_t state) {
    low_ = static_cast<std::uint32_t>(state);
    high_ = static_cast<std::uint32_t>(state >> 32);
  }

  // One step; its output.
  std::uint32_t next() {
    // Each shift carries bits between the words: a left shift from low into high, a right
    // shift from high into low, so the word that receives the carry is updated first.
    high_ ^= (high_ << 13) | (low_ >> 19);
    low_ ^= low_ << 13;
    low_ ^= (low_ >> 7) | (high_ << 25);
    high_ ^= high_ >> 7;
    high_ ^= (high_ << 17) | (low_ >> 15);
    low_ ^= low_ << 17;
    return low_;
  }
  // Exactly n steps; large counts jump by powers of the step.
  void discard(std::uint64_t n);

  bool operator==(const xorshift_t&) const = default;

 private:
  std::uint32_t low_ = 0;
  std::uint32_t high_ = 0;
};

// Xorshift32 (shifts 13, 17, 5); each step's output is the new state shifted right by one
// (31 bits).
template <>
class xorshift_t<32> {
 public:
  // Marsaglia's example seed for this triple; game code always sets a state of its own.
  static constexpr std::uint32_t default_state = 2463534242u;

  xorshift_t() = default;
  explicit xorshift_t(std::uint32_t state) : state_(state) {}

  std::uint32_t state() const { return state_; }
  void set_state(std::uint32_t state) { state_ = state; }

  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ >> 1;
  }
  // Exactly n steps; large counts jump by powers of the step.
  void discard(std::uint64_t n);

  bool operator==(const xorshift_t&) const = default;

 private:
  std::uint32_t state_ = default_state;
};

// Derives a different valid state from `state` in place and returns its new x: the words are
// moved by one (x rotated after the decrement, w before), and any word left 0 is rebuilt from
// the others or, failing that, takes the published default seed's word.
std::uint32_t perturb_xorshift128(xorshift128_t& state);

// Fills the record with a fresh seed of the system random source, in the source's word order.
void make_xorshift128_seed(xorshift128_t& record);

}  // namespace tovrane::Xorshift
