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

// The members the effects name: numbers 0, 1, 2, 4, 5, 7, 9, 10 and 13 of the table.
float EaseOne(double x);      // 1
float EaseLinear(double x);   // x
float EaseSine(double x);     // sin(pi x / 2)
float EaseSquareRoot(double x);
float EaseFourthRoot(double x);
float EaseSixteenthRoot(double x);
float EaseSquare(double x);
float EaseCube(double x);
float EaseSineBump(double x);  // sin(pi x)

// Bumps used by address only (not in the table): |sin(pi x)|, |sin(2 pi x)|, |sin(4 pi x)|.
float EaseAbsSin1(double x);
float EaseAbsSin2(double x);
float EaseAbsSin4(double x);

// The element effects' easings, stored in channels by address (not in the table).
namespace efEffect {
// One step of the global xorshift128 generator: 1 when the low bit of its new fourth word is 0,
// else 0; the input is ignored, so a particle shows or vanishes anew at every update.
float EaseBlink(double t);
// 2t below 0.5, (1 - t) / 0.15 above 0.85, 1 between (both bounds included).
float EaseInOut50_85(double t);
// t / 0.05 below 0.05, (1 - t) / 0.1 above 0.9, 1 between.
float EaseInOut05_90(double t);
// sqrt(t / 0.15) below 0.15, exactly 1 from there.
float EaseSqrtIn15(double t);
}  // namespace efEffect

}  // namespace tovrane
