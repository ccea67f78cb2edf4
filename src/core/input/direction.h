// Directions from keys and sticks: a tracker per source with its event (first press, repeat,
// held) and the rules that turn key states and stick vectors into eight and four directions.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/kernel/types.h"

namespace tovrane::input_info {

struct direction_t {
  std::int32_t source = -1;     // 1 keys, 2 stick, -1 none
  std::int32_t direction = -1;  // 0 to 7 clockwise from up, -1 none
  std::int32_t four_way = -1;   // 0 up, 2 right, 4 down, 6 left, -1 none
  std::int32_t event = 0;       // 2 first press, 1 repeat, -1 held without event, 0 nothing held
  float angle = NAN;            // radians clockwise from up
  float strength = 0.0f;        // 1 for keys, the stick's magnitude
  double next_repeat = INFINITY;  // seconds of the high-resolution clock

  // Nothing held: no source, no direction, no event.
  void release();
  // No device at all: also no angle and no repeat time.
  void reset();
};
static_assert(sizeof(direction_t) == 32, "the tracker keeps its 32 bytes");

// Bytes 0, 2, 4, 6: up, right, down, left; bytes 8 to 15: the eight directions of the keypad.
using key_directions_t = std::array<BYTE, 16>;

// The directions held in a 256-byte key-state array (bit 7 = down), with the configured keys
// when there are any. Opposite arrows cancel; the keypad counts only alone and without arrows.
key_directions_t read_key_directions(const BYTE* keys);

struct stick_t {
  float x, y;  // right and up, each -1 to 1
};

// The repeat timing both rules share.
struct repeat_timing_t {
  double now;
  double first_delay;
  double interval;
};

// Each rule leaves the tracker holding a direction or released; true when it holds one.
bool apply_key_rule(direction_t& tracker, const key_directions_t& now, const key_directions_t& before,
                    const repeat_timing_t& timing);
bool apply_stick_rule(direction_t& tracker, stick_t now, stick_t before, const repeat_timing_t& timing);

}  // namespace tovrane::input_info
