// The effects' easing functions: a double progress (normally 0 to 1) mapped to a float that an
// animation interpolates with. The numbering of the table is a data format (title animation
// keys store it); effects also hand the functions around by address.
#pragma once

#include <cstdint>

namespace tovrane {

using EasingFunction = float (*)(double x);

inline constexpr std::int32_t EffectEasingCount = 23;
// Numbers 0 to 22; the table itself does no range test (EffectEasingByNumber does).
extern const EasingFunction EffectEasing[EffectEasingCount];
// The function of a stored number; a number outside 0 to 22 selects number 1 (linear).
EasingFunction EffectEasingByNumber(std::int32_t number);

// The members the effects name: numbers 1, 4, 5, 9 and 10 of the table.
float EaseLinear(double x);
float EaseSquareRoot(double x);
float EaseFourthRoot(double x);
float EaseSquare(double x);
float EaseCube(double x);

// Bumps used by address only (not in the table): |sin(pi x)|, |sin(2 pi x)|, |sin(4 pi x)|.
float EaseAbsSin1(double x);
float EaseAbsSin2(double x);
float EaseAbsSin4(double x);

}  // namespace tovrane
