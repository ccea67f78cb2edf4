// The streak-breaking chance test over the core's streak remap.
#include "data/helpers/streak_chance.h"

#include <cstdint>

#include "core/services/streak_remap.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::data {
namespace {

// Decides a chance by a random draw, or without one when the streak remap steps in and the band of
// the remapped chance allows a break. Certain outcomes skip both remap and draw but still update
// the streak.
constexpr double low_band = 0.45;
constexpr double high_band = 0.55;

}  // namespace

bool streak_chance_t::test(Xorshift::xorshift_t<64>& generator, const double p) {
  bool result = false;
  if (p <= 0.0 || p >= 1.0) {
    result = p >= 1.0;
  } else {
    double q = p;
    const bool intervenes = core::remap_streak_chance(q, static_cast<std::uint32_t>(streak < 0 ? 0 : streak));
    if (intervenes) {
      bool broken = false;
      // A low chance breaks only a run of true, a high one only a run of false, the middle band
      // either. With q at 0.3 after a false, nothing is broken and the draw follows.
      if (q <= low_band && last) {
        broken = true;
        result = false;
      } else if (q >= high_band && !last) {
        broken = true;
        result = true;
      } else if (q > low_band && q < high_band) {
        broken = true;
        result = !last;
      }
      if (broken) {
        streak = 1;
        last = result;
        return result;
      }
    }
    // Draws against q as the remap left it, not against p.
    result = q > Xorshift::xorshift64_canonical(generator);
  }
  if (result == last) {
    // The count stops at its maximum, as going past it would overflow.
    if (streak < INT32_MAX) ++streak;
  } else {
    streak = 1;
    last = result;
  }
  return result;
}

}  // namespace tovrane::data
