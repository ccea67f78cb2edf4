// The action's timing record and its fill by the action builder.
#include "battle/act/timing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "battle/act/action.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// The action's flag word bit that lets moment 5 lie beyond moment 6.
constexpr std::uint32_t moment5_unbounded = 0x2;

// The moments the animation does not give, derived from those it does.
void derive_moments(timing_t& timing) {
  timing.moment2 = 0.0;
  timing.moment4 = std::max(timing.moment5 - timing.moment2, timing.moment3);
  timing.hit_end = 0.0;
  timing.moment7 = timing.moment6;
  timing.react_span = timing.moment4 - timing.moment3;
  timing.approach = 0.0;
  timing.spare_flag = false;
  timing.stepped = false;
  timing.spare_word1 = 0;
  timing.spare_word2 = 0;
  timing.delay.reset();
}

// The user first leaps to its target; the hit waits for the leap.
void add_approach(timing_t& timing, const approach_record_t& approach) {
  const double leap = approach_seconds(approach.distance, approach.seconds_per_cell);
  const double landing = timing.moment1 + leap;
  timing.moment2 = timing.moment1;
  timing.approach = leap;
  timing.moment1 = timing.moment3 = timing.moment5 = timing.moment4 = timing.hit_end = landing;
  timing.moment6 = std::max(timing.moment6, timing.moment1 + std::ldexp(1.0, -52));
  timing.moment7 = std::max(timing.moment7, timing.moment6);
}

}  // namespace

double timing_t::moment_time(const std::uint32_t moment) const {
  switch (moment) {
    case 1: return moment1;
    case 2: return moment2;
    case 3: return moment3;
    case 4: return moment4;
    case 5: return moment5;
    case 6: return moment6;
    case 7: return moment7;
    case 8: return moment7 + 1.0 / 30.0;
    default: return 0.0;
  }
}

double approach_seconds(const float distance, const float seconds_per_cell) {
  const double cells = std::max(0.0, static_cast<double>(distance) - 1.0);
  const double seconds = std::pow(cells, 2.0 / 3.0) * static_cast<double>(seconds_per_cell) + 0.17;
  // A leap of no finite length (broken speeds) would hold every later moment for ever.
  return std::isfinite(seconds) ? seconds : 0.17;
}

void fill_timing(timing_t& timing, const Interface::interface_t& iface, const action_t& action,
                 const string_t& animation, const timing_preparation_t& prepare) {
  fill_timing(timing, iface.motion_record(action.user.unit, animation), action, prepare);
}

void fill_timing(timing_t& timing, const std::array<double, 5>& values, const action_t& action,
                 const timing_preparation_t& prepare) {
  timing.moment1 = values[0];
  timing.moment3 = values[1];
  timing.moment5 = values[2];
  timing.moment6 = values[3];
  timing.fifth = values[4];
  derive_moments(timing);
  if (action.approach_record) add_approach(timing, *action.approach_record);
  if ((action.flag_word & moment5_unbounded) == 0) timing.moment5 = std::min(timing.moment5, timing.moment6);
  if (prepare) prepare(timing);
  timing.moment5 = std::max(timing.moment5, std::nextafter(timing.moment3, std::numeric_limits<double>::infinity()));
  timing.moment4 = std::max(timing.moment5 - timing.moment2, timing.moment3);
  timing.hit_end = action.approach_record ? timing.moment5 - timing.moment3 + timing.moment2 : timing.moment5;
}

}  // namespace tovrane::battle::act
