// The 23 numbered easing functions, the bumps and the element effects' shaped easings. Each formula is evaluated in double and
// rounded to float once; pi is the single-precision value widened, as the effects' data was
// tuned with it, and the tent of the bump members is rounded to float before it is used.
#include "effect/easing/effect_easing.h"

#include <algorithm>
#include <cmath>

#include "tlib/sys/random.h"

namespace tovrane {
namespace {

// This value lies slightly above true pi, so sin(x * kPi) at x = 1 is about -0.00000009 rather
// than 0. Swapping in a double pi would change results.
constexpr double kPi = static_cast<double>(3.14159265358979323846f);      // 3.1415927410125732
constexpr double kHalfPi = static_cast<double>(1.57079632679489661923f);  // 1.5707963705062866

// 0 at both ends, 1 at x = 0.5.
double Tent(const double x) { return static_cast<float>(2.0 * std::min(x, 1.0 - x)); }

// The roots are nested square roots, and a negative input gives NaN. Tent is negative outside 0 to
// 1, so the tent roots need x within that range.
double Root2(const double x) { return std::sqrt(x); }
double Root4(const double x) { return std::sqrt(std::sqrt(x)); }
double Root8(const double x) { return std::sqrt(std::sqrt(std::sqrt(x))); }
double Root16(const double x) { return std::sqrt(std::sqrt(std::sqrt(std::sqrt(x)))); }
double Fourth(const double x) { return (x * x) * (x * x); }

// An S-curve from 0 to 1 with flat ends: x = 0.25 gives about 0.146, x = 0.5 gives 0.5.
float EaseCosine(const double x) { return static_cast<float>((std::cos((1.0 - x) * kPi) + 1.0) / 2.0); }
float EaseEighthRoot(const double x) { return static_cast<float>(Root8(x)); }
// One to any power is 1, so this matches EaseOne, yet it keeps its own number (8) in the table.
float EaseOnePower(const double x) { return static_cast<float>(std::pow(1.0, x)); }
float EaseFourth(const double x) { return static_cast<float>(Fourth(x)); }
float EaseTent(const double x) { return static_cast<float>(Tent(x)); }
// Flat at both ends and at the peak: 0 at x = 0, 0.5 at 0.25, 1 at 0.5, then back down the same
// way.
float EaseCosineBump(const double x) { return static_cast<float>((std::cos((2.0 * x - 1.0) * kPi) + 1.0) / 2.0); }
// Higher roots widen the plateau and steepen the ends. At x = 0.1 the tent is 0.2, its square root
// about 0.45 and its sixteenth root about 0.90.
float EaseTentRoot2(const double x) { return static_cast<float>(Root2(Tent(x))); }
float EaseTentRoot4(const double x) { return static_cast<float>(Root4(Tent(x))); }
float EaseTentRoot8(const double x) { return static_cast<float>(Root8(Tent(x))); }
float EaseTentRoot16(const double x) { return static_cast<float>(Root16(Tent(x))); }
float EaseTentOnePower(const double x) { return static_cast<float>(std::pow(1.0, Tent(x))); }
float EaseTentSquare(const double x) {
  const double t = Tent(x);
  return static_cast<float>(t * t);
}
float EaseTentCube(const double x) {
  const double t = Tent(x);
  return static_cast<float>(t * t * t);
}
float EaseTentFourth(const double x) { return static_cast<float>(Fourth(Tent(x))); }

}  // namespace

float EaseOne(double) { return 1.0f; }
float EaseLinear(const double x) { return static_cast<float>(x); }
float EaseSine(const double x) { return static_cast<float>(std::sin(x * kHalfPi)); }
float EaseSquareRoot(const double x) { return static_cast<float>(Root2(x)); }
float EaseFourthRoot(const double x) { return static_cast<float>(Root4(x)); }
float EaseSixteenthRoot(const double x) { return static_cast<float>(Root16(x)); }
float EaseSquare(const double x) { return static_cast<float>(x * x); }
float EaseCube(const double x) { return static_cast<float>(x * x * x); }
float EaseSineBump(const double x) { return static_cast<float>(std::sin(x * kPi)); }

// The factor before pi sets the number of humps between 0 and 1: one here, then two and four in
// the next functions.
float EaseAbsSin1(const double x) { return static_cast<float>(std::fabs(std::sin(x * kPi))); }
float EaseAbsSin2(const double x) { return static_cast<float>(std::fabs(std::sin(x * (2.0 * kPi)))); }
float EaseAbsSin4(const double x) { return static_cast<float>(std::fabs(std::sin(x * (4.0 * kPi)))); }

// A function's position is its stored number, so reordering or inserting entries would change what
// saved keys play. Too few entries would leave null pointers at the end.
const EasingFunction EffectEasing[EffectEasingCount] = {
    EaseOne,        EaseLinear,       EaseSine,          EaseCosine,        EaseSquareRoot, EaseFourthRoot,
    EaseEighthRoot, EaseSixteenthRoot, EaseOnePower,     EaseSquare,        EaseCube,       EaseFourth,
    EaseTent,       EaseSineBump,     EaseCosineBump,    EaseTentRoot2,     EaseTentRoot4,  EaseTentRoot8,
    EaseTentRoot16, EaseTentOnePower, EaseTentSquare,    EaseTentCube,      EaseTentFourth,
};

EasingFunction EffectEasingByNumber(const std::int32_t number) {
  return number >= 0 && number < EffectEasingCount ? EffectEasing[number] : EffectEasing[1];
}

namespace efEffect {

// Each evaluation advances the generator shared with its other users, so adding or dropping a call
// shifts the random numbers they get next.
float EaseBlink(double) {
  xorshift128_next();
  return (global_xorshift128().w & 1u) == 0 ? 1.0f : 0.0f;
}

// The pieces meet at 1 on both bounds. The fall gives 0.5 at t = 0.925 and is not clamped, so t
// above 1 goes negative.
float EaseInOut50_85(const double t) {
  if (t < 0.5) return static_cast<float>(2.0 * t);
  if (t > 0.85) return static_cast<float>((1.0 - t) / 0.15);
  return 1.0f;
}

// Quick in and out: 0.5 at t = 0.025 and again at t = 0.95, without clamping outside 0 to 1.
float EaseInOut05_90(const double t) {
  if (t < 0.05) return static_cast<float>(t / 0.05);
  if (t > 0.9) return static_cast<float>((1.0 - t) / 0.1);
  return 1.0f;
}

// The root makes the rise steep at first: t = 0.0375, a quarter of the way, already gives 0.5.
float EaseSqrtIn15(const double t) { return t < 0.15 ? static_cast<float>(std::sqrt(t / 0.15)) : 1.0f; }

}  // namespace efEffect

}  // namespace tovrane
