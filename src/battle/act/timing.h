// The action's timing record: the moments, in seconds from the action's start node, at which its
// motion, reactions and suborders take place, and how the action builder fills it from the
// user's animation, an approach and the motion's own adjustments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "tlib/text/basic_string.h"

namespace tovrane::Interface {
struct interface_t;
}

namespace tovrane::battle::act {

class action_t;

struct timing_t {
  // The user's own animation before the action's (a move to its place): it plays first for
  // `time` seconds, then the action's animation starts `start` seconds in.
  struct delay_t {
    double time = 0.0;
    double start = 0.0;
    string_t name;  // empty for none
    std::int32_t mode = 0;
  };

  double moment1 = 0.0;
  double moment3 = 0.0;
  double moment5 = 0.0;
  double moment6 = 0.0;
  double fifth = 0.0;  // whether the animation gives H or D (0 or 1)
  double moment2 = 0.0;
  double moment4 = 0.0;
  double hit_end = 0.0;
  double moment7 = 0.0;
  double react_span = 0.0;
  double approach = 0.0;  // the approach's leap, in seconds
  bool spare_flag = false;
  bool stepped = false;  // a step part plays: the builder leaves out its own step
  std::int32_t spare_word1 = 0;
  std::int32_t spare_word2 = 0;
  std::optional<delay_t> delay;

  // The time of moment 0 to 8: 0 the start itself, 8 one frame (1/30 s) after moment 7; any
  // larger moment the start.
  double moment_time(std::uint32_t moment) const;
};

// The motion's adjustment of the record (its parts and header), run inside the fill.
using timing_preparation_t = std::function<void(timing_t&)>;

// Fills `timing` for the action whose user plays `animation`: the animation's five timing values
// (L, H, effective D, length, whether H or D is given; zeros without actor or animation), the
// approach, then `prepare`, then the rules that keep moment 5 after moment 3 and derive moment 4
// and the hit's end.
void fill_timing(timing_t& timing, const Interface::interface_t& iface, const action_t& action,
                 const string_t& animation, const timing_preparation_t& prepare);
// The same from the five values.
void fill_timing(timing_t& timing, const std::array<double, 5>& animation, const action_t& action,
                 const timing_preparation_t& prepare);

// The seconds of an approach of `distance` cells at `seconds_per_cell`: 0.17 s plus the cells
// beyond the first to the power 2/3 at that speed; 0.17 s when that is no finite number.
double approach_seconds(float distance, float seconds_per_cell);

}  // namespace tovrane::battle::act
