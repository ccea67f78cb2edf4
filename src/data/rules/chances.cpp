// Bernoulli trials, the configured weighted choice and the falling chance.
#include "data/rules/chances.h"

#include <algorithm>
#include <cmath>

#include "data/config/bt_config.h"
#include "data/random/xorshift_draws.h"
#include "data/weighted_pick.h"

namespace tovrane::data {

bool bernoulli_trial(Xorshift::xorshift_t<32>& generator, const double p) {
  return Xorshift::xorshift32_chance(generator, p);
}

bool bernoulli_trial_of(std::array<Xorshift::xorshift_t<32>, 2>& pair, const double p, const bool second) {
  return bernoulli_trial(pair[second ? 1 : 0], p);
}

std::int32_t config_choice(Xorshift::xorshift_t<64>& generator, const bool second_table) {
  const std::int32_t base = second_table ? 146 : 128;
  const std::int32_t count = second_table ? 4 : 8;
  weighted_id_list candidates;
  for (std::int32_t k = 0; k < count; ++k) {
    const btconfig_entry* const value = btconfig_find(base + 2 * k + 1);
    if (!value) continue;
    const std::int32_t id = btconfig_as_int(*value, 0);
    if (id != 0) candidates.add(btconfig_double(base + 2 * k, 0.0), id);
  }
  const weighted_id_t* const picked = weighted_pick(generator, candidates, candidates.sum);
  return picked ? picked->value : 0;
}

double falling_chance_base(const std::int32_t count) {
  const double near = btconfig_double(124, 12.0);  // the base at count entry 122
  const double far = btconfig_double(125, 6.0);    // the base at count entry 123
  if (far == near) return near;
  const double from = btconfig_int(122, 1);
  const double to = btconfig_int(123, 55);
  const double t = to != from ? (count - from) / (to - from) : 1.0;
  return std::clamp(near + (far - near) * t, std::fmin(near, far), std::fmax(near, far));
}

bool falling_chance_trial(Xorshift::xorshift_t<32>& generator, const std::int32_t n, const std::int32_t count) {
  // In doubles: a huge n gives a probability of 0 (or 1 for a base below 1), never an overflow.
  return bernoulli_trial(generator, 1.0 / std::pow(falling_chance_base(count), n + 1.0));
}

}  // namespace tovrane::data
