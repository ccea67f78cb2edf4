// The eased channels: interpolations towards a target, rates, the envelope, the ballistic path
// the bowed curve and the orbit. Vectors are handled component by component in float, as the particles
// store them; the easing is called at most once.
#include "effect/channels/channels.h"

#include <cmath>

namespace tovrane::efEffect {
namespace {

// Turns a particle's time into the current value of one property. The public functions share one
// signature so that they are interchangeable, and ignore the arguments they do not need. Time goes
// through the easing once and the result is applied to each component. Where the clock is divided
// by the life, the life must not be zero. Nothing clamps the time, so a clock past the life can
// carry a value beyond its target.
float Ease(const ChannelParam param, const double x) {
  return param.easing ? param.easing(x) : static_cast<float>(x);
}

template <int Width>
bool Lerp(float* const out, const float* const start, const double clock, const double life, const ChannelParam param,
          const float* const x1) {
  const float e = Ease(param, clock / life);
  for (int i = 0; i < Width; ++i) out[i] = start[i] + (x1[i] - start[i]) * e;
  return true;
}

// Here x1 is a change per unit of eased clock, not a target, so the value keeps moving for as long
// as the clock runs.
template <int Width>
bool Rate(float* const out, const float* const start, const double clock, const ChannelParam param,
          const float* const x1) {
  const float e = Ease(param, clock);
  for (int i = 0; i < Width; ++i) out[i] = start[i] + x1[i] * e;
  return true;
}

}  // namespace

bool ChannelNone(float*, const float*, double, double, ChannelParam, const float*, const float*) { return true; }

bool ChannelLerp1(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float*) {
  return Lerp<1>(out, start, clock, life, param, x1);
}
bool ChannelLerp2(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float*) {
  return Lerp<2>(out, start, clock, life, param, x1);
}
bool ChannelLerp3(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float*) {
  return Lerp<3>(out, start, clock, life, param, x1);
}
bool ChannelLerp4(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float*) {
  return Lerp<4>(out, start, clock, life, param, x1);
}

bool ChannelRate1(float* out, const float* start, double clock, double, ChannelParam param, const float* x1,
                  const float*) {
  return Rate<1>(out, start, clock, param, x1);
}
bool ChannelRate3(float* out, const float* start, double clock, double, ChannelParam param, const float* x1,
                  const float*) {
  return Rate<3>(out, start, clock, param, x1);
}
bool ChannelRate4(float* out, const float* start, double clock, double, ChannelParam param, const float* x1,
                  const float*) {
  return Rate<4>(out, start, clock, param, x1);
}

// The easing shapes s, not the time, so the fall retraces the rise's curve. With rise 0.25, fall
// 0.75 and life 2, clocks 0.25 and 1.75 both give s = 0.5.
bool ChannelEnvelope(float* out, const float* start, double clock, double life, ChannelParam param,
                     const float* x1, const float* x2) {
  const double t = clock / life;
  const double rise = *x1;
  const double fall = *x2;
  double s = 1.0;
  // With a rise of 0 this is false from the start, which also avoids dividing by 0.
  if (t < rise) {
    s = t / rise;
  } else if (t >= fall && fall < 1.0) {
    // An envelope whose fall starts at or after the end holds at 1 instead of dividing by 0.
    s = (1.0 - t) / (1.0 - fall);
  }
  *out = *start * Ease(param, s);
  return true;
}

bool ChannelBallistic3(float* out, const float* start, double clock, double, ChannelParam param, const float* x1,
                       const float* x2) {
  // An easing bends time itself, so velocity and acceleration terms stay in step. Unbent, start 0,
  // velocity 10 and acceleration -10 are back at 0 when the clock is 2.
  const float c = Ease(param, clock);
  for (int i = 0; i < 3; ++i) out[i] = start[i] + x1[i] * c + x2[i] * 0.5f * c * c;
  return true;
}

bool ChannelCurve3(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                   const float* x2) {
  const float c = Ease(param, clock / life);
  // The bow vanishes at both ends and is x2 / 4 at c = 0.5: from 0 to 10 with x2 = 4, the midpoint
  // is 6 instead of 5.
  for (int i = 0; i < 3; ++i) out[i] = start[i] + (x1[i] - start[i] + x2[i]) * c - x2[i] * c * c;
  return true;
}

bool OrbitChannel(float* out, const float* start, double clock, double life, ChannelParam param, const float* x1,
                  const float* x2) {
  const float t = Ease(param, clock / life);
  // Angles are not wrapped, so a difference of 4 pi makes two full turns.
  const float azimuth = x1[0] + (x2[0] - x1[0]) * t;
  const float elevation = x1[1] + (x2[1] - x1[1]) * t;
  const float radius = x1[2] + (x2[2] - x1[2]) * t;
  // Narrows the horizontal circle as the elevation grows, which keeps the distance from start
  // equal to the radius.
  const float across = std::cos(elevation);
  out[0] = start[0] + radius * across * std::cos(azimuth);
  out[1] = start[1] + radius * std::sin(elevation);
  out[2] = start[2] + radius * across * std::sin(azimuth);
  return true;
}

}  // namespace tovrane::efEffect
