// Conversions of reals to integers (and of doubles to floats) with the results the game's rules
// were written against.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tovrane {

// Truncation toward zero; outside the int32 range or NaN gives -2147483648, as the x86
// conversion instruction does (never undefined behaviour).
inline std::int32_t truncate_to_int32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// Truncation toward zero, saturated at the int32 limits; NaN gives 0. The one conversion of a
// computed real (a price, a script's number, a screen position) into 32 bits.
inline std::int32_t saturate_to_int32(double value) {
  if (value != value) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// The same for a sum or product worked out exactly in 64 bits: held at the int32 limits.
inline std::int32_t clamp_to_int32(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// A double as a float, held at the float range (NaN stays NaN): a script's huge number never
// reaches the undefined conversion.
inline float saturate_to_float(double value) {
  constexpr double kLimit = std::numeric_limits<float>::max();
  return static_cast<float>(value > kLimit ? kLimit : value < -kLimit ? -kLimit : value);
}

// The nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), in the default rounding
// mode.
inline float round_even_float(float value) { return std::nearbyint(value); }
inline double round_even_double(double value) { return std::nearbyint(value); }

}  // namespace tovrane
