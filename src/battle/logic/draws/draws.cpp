// The skill generators and the bounded draws of the battle logic.
#include "battle/logic/draws/draws.h"

#include "data/random/uniform_draw.h"

namespace tovrane::battle::logic {

skill_rng_t xorshift64_init(const std::int32_t skill) {
  // Skill 0 gets the default-constructed result instead of the default seed used below.
  if (skill == 0) return {};
  return {skill, Xorshift::xorshift_t<64>(Xorshift::xorshift_t<64>::default_state)};
}

std::int32_t random_int_between(const Xorshift::int_range_t& range, Xorshift::xorshift_t<32>& generator) {
  return Xorshift::xorshift32_random_range(range, generator);
}

std::uint64_t random_int64_between(Xorshift::xorshift_t<64>& generator, const int64_range_t& range) {
  // The generator is captured by reference, so the draw advances the caller's own. It supplies 32
  // bits at a time, and the two callbacks build a full 64-bit value or one below n from those
  // pieces.
  const auto output = [&] { return std::uint64_t{generator.next()}; };
  return Xorshift::offset_in_range(
      range.lo, range.hi, [&] { return Xorshift::gather_all_bits<std::uint64_t, 32>(output); },
      [&](std::uint64_t n) { return Xorshift::uniform_below<std::uint64_t, 32>(output, n); });
}

}  // namespace tovrane::battle::logic
