// The animations of a puppet definition: the parts a holder plays, the timing values, the events
// and the values the player derives when it first plays an animation.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "puppet/definitions/events.h"
#include "puppet/implement/implement.h"
#include "tlib/text/basic_string.h"

namespace tovrane::puppet {

// Flag bits of an animation part.
inline constexpr std::int32_t anime_part_wait = 0x1;     // value: a duration in seconds
inline constexpr std::int32_t anime_part_counted = 0x2;  // value: a repeat count
inline constexpr std::int32_t anime_part_ranged = 0x4;   // first time: the start point
inline constexpr std::int32_t anime_part_named = 0x8;    // name: the holder animation to play
inline constexpr std::int32_t anime_part_blend = 0x10;   // second time: the blend limit

// One step of an animation.
struct anime_part_t {
  std::int32_t flags = 0;  // bit 31 always clear
  std::variant<double, std::int32_t> value = 0.0;  // a wait's seconds or a count, one place
  double first_time = 0.0;
  double second_time = std::numeric_limits<double>::quiet_NaN();  // NaN: no blend limit
  string_t name;  // null: the part stops the holder's animation
};

// The timing values an animation's file entries give.
struct anime_timing_t {
  std::shared_ptr<const std::vector<anime_part_t>> parts;
  double l_time = 0.0;
  double h_time = 0.0;
  double d_time = std::numeric_limits<double>::quiet_NaN();
  bool given = false;  // set by an H or a D entry
};

struct implement_t::anime_inf_t {
  std::unique_ptr<anime_timing_t> timing = std::make_unique<anime_timing_t>();
  std::multimap<double, anime_part_t> timeline;  // built when first played
  std::multimap<double, std::unique_ptr<event_t>> events;
  // Derived when first played.
  double prepared_l = 0.0;
  double prepared_h = 0.0;
  double prepared_d = 0.0;
  double last_part_start = 0.0;
  bool prepared_hold = false;
  // The request that follows this animation.
  string_t follow_up_name;
  std::int32_t follow_up_face = -1;
  bool follow_up_flag = false;
  float pull_override = std::numeric_limits<float>::quiet_NaN();  // NaN: none
};

}  // namespace tovrane::puppet
