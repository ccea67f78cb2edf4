// The shaped channels that follow a path of their own: the arc shot, the bounce, the pop-in,
// the hop, the rises and the swings. Except for the bounce they take no easing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect/channels/channels.h"

namespace tovrane::efEffect {
namespace {

// Moves values along fixed shapes, choosing the segment by the share of life used, so the life
// must not be zero. Towards covers the straight stretches; the rises then call Sway, which adds to
// the x already written and so has to come last. The hop and the bounce likewise write a straight
// move first and then replace its y.
constexpr double kPi = std::numbers::pi;

// The sideways sway of the rising channels.
void Sway(float* const out, const std::int32_t phase, const double time) {
  // The phase counts in hundredths of the clock's unit, so 50 puts a particle half a unit ahead of
  // one with phase 0.
  out[0] = static_cast<float>(out[0] + 0.3 * std::sin(4.0 * (phase / 100.0 + time)));
}

// start + (target - start) * f, or from + (to - from) * f, on three floats.
void Towards(float* const out, const float* const from, const float* const to, const double f) {
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(from[i] + (to[i] - from[i]) * f);
}

}  // namespace

bool ChannelArcShot(float* out, const float* start, double clock, double life, ChannelParam, const float* x1,
                    const float* x2) {
  const float t = static_cast<float>(clock / life);
  for (int i = 0; i < 3; ++i) {
    const float mid = (start[i] + x1[i]) * 0.5f + x2[i];
    // Control points a quarter of the way either side of the apex give both pieces the same slope
    // where they meet. From 0 to 8 with x2 = 3, the apex is 7 and the control points are 5 and 9.
    const float quarter = (x1[i] - start[i]) * 0.25f;
    const bool first = t < 0.5f;
    const float p0 = first ? start[i] : mid;
    const float p1 = first ? mid - quarter : mid + quarter;
    const float p2 = first ? mid : x1[i];
    const float m = first ? 2.0f * t : 2.0f * t - 1.0f;
    out[i] = p0 + 2.0f * m * (p1 - p0) + m * m * (p2 - 2.0f * p1 + p0);
  }
  return out[1] > 0.0f;
}

// x1 is a displacement from start, not a target. At h = 0.25 the particle is 35 per cent along at
// full height; at h = 0.75 it is 85 per cent along at half height.
bool ChannelBounce(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                   const float*) {
  const double t = clock / life;
  const double h = param.easing ? param.easing(t) : t;
  const bool first = h < 0.5;
  const double k = first ? 2.0 * h : 2.0 * (h - 0.5);
  const double along = first ? 0.7 * k : 0.3 * k + 0.7;
  const double height = first ? 1.0 : 0.5;
  for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(start[i] + x1[i] * along);
  out[1] = static_cast<float>(start[1] + height * x1[1] * std::sin(kPi * k));
  return true;
}

bool ChannelPopScale(float* out, const float*, double clock, double life, ChannelParam, const float* x1,
                     const float*) {
  const double t = clock / life;
  const double s = std::min(1.0, 3.3333 * t);
  // The sine runs over the first 60 per cent of the life, and the width reaches zero near t =
  // 0.075, 0.225, 0.375 and 0.525. Height has no dip.
  const double dip = 1.0 - std::fabs(std::sin(4.0 * kPi * std::min(1.0, 1.6667 * t)));
  out[0] = static_cast<float>(x1[0] * s * dip);
  out[1] = static_cast<float>(x1[1] * s);
  return true;
}

bool ChannelHopY(float* out, const float* start, double clock, double life, ChannelParam, const float* x1,
                 const float*) {
  const double t = clock / life;
  Towards(out, start, x1, t);
  // x1[1] is the peak, reached at half the life; y is back at its start value at the end.
  out[1] = static_cast<float>(start[1] + std::fabs(std::sin(kPi * t)) * (x1[1] - start[1]));
  return true;
}

bool ChannelRise3Phase(float* out, const float* start, double clock, double life, ChannelParam param,
                       const float* x1, const float* x2) {
  const double t = clock / life;
  double time = clock;
  if (t < 0.15) {
    // The square root starts fast and slows down: half the way is done at t = 0.0375. The power
    // 1.5 below does the opposite.
    Towards(out, start, x1, std::sqrt(t / 0.15));
    // Freezing the sway's time at the segment's boundary keeps x from jumping when the drift
    // begins; the final hold does the same at 0.6.
    time = 0.15 * life;
  } else if (t < 0.6) {
    Towards(out, x1, x2, std::pow((t - 0.15) / 0.45, 1.5));
  } else {
    std::copy(x2, x2 + 3, out);
    time = 0.6 * life;
  }
  Sway(out, param.phase, time);
  return true;
}

bool ChannelRise2Phase(float* out, const float* start, double clock, double life, ChannelParam param,
                       const float* x1, const float* x2) {
  const double t = clock / life;
  double time = clock;
  if (t < 0.25) {
    Towards(out, start, x1, std::sqrt(4.0 * t));
    time = 0.25 * life;
  } else {
    // There is no closing hold here, so a clock past the life drifts on beyond x2.
    Towards(out, x1, x2, std::pow((t - 0.25) / 0.75, 1.5));
  }
  Sway(out, param.phase, time);
  return true;
}

bool ChannelSwing3Phase(float* out, const float* start, double clock, double life, ChannelParam, const float* x1,
                        const float* x2) {
  const double t = clock / life;
  if (t >= 0.6) {
    // Only two components are written here and below; a third is left as it was.
    std::copy(start, start + 2, out);
    return true;
  }
  // x2[1] is the whole sweep over this stretch, not a speed per second. With x2 = (0, pi), t =
  // 0.375 gives a = pi / 2 and the value is x1.
  const double a = t < 0.15 ? x2[0] : x2[0] + (t - 0.15) / 0.45 * x2[1];
  const double f = std::fabs(std::sin(a));
  for (int i = 0; i < 2; ++i) out[i] = static_cast<float>(start[i] + (x1[i] - start[i]) * f);
  return true;
}

bool ChannelSwing2Phase(float* out, const float* start, double clock, double life, ChannelParam, const float* x1,
                        const float* x2) {
  const double t = clock / life;
  // The sweep fills the last three quarters of the life, ending at x2[0] + x2[1].
  const double a = t < 0.25 ? x2[0] : x2[0] + (t - 0.25) / 0.75 * x2[1];
  const double f = std::fabs(std::sin(a));
  for (int i = 0; i < 2; ++i) out[i] = static_cast<float>(start[i] + (x1[i] - start[i]) * f);
  return true;
}

}  // namespace tovrane::efEffect
