// The skill generators and the bounded draws of the battle logic.
#include "battle/logic/draws/draws.h"

#include <limits>

#include "battle/logic/controllers/controllers.h"
#include "data/random/uniform_draw.h"

namespace tovrane::battle::logic {
namespace {

// The special action kinds whose uses by one unit continue one sequence.
constexpr std::int32_t special_action_f6 = 0x220000F6;
constexpr std::int32_t special_action_f7 = 0x220000F7;

}  // namespace

skill_rng_t xorshift64_init(const std::int32_t skill) {
  if (skill == 0) return {};
  return {skill, Xorshift::xorshift_t<64>(Xorshift::xorshift_t<64>::default_state)};
}

skill_rng_t xorshift64_init_for_unit(const std::int32_t skill, unit::unit_t& unit) {
  if (skill != special_action_f6 && skill != special_action_f7) return xorshift64_init(skill);
  Xorshift::xorshift_t<64>& shared = action_random_of(unit);
  const std::uint64_t state = random_int64_between(shared, make_int64_range(std::numeric_limits<std::uint64_t>::max()));
  return {skill, Xorshift::xorshift_t<64>(state)};
}

std::int32_t random_int_between(const Xorshift::int_range_t& range, Xorshift::xorshift_t<32>& generator) {
  return Xorshift::xorshift32_random_range(range, generator);
}

std::uint64_t random_int64_between(Xorshift::xorshift_t<64>& generator, const int64_range_t& range) {
  const auto output = [&] { return std::uint64_t{generator.next()}; };
  return Xorshift::offset_in_range(
      range.lo, range.hi, [&] { return Xorshift::gather_all_bits<std::uint64_t, 32>(output); },
      [&](std::uint64_t n) { return Xorshift::uniform_below<std::uint64_t, 32>(output, n); });
}

}  // namespace tovrane::battle::logic
