// The order key of the ally registry (the marching order of the player's allies).
#pragma once

#include <compare>
#include <cstdint>

namespace tovrane::battle {

// An ally's place in the marching order: a number and a flag byte. Every key whose flag is clear
// orders before every key whose flag is set; then the numbers compare unsigned.
struct ally_order_key_t {
  std::uint32_t number = 0;
  std::uint8_t flag = 0;
  constexpr ally_order_key_t() = default;
  constexpr ally_order_key_t(std::uint32_t number, std::uint8_t flag = 0) : number(number), flag(flag) {}
  // The key right after this one: the next number with the same flag.
  constexpr ally_order_key_t next() const { return {number + 1u, flag}; }
  friend constexpr bool operator==(const ally_order_key_t&, const ally_order_key_t&) = default;
  friend constexpr std::strong_ordering operator<=>(const ally_order_key_t& a, const ally_order_key_t& b) {
    if (const auto by_flag = a.flag <=> b.flag; by_flag != 0) return by_flag;
    return a.number <=> b.number;
  }
};

}  // namespace tovrane::battle
