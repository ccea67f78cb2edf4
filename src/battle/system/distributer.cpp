// The seeds of the battle's generators: the 64-bit states of its weighted choices and the
// 16-byte state of the battle system, derived from the floor seed and the game variables.
#include "battle/system/distributer.h"

#include <bit>
#include <utility>

#include "data/random/xorshift128_draws.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace tovrane::battle {
namespace {

constexpr std::uint32_t seeds_low = 0xCBBF7A44u;
constexpr std::array<std::uint32_t, 4> zero_state_replacement = {123456789u, 362436069u, 521288629u, 0u};

void discard128(xorshift128_t& state, std::uint32_t n) { xorshift128_discard(state, n, 0); }

// Swaps two words by r = variable 7 mod 7: 1 w0-w1, 2 w0-w2, 3 w0-w3, 4 w1-w2, 5 w1-w3, 6 w2-w3.
void swap_words(xorshift128_t& state, std::int32_t r) {
  static constexpr std::array<std::pair<int, int>, 7> pairs = {{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
  if (r <= 0 || r >= 7) return;
  std::array<std::uint32_t*, 4> words = {&state.x, &state.y, &state.z, &state.w};
  std::swap(*words[pairs[r].first], *words[pairs[r].second]);
}

}  // namespace

Xorshift::xorshift_t<64> make_seeds(const std::array<std::uint32_t, 4>& seed, std::uint32_t index, std::uint64_t skip) {
  const std::uint32_t high = std::rotl(seed[index & 3u], static_cast<int>(index & 31u));
  Xorshift::xorshift_t<64> state{(std::uint64_t{high} << 32) | seeds_low};
  state.discard(skip);
  return state;
}

std::array<std::uint32_t, 4> make_battle_seed() {
  xorshift128_t state{static_cast<std::uint32_t>(data::get_signed(8)), static_cast<std::uint32_t>(data::get_signed(9)),
                      static_cast<std::uint32_t>(data::get_signed(10)), static_cast<std::uint32_t>(data::get_signed(11))};
  const std::uint32_t k = static_cast<std::uint32_t>(data::get_signed(6)) >> 16;
  std::uint32_t n = (k & 31u) + 3u;
  if (data::signed_values().size() >= 8) {
    const std::int32_t v7 = data::get_signed(7);
    n = ((k ^ static_cast<std::uint32_t>(v7)) & 31u) + 3u;
    discard128(state, n);
    swap_words(state, v7 % 7);
  }
  discard128(state, n);
  const std::array<std::uint32_t, 4> words = {state.x, state.y, state.z, state.w};
  if (words == std::array<std::uint32_t, 4>{}) return zero_state_replacement;
  return words;
}

}  // namespace tovrane::battle
