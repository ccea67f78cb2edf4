// The battle's weighted random choice (`distributer_t` and its hit-check form) on a 64-bit
// xorshift state derived from the floor seed, and the derivation of the battle system's
// 16-byte generator state from the game variables. Shuffles and draws are written out by hand
// so that a floor replays the same way from a backup.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "battle/gameid.h"
#include "data/random/xorshift.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle {

// A 64-bit state from the 16-byte seed: low 0xCBBF7A44, high S[index & 3] rotated left by
// (index & 31), then `skip` outputs discarded.
Xorshift::xorshift_t<64> make_seeds(const std::array<std::uint32_t, 4>& seed, std::uint32_t index, std::uint64_t skip);
// The battle system's 16-byte state from game variables 6-11.
std::array<std::uint32_t, 4> make_battle_seed();

// A weighted choice among values (32-bit signed values for `void`).
template <class Id = void>
class distributer_t {
 public:
  using value_type = std::conditional_t<std::is_void_v<Id>, std::int32_t, Id>;
  struct entry_t {
    double weight = 0.0;
    value_type value{};
  };

  explicit distributer_t(Xorshift::xorshift_t<64> engine) : engine(engine) {}
  virtual ~distributer_t() = default;

  // A positive total sets the draw range to [0, total - 1); otherwise nothing changes.
  virtual void set_total(double total) {
    if (total > 0.0) {
      lower = 0.0;
      upper = total - 1.0;
    }
  }

  // After `entries` is filled: shuffles on a copy of `engine` (three or more entries), moves
  // the heaviest entry, nearest the end among equals, to the end with the rest rotated in front
  // of it (two or more), and sets the total of the weights.
  void prepare() {
    const std::size_t count = entries.size();
    if (count >= 3) {
      Xorshift::xorshift_t<64> copy = engine;
      for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t j = Xorshift::xorshift64_below(copy, static_cast<std::uint32_t>(i + 1));
        if (j != i) std::swap(entries[i], entries[j]);
      }
    }
    if (count >= 2) {
      std::size_t heaviest = count - 1;
      for (std::size_t i = count - 1; i-- > 0;) {
        if (entries[i].weight > entries[heaviest].weight) heaviest = i;
      }
      std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(heaviest) + 1, entries.end());
    }
    double total = 0.0;
    for (const entry_t& entry : entries) total += entry.weight;
    set_total(total);
  }

  // The value whose weight the canonical draw scaled to [lower, upper) falls in; the default
  // when it falls past the last entry.
  value_type draw(value_type fallback) {
    double e = Xorshift::xorshift64_canonical(engine) * (upper - lower) + lower;
    for (const entry_t& entry : entries) {
      if (e < entry.weight) return entry.value;
      e -= entry.weight;
    }
    return fallback;
  }

  Xorshift::xorshift_t<64> engine;
  double lower = 0.0;
  double upper = 1.0;
  std::vector<entry_t> entries;
};

// The weighted choice with a hit check: its own generator (starting equal to `engine`) and
// its chance, 0.5 until a total is set, then 0.1, or 0.0 for a total of 0 or less.
template <class Id = void>
class hitcheck_distributer_t : public distributer_t<Id> {
 public:
  hitcheck_distributer_t(const std::array<std::uint32_t, 4>& seed, std::uint32_t index)
      : distributer_t<Id>(make_seeds(seed, index, 0)), check_engine(this->engine) {}

  void set_total(double total) override {
    distributer_t<Id>::set_total(total);
    hit_rate = total > 0.0 ? 0.1 : 0.0;
  }

  Xorshift::xorshift_t<64> check_engine;
  double hit_rate = 0.5;
};

}  // namespace tovrane::battle
