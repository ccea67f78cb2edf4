// The record flag rules and the 32-bit range draw.
#include "data/drop/drop_helpers.h"

namespace tovrane::data {

// Index i of the presence table answers to mask bit i + 1. With mask 0x05, flags {0x01, 0} fail,
// since category 1 is present but not selected, while {0x10, 0} pass through bit 0 as
// uncategorised.
bool record_flag_filter(const std::uint32_t mask, const std::span<const std::uint8_t, 2> flags) {
  const std::uint8_t first = flags[0];
  const std::uint8_t second = flags[1];
  const bool present[5] = {(first & 0x01) != 0, (first & 0x02) != 0, (second & 0x01) != 0, (second & 0x02) != 0,
                           (second & 0x04) != 0 || (first & 0x0C) != 0};
  // Returns before bit 0 is looked at, so mask 0x01 alone also passes everything.
  if ((mask & 0x3E) == 0) return true;
  bool any = false;
  for (int category = 0; category < 5; ++category) {
    if (present[category] && (mask >> (category + 1) & 1) != 0) return true;
    any = any || present[category];
  }
  return (mask & 1) != 0 && !any;
}

int flag_kind(const std::span<const std::uint8_t, 2> flags) {
  // Tested first, because 0x03 would otherwise come out as 1.
  if ((flags[1] & 0x02) != 0) return 2;
  return flags[1] != 0 ? 1 : 0;
}

std::int32_t random_in_range(Xorshift::xorshift_t<32>& generator, const Xorshift::int_range_t& range) {
  return Xorshift::xorshift32_random_range(range, generator);
}

}  // namespace tovrane::data
