// One timed change of a scene object (a tween item): what it changes, its two operands, its
// duration and easing, and its progress. Every object class of the scene holds a vector of them.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace tovrane::script {

inline constexpr std::int32_t kTweenActive = 0x1;    // not finished
inline constexpr std::int32_t kTweenBlocking = 0x2;  // later items wait for this one

// A 32-bit operand read as an integer or a float by the item's type.
struct TweenOperand {
  std::uint32_t bits = 0;
  static TweenOperand of_int(const std::int32_t value) { return {static_cast<std::uint32_t>(value)}; }
  static TweenOperand of_float(const float value) { return {std::bit_cast<std::uint32_t>(value)}; }
  std::int32_t as_int() const { return static_cast<std::int32_t>(bits); }
  float as_float() const { return std::bit_cast<float>(bits); }
};

struct TweenItem {
  // A new active item; a positive duration blocks, any other is stored as its magnitude and
  // the item does not block. The stored duration is added to the scene's `wait_total` and the
  // progress is reset.
  TweenItem(std::int32_t type, TweenOperand a, float b, double duration, std::u16string text);

  std::int32_t flags = kTweenActive;
  std::int32_t type = 0;
  TweenOperand a;
  float b = 0.0f;
  std::uint32_t spare = 0;
  double duration = 0.0;
  std::int32_t easing = 0;
  std::u16string text;
  TweenOperand start_a;
  float start_b = 0.0f;
  std::int32_t started = 0;
  double elapsed = 0.0;
};

// A float item: `from` and `to` are its operands a and b.
TweenItem tween_make_float(std::int32_t target, std::int32_t ease, double duration, float from, float to);
// An integer item: the value is operand a, b is 0, no easing.
TweenItem tween_make_int(std::int32_t target, std::int32_t value, double duration);

// The item's progress in 0..1 after `t` more seconds; a negative `t` resets it. A zero
// duration, or a scene that skips in this frame, gives 1 at once.
float tween_progress(TweenItem& item, double t);

}  // namespace tovrane::script
