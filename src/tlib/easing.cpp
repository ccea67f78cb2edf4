// The 32 easing curves. Each is written as its formula is stated, in double precision, so the
// values (and the side of each branch boundary) match the animation data's expectations.
#include "tlib/easing.h"

#include <cmath>

namespace tovrane {
namespace {

// Turns a curve number and a progress t into an eased value. ease_curve computes the simple curves
// itself and passes 6, 9, 12 and 15 to InOutPower and 22 to 30 to Lively. The default branches of
// those two stand for 15 and 30, so a number added to either case list needs its own case there. t
// is not clamped, so the caller keeps it between 0 and 1.
constexpr double kPi = 3.141592653589793;

double Pow2(double v) { return v * v; }
double Pow3(double v) { return v * v * v; }
double Pow4(double v) { return v * v * v * v; }
double Pow5(double v) { return v * v * v * v * v; }
double Exp2(double v) { return std::pow(2.0, v); }

// Quadratic to quintic in-out curves: the first half rises as 0.5 u^k, the second mirrors it.
double InOutPower(std::uint32_t n, double t) {
  // u runs from 0 to 2 and the halves meet at u = 1. Curve 9 gives 0.5 * 0.5^3 = 0.0625 at t =
  // 0.25 and 0.5 * (-0.125 + 2) = 0.9375 at t = 0.75.
  const double u = 2 * t;
  switch (n) {
    case 6: {
      if (u < 1) return 0.5 * Pow2(u);
      const double v = u - 1;
      return -0.5 * ((v - 2) * v - 1);
    }
    case 9:
      if (u < 1) return 0.5 * Pow3(u);
      return 0.5 * (Pow3(u - 2) + 2);
    case 12:
      if (u < 1) return 0.5 * Pow4(u);
      return -0.5 * (Pow4(u - 2) - 2);
    default:  // 15
      if (u < 1) return 0.5 * Pow5(u);
      return 0.5 * (Pow5(u - 2) + 2);
  }
}

// Curves 22 to 30: overshooting, elastic and bouncing shapes.
double Lively(std::uint32_t n, double t) {
  switch (n) {
    case 22:
      // Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088. Curve
      // 23 mirrors this and overshoots 1.
      return Pow2(t) * (2.70158 * t - 1.70158);
    case 23: {
      const double v = t - 1;
      return Pow2(v) * (2.70158 * v + 1.70158) + 1;
    }
    case 24: {
      // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
      if (t < 0.5) return 2 * Pow2(t) * (7 * t - 2.5);
      const double v = t - 1;
      return 2 * Pow2(v) * (7 * v + 2.5) + 1;
    }
    case 25:
      return std::sin(4.5 * kPi * t) * Pow4(t);
    case 26:
      return 1 - std::cos(4.5 * kPi * t) * Pow4(t - 1);
    case 27:
      if (t < 0.45) return 8 * Pow4(t) * std::sin(9 * kPi * t);
      if (t < 0.55) return 0.5 + 0.75 * std::sin(4 * kPi * t);
      return 1 - 8 * Pow4(t - 1) * std::sin(9 * kPi * t);
    case 28:
      // The absolute value folds the sine into bounces, and the power of two lets them grow up to
      // 1 at t = 1.
      return std::fabs(std::sin(3.5 * kPi * t)) * Exp2(6 * (t - 1));
    case 29:
      return 1 - std::fabs(std::cos(3.5 * kPi * t)) * Exp2(-6 * t);
    default: {  // 30
      const double s = std::fabs(std::sin(7 * kPi * t));
      if (t < 0.5) return 8 * Exp2(8 * (t - 1)) * s;
      return 1 - 8 * Exp2(-8 * t) * s;
    }
  }
}

}  // namespace

double ease_curve(std::uint32_t n, double t) {
  switch (n) {
    case 1: return std::sin(t * kPi / 2);
    case 2: return std::sin((t - 1) * kPi / 2) + 1;
    case 3: return (std::sin((t - 0.5) * kPi) + 1) * 0.5;
    case 4: return Pow2(t);
    case 5: return (2 - t) * t;
    case 7: return Pow3(t);
    case 8: return Pow3(t - 1) + 1;
    case 10: return Pow4(t);
    case 11: return 1 - Pow4(t - 1);
    case 13: return Pow5(t);
    case 14: return Pow5(t - 1) + 1;
    case 6: case 9: case 12: case 15: return InOutPower(n, t);
    // 2^8 - 1 is 255, so the curve ends exactly at 1. Curve 17 ends at 1 - 1/256, about 0.996.
    case 16: return (Exp2(8 * t) - 1) / 255;
    case 17: return 1 - Exp2(-8 * t);
    case 18: {
      const double u = 2 * t;
      if (u < 1) return 0.5 * Exp2(10 * (u - 1));
      return 0.5 * (2 - Exp2(-10 * (u - 1)));
    }
    // The square roots of 19 to 21 give NaN outside their range: 19 needs t up to 1, 20 needs t
    // from 0, and 21 needs t from 0 to 2.
    case 19: return 1 - std::sqrt(1 - t);
    case 20: return std::sqrt(t);
    case 21: return std::sqrt(1 - Pow2(t - 1));
    case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: return Lively(n, t);
    // Constant: the end value holds from the start, whatever t is.
    case 31: return 1;
    default: return t;  // 0 and every number above 31
  }
}

}  // namespace tovrane
